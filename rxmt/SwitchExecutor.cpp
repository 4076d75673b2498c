#include "SwitchExecutor.h"

#include <cstdio>

#include "commands/Session.h"

// TODO(commands): every "TODO(commands)" below is a call into the receiver
// commands; wire them once those functions exist.

namespace {

// The values of -addpidraw / -delpidraw: destination address, port, then one
// or more PIDs. A port or PID without a leading number that fits an int is
// reported; a bad port skips the whole switch, a bad PID only itself.
template <typename MapCommand>
void rawPidLoop(const TextValues& values, int count, const char* legacyName, MapCommand command)
{
    const char* address = values[0];
    int port = 0;
    if (leadingInteger(values[1], 0, port) != LeadingNumber::Fits) {
        std::printf("Invalid port value specified for %s switch.\n", legacyName);
        return;
    }
    for (int i = 2; i < count; ++i) {
        int pid = 0;
        if (leadingInteger(values[static_cast<size_t>(i)], 0, pid) != LeadingNumber::Fits) {
            std::printf("Invalid PID value specified for %s switch.\n", legacyName);
            continue;
        }
        command(pid, address, port);
    }
}

// A program number or port read from a switch value: the leading decimal
// number, 0 when there is none, -1 (refused by the command's range test)
// when it does not fit an int.
int programNumber(const char* word)
{
    int value = 0;
    switch (leadingInteger(word, 10, value)) {
    case LeadingNumber::Fits:
        return value;
    case LeadingNumber::TooLarge:
        return -1;
    case LeadingNumber::None:
        break;
    }
    return 0;
}

// The two words of -modcod joined without a blank, cut to 63 characters.
struct JoinedModcod {
    char text[64];
};

JoinedModcod joinModcod(const char* first, const char* second)
{
    JoinedModcod joined{};
    std::snprintf(joined.text, sizeof joined.text, "%s%s", first, second);
    return joined;
}

// Rows 32 and 33: program, address, port, then the options from value 4 on.
template <typename ProgramCommand>
void programCall(const TextValues& values, int count, ProgramCommand command)
{
    int program = programNumber(values[0]);
    int port = programNumber(values[2]);
    if (count > 3)
        command(program, values[1], port, &values[3], count - 3);
    else
        command(program, values[1], port, nullptr, 3);
}

void performActions(const s_Cmdline& cmd)
{
    if (cmd.gwayGiven) {
        // TODO(commands): gateway_command(cmd.gway);
    }
    if (cmd.igmpGiven) {
        // TODO(commands): igmp_command(cmd.igmp);
    }
    if (cmd.shlanGiven) {
        // TODO(commands): showlaninterface_command();
    }
    if (cmd.shsatGiven) {
        // TODO(commands): cmd.shsatCount == 1 ? showsatelliteinterface_command(cmd.shsat)
        //                                     : showsatelliteinterface_command();
    }
    if (cmd.shtunGiven) {
        // TODO(commands): as -shsat with cmd.shtun / cmd.shtunCount.
    }
    if (cmd.shlnbGiven) {
        // TODO(commands): showlnb_command();
    }
    if (cmd.shdevGiven) {
        // TODO(commands): showdevice_command();
    }
    if (cmd.symGiven) {
        // TODO(commands): sym_command(cmd.sym);
    }
    if (cmd.rfreqGiven) {
        // TODO(commands): rfreq_command(cmd.rfreq);
    }
    if (cmd.lnbpwrGiven) {
        // TODO(commands): on/off test of cmd.lnbpwr (acceptedWord "on", then "off"),
        // then lnbpower_command(on); otherwise "Error: must specify <on> or <off>\n".
    }
    if (cmd.lnbvGiven) {
        // TODO(commands): lnbvoltage_command(cmd.lnbv);
    }
    if (cmd.lnblcGiven) {
        // TODO(commands): on/off test of cmd.lnblc, then linecompensation_command(on).
    }
    if (cmd.lnbpolGiven) {
        // TODO(commands): lnbpolarization_command(cmd.lnbpol);
    }
    if (cmd.lnbtGiven) {
        // TODO(commands): on/off test of cmd.lnbt, then lnbtone_command(on).
    }
    if (cmd.lnbtfGiven) {
        // TODO(commands): lnbtonefreq_command(cmd.lnbtf);
    }
    if (cmd.recmGiven) {
        // TODO(commands): receivermode_command(cmd.recm);
    }
    if (cmd.delpidmpeGiven) {
        // TODO(commands): delpidmpe_command(cmd.delpidmpe.data(), cmd.delpidmpeCount);
    }
    if (cmd.addpidmpeGiven) {
        // TODO(commands): addpidmpe_command(cmd.addpidmpe.data(), cmd.addpidmpeCount);
    }
    if (cmd.shpidGiven) {
        // TODO(commands): showpids_command();
    }
    if (cmd.shtrafGiven) {
        // TODO(commands): showtraffic_command();
    }
    if (cmd.csv1statusGiven) {
        // TODO(commands): csvExport_command(false, cmd.csv1status);
    }
    if (cmd.csv2statusGiven) {
        // TODO(commands): csvExport_command(true, cmd.csv2status);
    }
    if (cmd.setpasswordGiven) {
        // TODO(commands): setpassword_command(cmd.setpassword);
    }
    if (cmd.addpidrawGiven) {
        rawPidLoop(cmd.addpidraw, cmd.addpidrawCount, "-mpid", [](int pid, const char* address, int port) {
            // TODO(commands): mappid_command(pid, address, port, true);
            (void)pid, (void)address, (void)port;
        });
    }
    if (cmd.delpidrawGiven) {
        rawPidLoop(cmd.delpidraw, cmd.delpidrawCount, "-umpid", [](int pid, const char* address, int port) {
            // TODO(commands): unmappid_command(pid, address, port, true);
            (void)pid, (void)address, (void)port;
        });
    }
    if (cmd.shmapGiven) {
        // TODO(commands): showmap_command();
    }
    if (cmd.saveGiven) {
        // TODO(commands): save_command(cmd.save);
    }
    if (cmd.loadGiven) {
        // TODO(commands): load_command(cmd.load);
    }
    if (cmd.rebootGiven) {
        // TODO(commands): reboot_command();
    }
    std::printf("\n");
    if (cmd.xmlstatusGiven) {
        // TODO(commands): xmlStatus_command();
    }
    if (cmd.addvprogGiven) {
        programCall(cmd.addvprog, cmd.addvprogCount,
                    [](int program, const char* address, int port, const char* const* options, int count) {
                        // TODO(commands): addVProgram_command(program, address, port, options, count);
                        (void)program, (void)address, (void)port, (void)options, (void)count;
                    });
    }
    if (cmd.modvprogGiven) {
        programCall(cmd.modvprog, cmd.modvprogCount,
                    [](int program, const char* address, int port, const char* const* options, int count) {
                        // TODO(commands): modVProgram_command(program, address, port, options, count);
                        (void)program, (void)address, (void)port, (void)options, (void)count;
                    });
    }
    if (cmd.delvprogGiven) {
        int program = programNumber(cmd.delvprog[0]);
        if (cmd.delvprogCount == 1) {
            // TODO(commands): delVProgram_command(program);
        } else if (cmd.delvprogCount == 3) {
            int port = programNumber(cmd.delvprog[2]);
            // TODO(commands): delVProgram_command(program, cmd.delvprog[1], port);
            (void)port;
        } else {
            std::printf("Wrong number of values specified for -delvprogram switch.\n");
        }
        (void)program;
    }
    if (cmd.adddprogGiven) {
        // TODO(commands): addVProgram_command(cmd.adddprog, "0.0.0.0", 0, nullptr, 0);
    }
    if (cmd.deldprogGiven) {
        // TODO(commands): delVProgram_command(cmd.deldprog, "0.0.0.0", 0);
    }
    if (cmd.shprogGiven) {
        if (cmd.shprogCount == 2) {
            std::printf("Wrong number of values specified for -shprog switch.\n");
        } else if (cmd.shprogCount == 0) {
            // TODO(commands): showPrograms_command();
        } else {
            int program = programNumber(cmd.shprog[0]);
            // TODO(commands): count 1: showPrograms_command(program);
            //                 count 3: showPrograms_command(program, cmd.shprog[1], programNumber(cmd.shprog[2]));
            (void)program;
        }
    }
    if (cmd.shguideGiven) {
        // TODO(commands): showGuide_command();
    }
    if (cmd.goldcodeGiven) {
        // TODO(commands): setGoldCode_command(cmd.goldcode);
    }
    if (cmd.isiGiven) {
        // TODO(commands): on/off test of cmd.isi, then isi_command(on).
    }
    if (cmd.setisiGiven) {
        // TODO(commands): setISI_command(cmd.setisi);
    }
    if (cmd.modcodGiven) {
        JoinedModcod joined = joinModcod(cmd.modcod[0], cmd.modcodCount == 2 ? cmd.modcod[1] : "");
        // TODO(commands): modcod_command(joined.text);
        (void)joined;
    }
    if (cmd.updatefirmwareGiven) {
        // TODO(commands): updateFirmware_command(cmd.updatefirmware);
    }
}

}  // namespace

void executeCommands(const s_Cmdline& cmd)
{
    if (cmd.helpGiven) {
        verboseUsage();
        return;
    }
    if (cmd.listGiven) {
        // TODO(commands): list_command();
        return;
    }
    if (cmd.ipGiven && cmd.ipCount == 1 && cmd.pwGiven && cmd.pwCount == 1) {
        // TODO(commands): login_command(cmd.ip, cmd.timeout, false, cmd.pw);
    } else {
        std::printf("\nMissing IP address or password for connection to Kavix receiver.\n");
    }
    if (!session().loggedIn()) {
        std::printf("\nLogin unsuccessful.\n\n");
        return;
    }
    if (cmd.setipGiven) {
        // TODO(commands): setip_command(cmd.setip[0], cmd.setip[1]);
        return;
    }
    performActions(cmd);
}
