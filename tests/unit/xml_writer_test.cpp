// The configuration file writer: whole files of a T8 program-table model and
// a flat-PID model against expected files, the layout rules that depend on
// the receiver's state, and the safe replacement of the file on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "XmlTestModels.h"
#include "xml/ConfigFileResult.h"

namespace {

// Saves receivers with saveConfigToXML and checks what reaches disk. Whole files from makeT8VS2
// and two makeXmlReceiver models are compared with fixture files, and texts that must or must not
// appear are checked after one change to a filled model. A value whose set flag is cleared must
// refuse the save with CONFIG_SAVE_VALUE_NOT_READ. The old target and its mode are checked across
// both successful and failing saves. Each test uses its own TempFolder and reads files back with
// readFileText, and failure cases also list the folder so that no leftover file goes unnoticed.
struct FixtureCase {
    const char* name;
    // A plain function pointer, so the lambdas given for it take no captures.
    std::unique_ptr<Receiver> (*make)();
    // The expected file, compared byte for byte. The T8VS2 class and the T8 program-table model
    // share one fixture.
    const char* fixture;
};

// Found by argument-dependent lookup, so a failure prints the case name.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.name; }

class WriterFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(WriterFixture, SavedFileEqualsTheExpectedFile)
{
    const FixtureCase& c = GetParam();
    TempFolder dir;
    std::unique_ptr<Receiver> rx = c.make();
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(rx->saveConfigToXML(dir.file("saved.xml")), CONFIG_SAVED);
    const std::string expected = fixtureText(c.fixture);
    // An empty fixture would otherwise match an empty saved file, so this ASSERT keeps that from
    // passing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readFileText(dir.file("saved.xml")), expected);
    // The writer reads current values only: nothing became pending.
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        // Every code from 0 to MAX_RECEIVER_PARAM - 1 is tried, and only the ones
        // parameterWriteable accepts are compared.
        if (rx->parameterWriteable(p)) {
            EXPECT_EQ(rx->getParameter(p, PENDING_PARAMETERS)->getM_value(),
                      rx->getParameter(p, CURRENT_PARAMETERS)->getM_value())
                << parameterName(code);
        }
    }
}

// The class and the T8 program-table model must write the same file, which is why the reader tests
// can use the model in place of the class.
INSTANTIATE_TEST_SUITE_P(
    Models, WriterFixture,
    ::testing::Values(FixtureCase{"T8VS2", [] { return makeT8VS2(true); }, "xml_t8vs2_config.xml"},
                      FixtureCase{"T8ProgramTableModel",
                                  [] { return std::unique_ptr<Receiver>(makeXmlReceiver(t8ProgramModel(), true)); },
                                  "xml_t8vs2_config.xml"},
                      FixtureCase{"FlatPidModel",
                                  [] { return std::unique_ptr<Receiver>(makeXmlReceiver(flatPidModel(), true)); },
                                  "xml_t6cacs_config.xml"}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return info.param.name; });

// Layout rules that follow the receiver's state: each case changes a filled
// model and names texts the file must hold and must not hold.
struct LayoutCase {
    const char* name;
    const XmlModel& (*model)();
    // Applied to a freshly filled receiver before it is saved.
    std::function<void(TableReceiver&)> change;
    // Each text must occur somewhere in the file. Indentation and newlines are spelled out where a
    // case checks the layout around an element.
    std::vector<std::string> present;
    // Each text must not occur anywhere in the file.
    std::vector<std::string> absent;
};

