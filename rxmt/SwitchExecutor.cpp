#include "SwitchExecutor.h"

#include <cstdio>

#include "commands/CommandText.h"
#include "commands/ConfigCommands.h"
#include "commands/CsvExport.h"
#include "commands/Dvbs2Commands.h"
#include "commands/FirmwareCommands.h"
#include "commands/LanCommands.h"
#include "commands/LoginCommands.h"
#include "commands/MpePidCommands.h"
#include "commands/ProgramCommands.h"
#include "commands/ProgramScreens.h"
#include "commands/RawPidMapCommands.h"
#include "commands/RfCommands.h"
#include "commands/ScreenCommands.h"
#include "commands/Session.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;

// Command results: 0 success, -1 failure. The executor's own refusals
// answer kRefused.
constexpr int kRefused = -1;

// The results of one run's actions: every action runs, and one failure
// decides the exit status.
class Outcome {
public:
    void add(int result)
    {
        if (result != 0)
            m_failed = true;
    }
    int exitStatus() const { return m_failed ? kExitFailure : kExitSuccess; }

private:
    bool m_failed = false;
};

// A switch value that must be "on" or "off" (any case, longer words that
// begin with one accepted): the command with true or false.
int onOffAction(const char* word, int (*command)(bool))
{
    if (acceptedWord(word, "on"))
        return command(true);
    if (acceptedWord(word, "off"))
        return command(false);
    std::printf("Error: must specify <on> or <off>\n");
    return kRefused;
}

// The values of -addpidraw / -delpidraw: destination address, port, then one
// or more PIDs. A port or PID without a leading number that fits an int is
// reported; a bad port skips the whole switch, a bad PID only itself.
int rawPidLoop(const TextValues& values, int count, const char* legacyName,
               int (*command)(int pid, const char* ip, int port, bool applyNow))
{
    const char* address = values[0];
    int port = 0;
    if (leadingInteger(values[1], 0, port) != LeadingNumber::Fits) {
        std::printf("Invalid port value specified for %s switch.\n", legacyName);
        return kRefused;
    }
    int result = 0;
    for (int i = 2; i < count && i < kMaxTextValues; ++i) {
        int pid = 0;
        if (leadingInteger(values[static_cast<size_t>(i)], 0, pid) != LeadingNumber::Fits) {
            std::printf("Invalid PID value specified for %s switch.\n", legacyName);
            result = kRefused;
            continue;
        }
        if (command(pid, address, port, true) != 0)
            result = kRefused;
    }
    return result;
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

// The two words of -modcod joined without a blank, cut to 63 characters (no
// MODCOD word comes near that length, and the command compares only over the
// length of its own words).
struct JoinedModcod {
    char text[64];
};

JoinedModcod joinModcod(const char* first, const char* second)
{
    JoinedModcod joined{};
    std::snprintf(joined.text, sizeof joined.text, "%s%s", first, second);
    return joined;
}

// -addvprog and -modvprog: program, address, port, then the options and
// audio PIDs from value 4 on. The command reads them from the whole value
// list (its word 3 on).
int programCall(const TextValues& values, int count,
                int (*command)(int program, const char* ip, int port, const char* const* words, int count))
{
    const int program = programNumber(values[0]);
    const int port = programNumber(values[2]);
    if (count > 3)
        return command(program, values[1], port, values.data(), count);
    return command(program, values[1], port, nullptr, 3);
}

// -shsat and -shtun: the screen, or with a file name its CSV line.
int satelliteAction(const char* file, int count)
{
    return count == 1 ? showsatelliteinterface_command(file) : showsatelliteinterface_command();
}

int deleteProgramAction(const s_Cmdline& cmd)
{
    const int program = programNumber(cmd.delvprog[0]);
    if (cmd.delvprogCount == 1)
        return delVProgram_command(program);
    if (cmd.delvprogCount == 3)
        return delVProgram_command(program, cmd.delvprog[1], programNumber(cmd.delvprog[2]));
    std::printf("Wrong number of values specified for -delvprogram switch.\n");
    return kRefused;
}

int showProgramsAction(const s_Cmdline& cmd)
{
    switch (cmd.shprogCount) {
    case 0:
        return showPrograms_command();
    case 1:
        return showPrograms_command(programNumber(cmd.shprog[0]));
    case 3:
        return showPrograms_command(programNumber(cmd.shprog[0]), cmd.shprog[1], programNumber(cmd.shprog[2]));
    default:
        break;
    }
    std::printf("Wrong number of values specified for -shprog switch.\n");
    return kRefused;
}

// Every requested action once, in this fixed order.
int performActions(const s_Cmdline& cmd)
{
    Outcome outcome;
    if (cmd.gwayGiven)
        outcome.add(gateway_command(cmd.gway));
    if (cmd.igmpGiven)
        outcome.add(igmp_command(cmd.igmp));
    if (cmd.dhcpGiven)
        outcome.add(dhcp_command(cmd.dhcp));
    if (cmd.shlanGiven)
        outcome.add(showlaninterface_command());
    if (cmd.shsatGiven)
        outcome.add(satelliteAction(cmd.shsat, cmd.shsatCount));
    if (cmd.shtunGiven)
        outcome.add(satelliteAction(cmd.shtun, cmd.shtunCount));
    if (cmd.shlnbGiven)
        outcome.add(showlnb_command());
    if (cmd.shdevGiven)
        outcome.add(showdevice_command());
    if (cmd.symGiven)
        outcome.add(sym_command(cmd.sym));
    if (cmd.rfreqGiven)
        outcome.add(rfreq_command(cmd.rfreq));
    if (cmd.lnbpwrGiven)
        outcome.add(onOffAction(cmd.lnbpwr, lnbpower_command));
    if (cmd.lnbvGiven)
        outcome.add(lnbvoltage_command(cmd.lnbv));
    if (cmd.lnblcGiven)
        outcome.add(onOffAction(cmd.lnblc, linecompensation_command));
    if (cmd.lnbpolGiven)
        outcome.add(lnbpolarization_command(cmd.lnbpol));
    if (cmd.lnbtGiven)
        outcome.add(onOffAction(cmd.lnbt, lnbtone_command));
    if (cmd.lnbtfGiven)
        outcome.add(lnbtonefreq_command(cmd.lnbtf));
    if (cmd.recmGiven)
        outcome.add(receivermode_command(cmd.recm));
    if (cmd.delpidmpeGiven)
        outcome.add(delpidmpe_command(cmd.delpidmpe.data(), cmd.delpidmpeCount));
    if (cmd.addpidmpeGiven)
        outcome.add(addpidmpe_command(cmd.addpidmpe.data(), cmd.addpidmpeCount));
    if (cmd.shpidGiven)
        outcome.add(showpids_command());
    if (cmd.shtrafGiven)
        outcome.add(showtraffic_command());
    if (cmd.csv1statusGiven)
        outcome.add(csvExport_command(false, cmd.csv1status));
    if (cmd.csv2statusGiven)
        outcome.add(csvExport_command(true, cmd.csv2status));
    if (cmd.setpasswordGiven)
        outcome.add(setpassword_command(cmd.setpassword));
    if (cmd.addpidrawGiven)
        outcome.add(rawPidLoop(cmd.addpidraw, cmd.addpidrawCount, "-mpid", mappid_command));
    if (cmd.delpidrawGiven)
        outcome.add(rawPidLoop(cmd.delpidraw, cmd.delpidrawCount, "-umpid", unmappid_command));
    if (cmd.shmapGiven)
        outcome.add(showmap_command());
    if (cmd.saveGiven)
        outcome.add(save_command(cmd.save));
    if (cmd.loadGiven)
        outcome.add(load_command(cmd.load));
    if (cmd.rebootGiven)
        outcome.add(reboot_command());
    std::printf("\n");
    if (cmd.xmlstatusGiven)
        outcome.add(xmlStatus_command());
    if (cmd.addvprogGiven)
        outcome.add(programCall(cmd.addvprog, cmd.addvprogCount, addVProgram_command));
    if (cmd.modvprogGiven)
        outcome.add(programCall(cmd.modvprog, cmd.modvprogCount, modVProgram_command));
    if (cmd.delvprogGiven)
        outcome.add(deleteProgramAction(cmd));
    if (cmd.adddprogGiven)
        outcome.add(addVProgram_command(cmd.adddprog, "0.0.0.0", 0, nullptr, 0));
    if (cmd.deldprogGiven)
        outcome.add(delVProgram_command(cmd.deldprog, "0.0.0.0", 0));
    if (cmd.shprogGiven)
        outcome.add(showProgramsAction(cmd));
    if (cmd.shguideGiven)
        outcome.add(showGuide_command());
    if (cmd.goldcodeGiven)
        outcome.add(setGoldCode_command(cmd.goldcode));
    if (cmd.isiGiven)
        outcome.add(onOffAction(cmd.isi, isi_command));
    if (cmd.setisiGiven)
        outcome.add(setISI_command(cmd.setisi));
    if (cmd.modcodGiven) {
        const JoinedModcod joined = joinModcod(cmd.modcod[0], cmd.modcodCount == 2 ? cmd.modcod[1] : "");
        outcome.add(modcod_command(joined.text));
    }
    if (cmd.updatefirmwareGiven)
        outcome.add(updateFirmware_command(cmd.updatefirmware));
    return outcome.exitStatus();
}

}  // namespace

int executeCommands(const s_Cmdline& cmd)
{
    if (cmd.helpGiven) {
        verboseUsage();
        return kExitSuccess;
    }
    if (cmd.listGiven)
        return list_command() == 0 ? kExitSuccess : kExitFailure;

    if (cmd.ipGiven && cmd.ipCount == 1 && cmd.pwGiven && cmd.pwCount == 1)
        (void)login_command(cmd.ip, cmd.timeout, false, cmd.pw);
    else
        std::printf("\nMissing IP address or password for connection to Kavix receiver.\n");
    if (!session().loggedIn()) {
        std::printf("\nLogin unsuccessful.\n\n");
        return kExitFailure;
    }

    if (cmd.setipGiven)
        return setip_command(cmd.setip[0], cmd.setip[1]) == 0 ? kExitSuccess : kExitFailure;
    return performActions(cmd);
}