TEST(WriterLayout, FollowsTheReceiversState)
{
    const std::vector<LayoutCase> cases = {
        {"all PIDs forwarded: one destination, no programs", t8ProgramModel,
         [](TableReceiver& rx) {
             // FORWARD_ALL_FLAG 1 with the filled nulls flag writes ALL Minus NULL. The next case
             // also sets FORWARD_NULLS_FLAG 1 and gets ALL.
             rx.setCurrent({{FORWARD_ALL_FLAG, "1"}, {STREAM_DESTINATION_IP, "239.9.9.9"},
                            {STREAM_DESTINATION_PORT, "1234"}});
         },
         {"<TRANSPORT_STREAM PIDS=\"ALL Minus NULL\">\n"
          "            <DESTINATION IPAddress=\"239.9.9.9\" Port=\"1234\" />\n"
          "        </TRANSPORT_STREAM>"},
         {"<PROGRAM"}},
        {"all PIDs with nulls", t8ProgramModel,
         [](TableReceiver& rx) { rx.setCurrent({{FORWARD_ALL_FLAG, "1"}, {FORWARD_NULLS_FLAG, "1"}}); },
         {"PIDS=\"ALL\""},
         {}},
        {"both voltage switches on: no voltage text", t8ProgramModel,
         [](TableReceiver& rx) { rx.setCurrent({{POLARITY_SWITCHING_VOLTAGE, "1"}}); },
         {"<LNBSpec LOFrequency=\"10750\" HiLowBandTone=\"22\" />"},
         {"PolaritySwitchingVoltages", "HiVoltageMode"}},
        {"11 & 15", t8ProgramModel,
         [](TableReceiver& rx) { rx.setCurrent({{POLARITY_SWITCHING_VOLTAGE, "1"}, {HI_VOLTAGE_SWITCH, "0"}}); },
         {"PolaritySwitchingVoltages=\"11 &amp; 15\""},
         {}},
        {"input stream selection off: no ISI", t8ProgramModel,
         [](TableReceiver& rx) { rx.setCurrent({{ISI_ENABLE, "0"}}); },
         {"MODCOD=\"2/3 8PSK\" />"},
         {"ISI="}},
        {"symbol rate under 200 ksym/s in Msym/s, as the reader takes it", t8ProgramModel,
         [](TableReceiver& rx) { rx.setCurrent({{SYMBOL_RATE, "150.000000"}}); },
         {"SymbolRate=\"0.15\""},
         {}},
        {"symbol rate of 200 ksym/s as it is", t8ProgramModel,
         [](TableReceiver& rx) { rx.setCurrent({{SYMBOL_RATE, "200.000000"}}); },
         {"SymbolRate=\"200.000000\""},
         {}},
        {"a value the model lacks needs no reading", flatPidModel,
         [](TableReceiver& rx) { rx.getParameter(DHCP_ENABLE, CURRENT_PARAMETERS)->initAttributes(); },
         {"IGMPFilter=\"OFF\" CSServerIP"},
         {"DHCP="}},
        {"unused destination with port 0 is left out", flatPidModel,
         [](TableReceiver& rx) { rx.setCurrent(PID_DESTINATION_PORT, 2, "0"); },
         {"<PID Number=\"NULL\" Processing=\"RAW\" />"},
         {"10.9.9.9"}},
        {"free entries left out, order kept", flatPidModel,
         [](TableReceiver& rx) {
             // PID entry 1 set to 8191, program 0 set to 0 and CA program 1 set to 0 make those
             // entries free, so Number 200 and 102 disappear and the entries after them keep their
             // order.
             rx.setCurrent(PID, 1, "8191");
             rx.setCurrent(PROGRAM_NUMBER, 0, "0");
             rx.setCurrent(CA_PROGRAM_NUMBER, 1, "0");
             // An emptied ORIGINAL_IP still writes its rule, with an empty Original_IP.
             rx.setCurrent(ORIGINAL_IP, 1, "");
         },
         {"<PID Number=\"100\" Processing=\"MPE\" />\n            <PID Number=\"300\" Processing=\"RAW\">",
          "<PATS>\n            <PAT ProgramNumber=\"30\" PMTPID=\"1030\" />\n        </PATS>",
          "<CAM WatchdogTimeout=\"30\">\n            <Program Number=\"101\" />\n        </CAM>",
          "<IP_Remap_Rule Original_IP=\"\" "},
         {"Number=\"200\"", "Number=\"102\""}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        // Each case starts from a newly filled receiver, so changes from one case do not carry
        // over into the next.
        auto rx = makeXmlReceiver(c.model(), true);
        c.change(*rx);
        ASSERT_EQ(rx->saveConfigToXML(dir.file("c.xml")), CONFIG_SAVED);
        const std::string text = readFileText(dir.file("c.xml"));
        for (const std::string& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        for (const std::string& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
    }
}

// A document holds only values read from the receiver: a value or table
// entry the model has but never read (its status or read-back did not come)
// writes nothing, and an old file stays as it was.
TEST(WriterValues, NothingIsWrittenWhileAValueWasNeverRead)
{
    const struct {
        const char* name;
        const XmlModel& (*model)();
        ReceiverParameter parameter;
        int index;  // -1: a single value
    } cases[] = {
        {"mask", t8ProgramModel, SUBNET_MASK, -1},
        {"gateway", flatPidModel, DEFAULT_GATEWAY_IP, -1},
        {"IGMP (written as a word)", t8ProgramModel, IGMP_ENABLE, -1},
        {"command port", t8ProgramModel, COMMAND_PORT, -1},
        {"status destination", flatPidModel, UNICAST_STATUS_IP, -1},
        {"frequency", t8ProgramModel, LBAND_FREQUENCY, -1},
        {"symbol rate", flatPidModel, SYMBOL_RATE, -1},
        {"search type (written as a word)", t8ProgramModel, DVB_SIGNAL_TYPE_CONTROL, -1},
        {"gold code", t8ProgramModel, GOLD_CODE, -1},
        {"LO frequency", t8ProgramModel, LO_FREQUENCY, -1},
        {"LNB power (written as a word)", flatPidModel, LNB_POWER, -1},
        {"voltage switch", t8ProgramModel, POLARITY_SWITCHING_VOLTAGE, -1},
        {"carrier over LO", t8ProgramModel, CARRIER_OVER_LO, -1},
        {"forward-all switch", t8ProgramModel, FORWARD_ALL_FLAG, -1},
        {"CAM watchdog", flatPidModel, CAM_WATCHDOG_INTERVAL, -1},
        {"remap switch", flatPidModel, IP_REMAP_ENABLE, -1},
        {"CipherSaber iterations", flatPidModel, CIPHER_SABER_ITERATIONS, -1},
        {"a program slot", t8ProgramModel, VPROGRAM_TYPE, 2},
        {"a PID", flatPidModel, PID, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string target = dir.file("kept.xml");
        // The target already holds text, so a refused save can be seen to leave it as it was.
        dir.write("kept.xml", "old configuration");
        auto rx = makeXmlReceiver(c.model(), true);
        ParameterValue* v = c.index < 0 ? rx->getParameter(c.parameter, CURRENT_PARAMETERS)
                                        : rx->getIndexedParameter(c.parameter, c.index, CURRENT_PARAMETERS);
        // The filled model must have set the value, otherwise clearing the flag would test
        // nothing.
        ASSERT_TRUE(v->isSet());
        // Clearing the flag makes just this value, or this table entry, count as never read.
        v->setM_isSet(false);
        EXPECT_EQ(rx->saveConfigToXML(target), CONFIG_SAVE_VALUE_NOT_READ);
        EXPECT_EQ(readFileText(target), "old configuration");
        // A refused save to a new name must not create a file either, so the folder holds only
        // kept.xml.
        EXPECT_EQ(rx->saveConfigToXML(dir.file("new.xml")), CONFIG_SAVE_VALUE_NOT_READ);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.xml"});
        // Once read (or committed by an apply), the value is saved.
        v->setM_isSet(true);
        // With the flag set again the save succeeds, which shows the refusal came from this value
        // alone.
        EXPECT_EQ(rx->saveConfigToXML(target), CONFIG_SAVED);
    }
}

// The flat-PID model's two destination tables get 17 rows, one more than the mask can name.
TEST(WriterLayout, SixteenUsedDestinationsLeaveNoNullPid)
{
    XmlModel model = flatPidModel();
    for (XmlTable& t : model.tables)
        if (t.parameter == PID_DESTINATION_IP || t.parameter == PID_DESTINATION_PORT)
            t.rows = 17;
    auto rx = makeXmlReceiver(model, true);
    for (int j = 0; j < 17; ++j) {
        rx->setCurrent(PID_DESTINATION_IP, j, "239.0.1." + std::to_string(j));
        rx->setCurrent(PID_DESTINATION_PORT, j, std::to_string(6000 + j));
    }
    TempFolder dir;
    // 65535 sets the low sixteen bits of mask entry 1, so that PID uses every destination the mask
    // can name.
    rx->setCurrent(DESTINATION_MASK, 1, "65535");
    ASSERT_EQ(rx->saveConfigToXML(dir.file("all.xml")), CONFIG_SAVED);
    const std::string text = readFileText(dir.file("all.xml"));
    // With all sixteen destinations in use, the text NULL must not appear anywhere in the file.
    EXPECT_EQ(text.find("NULL"), std::string::npos) << text;
    // Entry 16 has no mask bit: no PID can name it.
    EXPECT_EQ(text.find("239.0.1.16"), std::string::npos) << text;
    // Entry 15 is the last one a mask bit names, and it is written.
    EXPECT_NE(text.find("239.0.1.15"), std::string::npos) << text;
}

class WriterFile : public ::testing::Test {
protected:
    TempFolder m_dir;
};

TEST_F(WriterFile, ReplacesAnOldFileAndKeepsItsPermissions)
{
    const std::string target = m_dir.file("config.xml");
    m_dir.write("config.xml", "old");
    // The mode is set on the old file, so after the save the new file can be checked for it.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    auto rx = makeXmlReceiver(flatPidModel(), true);
    ASSERT_EQ(rx->saveConfigToXML(target), CONFIG_SAVED);
    EXPECT_EQ(readFileText(target), fixtureText("xml_t6cacs_config.xml"));
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits from st_mode and keeps the permission, set-id
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing else is left beside the target after a successful save.
    EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"config.xml"});
}

TEST_F(WriterFile, FailedSavesLeaveTheOldFileAndNoTemporaryFile)
{
    const std::string target = m_dir.file("config.xml");
    auto rx = makeXmlReceiver(t8ProgramModel(), true);

    // A write that runs out of room (file size limit): the old file stays.
    m_dir.write("config.xml", "old configuration");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of the signal
    // ending the test process.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 200 bytes, which the expected T8 file, compared byte for byte, must exceed for this save to
    // fail.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int full = rx->saveConfigToXML(target);
    // The limit and the handler are restored before any check runs, so they never stay in place
    // for later code in the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(full, CONFIG_SAVE_WRITE_FAILED);
    // The old text survives the failed write, and no partial file is left in the folder.
    EXPECT_EQ(readFileText(target), "old configuration");
    EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"config.xml"});

    // A folder that does not exist, and a target that is a folder.
    EXPECT_EQ(rx->saveConfigToXML(m_dir.file("missing/config.xml")), CONFIG_SAVE_WRITE_FAILED);
    // A directory stands where the target would go, and saving onto that path must fail.
    ASSERT_EQ(mkdir(m_dir.file("folder").c_str(), 0700), 0);
    EXPECT_EQ(rx->saveConfigToXML(m_dir.file("folder")), CONFIG_SAVE_WRITE_FAILED);
    // An empty path fails with the same code.
    EXPECT_EQ(rx->saveConfigToXML(""), CONFIG_SAVE_WRITE_FAILED);

    // A receiver whose model has no name writes nothing.
    rx->setCurrent({{DEVICE_TYPE, "1"}});
    // This refusal has its own code, so it is told apart from the write failures above.
    EXPECT_EQ(rx->saveConfigToXML(target), CONFIG_SAVE_NO_MODEL_NAME);
    EXPECT_EQ(readFileText(target), "old configuration");
    // The folder is removed before listing, so only config.xml should remain.
    rmdir(m_dir.file("folder").c_str());
    EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"config.xml"});
}

}  // namespace
