// The configuration file reader: malformed and unsafe files give their result
// code and leave nothing pending; well-formed files store what each rule says;
// a saved file loaded into another receiver of the model restores every
// setting and table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "XmlTestModels.h"
#include "xml/ConfigFileResult.h"

namespace {

// Loads saved configuration files into receivers of two test models, the T8 program-table one and
// the flat-PID one, and into the T8VS2 class, then checks the result code of loadConfigFromXML.
// Most cases start from one of two fixture files, change one text with edit or cut, write the
// result into the test's TempFolder and load it into a freshly built receiver. Each refusal is
// followed by expectNothingPending, and each accepted load is checked by reading pending values
// one entry at a time. Round trips save one receiver, load the file into a second receiver built
// differently, apply it, compare current values, and then save again so the two files can be
// compared byte for byte.
std::string t8File() { return fixtureText("xml_t8vs2_config.xml"); }
// The flat-PID model's saved file. Cases marked flat or flatReceiver edit this text and load it
// into a receiver built from flatPidModel, not the T8 one.
std::string flatFile() { return fixtureText("xml_t6cacs_config.xml"); }

// `text` with the first `from` replaced by `to`; the case fails when `from`
// is not there.
std::string edit(std::string text, const std::string& from, const std::string& to)
{
    // find returns only the first occurrence, so a pattern that occurs more than once in the
    // fixture is changed only at its first place. Callers widen the pattern, for example to
    // CommandPort="9000", when they need one particular attribute.
    const size_t at = text.find(from);
    // This is EXPECT, not ASSERT: a missing pattern marks the current case failed but returns the
    // text unchanged, so the loop still runs the remaining cases.
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" to edit";
    // Without this guard, replace would get npos as its position and throw std::out_of_range
    // instead of letting the failure be reported.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// `text` without the element that begins with `start` (up to `end`, included).
std::string cut(std::string text, const std::string& start, const std::string& end)
{
    // If start is missing, a is npos and b copies it, so the single check below covers both a
    // missing start and a missing end.
    const size_t a = text.find(start);
    // end is searched for only from a onward, so an end marker that closes an earlier element is
    // never matched.
    const size_t b = a == std::string::npos ? a : text.find(end, a);
    EXPECT_NE(b, std::string::npos) << "no \"" << start << "\"..\"" << end << "\" to cut";
    // The erased span runs from a through the last character of the end marker, which is b +
    // end.size() - a characters. So cutting "<LNBSpec" to "/>" removes the whole self-closing
    // element with its attributes.
    if (b != std::string::npos)
        text.erase(a, b + end.size() - a);
    return text;
}

// Fixture shared by the reader tests. write stores a named file in this test's folder and returns
// the path that loadConfigFromXML is given.
class ReaderFiles : public ::testing::Test {
public:
    std::string write(const std::string& name, const std::string& text) { return m_dir.write(name, text); }

    // Every pending value equals the current one and nothing is marked.
    static void expectNothingPending(TableReceiver& rx, const XmlModel& model)
    {
        // Both flags must be clear. The loop below then also compares the values, so a value that
        // changed without being marked is still caught.
        EXPECT_FALSE(rx.anythingPending());
        EXPECT_FALSE(rx.tableWritesPending());
        for (const TestReceiver::Word& w : model.words) {
            // Only words whose flags include PARAM_WRITEABLE are compared. Each comparison prints
            // the parameter's name when it fails.
            if (w.second & PARAM_WRITEABLE) {
                EXPECT_EQ(rx.getParameter(w.first, PENDING_PARAMETERS)->getM_value(),
                          rx.getParameter(w.first, CURRENT_PARAMETERS)->getM_value())
                    << parameterName(w.first);
            }
        }
    }

    // gtest builds a new fixture object for each TEST_F, so each test has its own folder and never
    // sees files written by another test.
    TempFolder m_dir;
};

// ---- Files that are refused ----

struct BadFile {
    // Shown by SCOPED_TRACE, so a failure names the case it happened in.
    const char* name;
    std::function<std::string(ReaderFiles&)> path;  // the file to load
    bool flatReceiver;                             // load into the flat-PID model instead of the T8 one
    // The CONFIG_ code loadConfigFromXML must return for this file.
    int code;
};

// Refusals are checked for the code and also for the receiver's state. A file that fails late,
// after earlier sections were read, must still leave every pending value equal to its current
// value.
TEST_F(ReaderFiles, RefusedFilesGiveTheirCodeAndLeaveNothingPending)
{
    // text turns file contents into a path maker. The inner closure captures the contents by value
    // and writes case.xml only when the loop calls it, so each file is written just before its own
    // load.
    auto text = [](const std::string& t) {
        return [t](ReaderFiles& f) { return f.write("case.xml", t); };
    };
    // The root, CONTENT and 63 more: 65 levels, well formed.
    std::string nested;
    // Each element is closed again, so the file stays well formed and only its depth can cause the
    // refusal. The 62-level case in SizeAndNestingLimitsLeaveRoomForOrdinaryFiles loads, which
    // places the limit between 64 and 65 levels.
    for (int i = 0; i < 63; ++i)
        nested += "<a>";
    for (int i = 0; i < 63; ++i)
        nested += "</a>";
    // Path makers run inside the loop after SCOPED_TRACE, so a failed mkfifo or write is reported
    // under its case's name.
    const std::vector<BadFile> cases = {
        {"missing file", [](ReaderFiles& f) { return f.m_dir.file("none.xml"); }, false, CONFIG_CANNOT_LOAD},
        {"directory", [](ReaderFiles& f) { return f.m_dir.path(); }, false, CONFIG_CANNOT_LOAD},
        {"pipe without writer",
         [](ReaderFiles& f) {
             const std::string path = f.m_dir.file("fifo");
             // Under POSIX, opening a FIFO for reading blocks until a writer appears, so this case
             // finishes only if the load returns CONFIG_CANNOT_LOAD without waiting on it.
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         false, CONFIG_CANNOT_LOAD},
        {"device", [](ReaderFiles&) { return std::string("/dev/zero"); }, false, CONFIG_CANNOT_LOAD},
        {"over 1 MiB",
         [](ReaderFiles& f) {
             std::string t = t8File();
             // Pads the real fixture with newlines up to 1 MiB plus one byte: for a file of s
             // bytes, 1048577 - s newlines are appended. Because the exactly-1-MiB file below
             // loads, this shows the size limit is inclusive.
             t += std::string(1024 * 1024 + 1 - t.size(), '\n');
             return f.write("big.xml", t);
         },
         false, CONFIG_CANNOT_LOAD},
        {"empty", text(""), false, CONFIG_CANNOT_LOAD},
        {"not well formed", text(edit(t8File(), "</SATELLITE>", "</SATELITE>")), false, CONFIG_CANNOT_LOAD},
        {"NUL byte", text(edit(t8File(), "<CONTENT>", std::string("<CONTENT>\0", 10))), false, CONFIG_CANNOT_LOAD},
        {"over 64 levels deep", text(edit(t8File(), "<CONTENT>", "<CONTENT>" + nested)), false, CONFIG_CANNOT_LOAD},
        {"unquoted attribute value", text(edit(t8File(), "CommandPort=\"9000\"", "CommandPort=9000")), false,
         CONFIG_CANNOT_LOAD},
        {"declaration first", text("<?xml version=\"1.0\" ?>\n" + t8File()), false, CONFIG_NOT_A_CONFIG},
        {"comment first", text("<!-- saved -->\n" + t8File()), false, CONFIG_NOT_A_CONFIG},
        {"root without _CONFIG",
         text(edit(edit(t8File(), "<T8VS2_CONFIG>", "<T8VS2_SETUP>"), "</T8VS2_CONFIG>", "</T8VS2_SETUP>")), false,
         CONFIG_NOT_A_CONFIG},
        {"T8 file into a T6 receiver", text(t8File()), true, CONFIG_OTHER_FAMILY},
        {"T8N file into a T8 receiver",
         text(edit(edit(t8File(), "<T8VS2_CONFIG>", "<T8N_CONFIG>"), "</T8VS2_CONFIG>", "</T8N_CONFIG>")), false,
         CONFIG_OTHER_FAMILY},
        {"unknown model into a T8 receiver",
         text(edit(edit(t8File(), "<T8VS2_CONFIG>", "<X9_CONFIG>"), "</T8VS2_CONFIG>", "</X9_CONFIG>")), false,
         CONFIG_OTHER_FAMILY},
        {"no CONTENT", text(cut(t8File(), "<CONTENT>", "</CONTENT>")), false, CONFIG_NO_CONTENT},
        {"no SATELLITE", text(cut(t8File(), "<SATELLITE>", "</SATELLITE>")), false, CONFIG_NO_SATELLITE},
        {"no LNB", text(cut(t8File(), "<LNB>", "</LNB>")), false, CONFIG_NO_LNB},
        {"no LNBSpec", text(cut(t8File(), "<LNBSpec", "/>")), false, CONFIG_NO_LNB_SPEC},
        {"no LNBControl", text(cut(t8File(), "<LNBControl", "/>")), false, CONFIG_NO_LNB_CONTROL},
        {"no SIGNAL", text(cut(t8File(), "<SIGNAL", "/>")), false, CONFIG_NO_SIGNAL},
        {"no NETWORK", text(cut(t8File(), "<NETWORK", "/>")), false, CONFIG_NO_NETWORK},
        {"no TRANSPORT_STREAM", text(cut(t8File(), "<TRANSPORT_STREAM", "</TRANSPORT_STREAM>")), false,
         CONFIG_NO_TRANSPORT_STREAM},
        {"address part over 255", text(edit(t8File(), "\"127.0.0.9\"", "\"127.0.0.256\"")), false, CONFIG_BAD_VALUE},
        {"address of three parts", text(edit(t8File(), "\"255.0.0.0\"", "\"255.0.0\"")), false, CONFIG_BAD_VALUE},
        {"mask with a tail", text(edit(t8File(), "\"255.0.0.0\"", "\"255.0.0.0x\"")), false, CONFIG_BAD_VALUE},
        {"gateway of five parts", text(edit(t8File(), "\"127.0.0.1\"", "\"127.0.0.1.5\"")), false, CONFIG_BAD_VALUE},
        {"port over 65535", text(edit(t8File(), "\"9000\"", "\"65536\"")), false, CONFIG_BAD_VALUE},
        {"negative frequency", text(edit(t8File(), "RF=\"1450.5\"", "RF=\"-1450.5\"")), false, CONFIG_BAD_VALUE},
        {"infinite symbol rate", text(edit(t8File(), "\"27500.000000\"", "\"inf\"")), false, CONFIG_BAD_VALUE},
        {"unknown on/off word", text(edit(t8File(), "IGMPFilter=\"ON\"", "IGMPFilter=\"YES\"")), false,
         CONFIG_BAD_VALUE},
        {"unknown MODCOD", text(edit(t8File(), "2/3 8PSK", "2/7 8PSK")), false, CONFIG_BAD_VALUE},
        {"search type in lower case", text(edit(t8File(), "\"DVBS2\"", "\"dvbs2\"")), false, CONFIG_BAD_VALUE},
        {"unknown voltages", text(edit(t8File(), "12 &amp; 20", "12 &amp; 24")), false, CONFIG_BAD_VALUE},
        {"unknown carrier text", text(edit(t8File(), "&gt;= L.O.", "&gt; L.O.")), false, CONFIG_BAD_VALUE},
        {"PIDS that merely begins with ALL", text(edit(t8File(), "By VProgram", "ALLOW")), false, CONFIG_BAD_VALUE},
        {"unknown program type", text(edit(t8File(), "Data Stream", "Audio Stream")), false, CONFIG_BAD_VALUE},
        {"program PID over 8191", text(edit(t8File(), ">514<", ">8192<")), false, CONFIG_BAD_VALUE},
        {"TTL over 255", text(edit(t8File(), "TTL=\"16\"", "TTL=\"256\"")), false, CONFIG_BAD_VALUE},
        {"unknown flag text", text(edit(t8File(), "No SDT", "No SDT!")), false, CONFIG_BAD_VALUE},
        {"unknown remap action", text(edit(t8File(), "\"Forward\"", "\"Explode\"")), false, CONFIG_BAD_VALUE},
        {"PID over 8191", text(edit(flatFile(), "\"300\"", "\"9000\"")), true, CONFIG_BAD_VALUE},
        {"unknown processing", text(edit(flatFile(), "\"MPE\"", "\"mpe\"")), true, CONFIG_BAD_VALUE},
        {"destination port in hex", text(edit(flatFile(), "\"5001\"", "\"0x1389\"")), true, CONFIG_BAD_VALUE},
        {"PMT PID over 8191", text(edit(flatFile(), "\"1030\"", "\"8192\"")), true, CONFIG_BAD_VALUE},
        {"remap gateway not an address", text(edit(flatFile(), "\"192.168.1.1\"", "\"gateway\"")), true,
         CONFIG_BAD_VALUE},
        {"CipherSaber version 3", text(edit(flatFile(), "Version=\"2\"", "Version=\"3\"")), true, CONFIG_BAD_VALUE},
    };
    // Every case gets a fresh receiver, so no result depends on what an earlier case's load left
    // behind.
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        // flatReceiver chooses the model. The T8-file-into-T6 case uses it to load the T8 fixture
        // into the flat-PID receiver and expects CONFIG_OTHER_FAMILY.
        const XmlModel& model = c.flatReceiver ? flatPidModel() : t8ProgramModel();
        auto rx = makeXmlReceiver(model, true);
        // The path maker runs here, after the receiver exists. Every refused load passes true as
        // the second argument; the only load with false is in
        // WithoutNetworkTheNetworkSettingsStay.
        EXPECT_EQ(rx->loadConfigFromXML(c.path(*this), true), c.code);
        expectNothingPending(*rx, model);
    }
}

// A value the apply could not send as written is refused before anything is
// sent: an empty value of a setting, a value outside the range the command
// that sets it takes, a malformed address, a word or text the setting does
// not know, and a setting the apply cannot go without left out.
TEST_F(ReaderFiles, ValuesThatCannotBeSentAreRefused)
{
    // Each case swaps one text in the model's own saved file. from includes the attribute name
    // around a value where the bare value could occur elsewhere, for example CommandPort="9000"
    // instead of "9000".
    const struct {
        const char* name;
        bool flat;
        const char* from;  // edited in the model's saved file
        const char* to;
    } cases[] = {
        // Empty values.
        {"empty frequency", false, "RF=\"1450.5\"", "RF=\"\""},
        {"empty symbol rate", false, "SymbolRate=\"27500.000000\"", "SymbolRate=\"\""},
        {"empty command port", false, "CommandPort=\"9000\"", "CommandPort=\"\""},
        {"empty receiver address", false, "ReceiverIP=\"127.0.0.9\"", "ReceiverIP=\"\""},
        {"empty mask", false, "SubnetMask=\"255.0.0.0\"", "SubnetMask=\"\""},
        {"empty IGMP word", false, "IGMPFilter=\"ON\"", "IGMPFilter=\"\""},
        {"empty gold code", false, "GoldCode=\"0\"", "GoldCode=\"\""},
        {"empty MODCOD", false, "MODCOD=\"2/3 8PSK\"", "MODCOD=\"\""},
        {"empty search type", false, "SearchType=\"DVBS2\"", "SearchType=\"\""},
        {"empty ISI", false, "ISI=\"7\"", "ISI=\"\""},
        {"empty LO frequency", false, "LOFrequency=\"10750\"", "LOFrequency=\"\""},
        {"empty voltages", false, "\"12 &amp; 20\"", "\"\""},
        {"empty tone", false, "HiLowBandTone=\"22\"", "HiLowBandTone=\"\""},
        {"empty power", false, "Power=\"ON\"", "Power=\"\""},
        {"empty carrier text", false, "<CARRIER_TO_LO>Carrier Freq. &gt;= L.O. Freq.</CARRIER_TO_LO>",
         "<CARRIER_TO_LO />"},
        {"empty PIDS mode", false, "PIDS=\"By VProgram\"", "PIDS=\"\""},
        {"empty program type", false, "Type=\"Data Stream\"", "Type=\"\""},
        {"empty program number", false, "<PROGRAM_NUMBER>202</PROGRAM_NUMBER>", "<PROGRAM_NUMBER />"},
        {"empty audio PID", false, "<AUDIO_PID>514</AUDIO_PID>", "<AUDIO_PID></AUDIO_PID>"},
        {"empty flag", false, "<SDT>No SDT</SDT>", "<SDT />"},
        {"empty program port", false, "Port=\"5000\"", "Port=\"\""},
        {"empty remap address", false, "Original_IP=\"239.1.1.1\"", "Original_IP=\"\""},
        {"empty remap switch", false, "Enabled=\"true\"", "Enabled=\"\""},
        {"empty status port", true, "StatusDestinationPort=\"7000\"", "StatusDestinationPort=\"\""},
        {"empty PID", true, "Number=\"300\"", "Number=\"\""},
        {"empty processing", true, "Processing=\"MPE\"", "Processing=\"\""},
        {"empty destination", true, "IPAddress=\"10.9.9.9\" Port=\"7777\"", "IPAddress=\"\" Port=\"\""},
        {"empty PMT PID", true, "PMTPID=\"1030\"", "PMTPID=\"\""},
        {"empty watchdog", true, "WatchdogTimeout=\"30\"", "WatchdogTimeout=\"\""},
        {"empty CA program", true, "<Program Number=\"101\" />", "<Program Number=\"\" />"},
        {"empty iterations", true, "Iterations=\"20\"", "Iterations=\"\""},
        {"empty high-voltage mode", true, "HiVoltageMode=\"ON\"", "HiVoltageMode=\"\""},
        // Outside the range of the command that sets the value.
        {"frequency that wraps on the wire", false, "RF=\"1450.5\"", "RF=\"99999\""},
        {"frequency below 950", false, "RF=\"1450.5\"", "RF=\"949.9\""},
        {"frequency above 2150", false, "RF=\"1450.5\"", "RF=\"2150.1\""},
        {"frequency 0", true, "RF=\"1200\"", "RF=\"0\""},
        {"symbol rate over 45 Msps", false, "\"27500.000000\"", "\"45001\""},
        {"symbol rate of 199.5 Msps", false, "\"27500.000000\"", "\"199.5\""},
        {"symbol rate under 0.128 Msps", false, "\"27500.000000\"", "\"0.127\""},
        {"symbol rate 0 without automatic rate", true, "\"30000.000000\"", "\"0\""},
        {"command port 0", false, "CommandPort=\"9000\"", "CommandPort=\"0\""},
        {"gold code over 262141", false, "GoldCode=\"0\"", "GoldCode=\"262142\""},
        {"gold code with a fraction", false, "GoldCode=\"0\"", "GoldCode=\"1.5\""},
        {"LO frequency over 32767", false, "LOFrequency=\"10750\"", "LOFrequency=\"32768\""},
        {"ISI over 255", false, "ISI=\"7\"", "ISI=\"256\""},
        // Malformed.
        {"frequency with a unit", false, "RF=\"1450.5\"", "RF=\"1450.5MHz\""},
        {"status address with a tail", true, "\"127.0.0.50\"", "\"127.0.0.50x\""},
        {"receiver address of three parts", true, "ReceiverIP=\"127.0.0.21\"", "ReceiverIP=\"127.0.21\""},
        {"unknown tone", false, "HiLowBandTone=\"22\"", "HiLowBandTone=\"33\""},
        // Left out: the clear's 0 is no frequency, symbol rate or command port.
        {"no frequency", false, " RF=\"1450.5\"", ""},
        {"no symbol rate", true, " SymbolRate=\"30000.000000\"", ""},
        {"no command port", false, " CommandPort=\"9000\"", ""},
    };
    // As with the refused files, each case builds a new receiver from the model it names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlModel& model = c.flat ? flatPidModel() : t8ProgramModel();
        auto rx = makeXmlReceiver(model, true);
        // Each case writes its edited file to case.xml, so each load reads only its own edit.
        const std::string path = write("case.xml", edit(c.flat ? flatFile() : t8File(), c.from, c.to));
        // Every case, including a value left out entirely, expects CONFIG_BAD_VALUE and not one of
        // the CONFIG_NO_ codes, because the element that holds the value is still there and only
        // the attribute or its text is missing.
        EXPECT_EQ(rx->loadConfigFromXML(path, true), CONFIG_BAD_VALUE);
        // Checked after each refusal, just as after the refused files above.
        expectNothingPending(*rx, model);
    }
}

// The file's own address, mask and gateway are never sent (the load keeps
// the receiver's own): any whole address loads, as a receiver with such
// settings saved it.
TEST_F(ReaderFiles, TheReceiversOwnAddressSettingsNeedOnlyBeWholeAddresses)
{
    const struct {
        const char* name;
        const char* from;
        const char* to;
        // The parameter whose pending value is read back.
        ReceiverParameter parameter;
        // Expected pending text. In every case it equals the address written into the file, so
        // nothing is normalised or refused.
        const char* stored;
    } cases[] = {
        {"a mask with holes", "\"255.0.0.0\"", "\"255.0.255.0\"", SUBNET_MASK, "255.0.255.0"},
        {"a mask of one host", "\"255.0.0.0\"", "\"255.255.255.255\"", SUBNET_MASK, "255.255.255.255"},
        {"a /31 mask", "\"255.0.0.0\"", "\"255.255.255.254\"", SUBNET_MASK, "255.255.255.254"},
        {"mask 0.0.0.0", "\"255.0.0.0\"", "\"0.0.0.0\"", SUBNET_MASK, "0.0.0.0"},
        {"a multicast gateway", "DefaultGateway=\"127.0.0.1\"", "DefaultGateway=\"224.0.0.1\"", DEFAULT_GATEWAY_IP,
         "224.0.0.1"},
        {"gateway 255.255.255.255", "DefaultGateway=\"127.0.0.1\"", "DefaultGateway=\"255.255.255.255\"",
         DEFAULT_GATEWAY_IP, "255.255.255.255"},
        {"a broadcast address", "ReceiverIP=\"127.0.0.9\"", "ReceiverIP=\"127.255.255.255\"", RECEIVER_IP,
         "127.255.255.255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rx = makeXmlReceiver(t8ProgramModel(), true);
        // ASSERT ends the whole test, so if one address is refused, the later cases in the table
        // are not run.
        ASSERT_EQ(rx->loadConfigFromXML(write("own.xml", edit(t8File(), c.from, c.to)), true), CONFIG_LOADED);
        // Read from the pending set, where the load stored the file's address text.
        EXPECT_EQ(rx->getParameter(c.parameter, PENDING_PARAMETERS)->getM_value(), c.stored);
    }
}

// Checks the two limits from the accepting side. Together with the over-1-MiB and 65-level
// refusals, these cases fix each limit at an exact value.
TEST_F(ReaderFiles, SizeAndNestingLimitsLeaveRoomForOrdinaryFiles)
{
    // Exactly 1 MiB, padded by a comment full of tags that do not nest.
    std::string tags;
    // Inside a comment, these 200 opening tags are not elements and add no depth. The file is
    // therefore at the size limit but only as deep as the fixture.
    for (int i = 0; i < 200; ++i)
        tags += "<a>";
    std::string text = t8File() + "<!-- " + tags + " ";
    // The file is the fixture, then "<!-- ", the tags and a space, then x padding, then the four
    // characters " -->". Subtracting 4 before padding makes the total exactly 1048576 bytes.
    text += std::string(1024 * 1024 - 4 - text.size(), 'x') + " -->";
    // Confirms the padding arithmetic reached exactly 1024 * 1024 bytes before the load is tried.
    ASSERT_EQ(text.size(), 1024u * 1024u);
    auto rx = makeXmlReceiver(t8ProgramModel(), true);
    EXPECT_EQ(rx->loadConfigFromXML(write("limit.xml", text), true), CONFIG_LOADED);

    // 64 levels in all: the root, CONTENT and 62 more.
    std::string nested;
    // One level fewer than the refused nesting case.
    for (int i = 0; i < 62; ++i)
        nested += "<a>";
    for (int i = 0; i < 62; ++i)
        nested += "</a>";
    // A second receiver, so this load does not start from the state the first load left.
    auto rx2 = makeXmlReceiver(t8ProgramModel(), true);
    EXPECT_EQ(rx2->loadConfigFromXML(write("deep.xml", edit(t8File(), "<CONTENT>", "<CONTENT>" + nested)), true),
              CONFIG_LOADED);
}

// ---- What a readable file stores ----

struct Stored {
    ReceiverParameter parameter;
    int index;  // -1: a single value
    int entry;  // -1: a one-level table
    // Expected pending text, compared as strings, so "200.000000" and "200" differ.
    const char* text;
};

// The cases share the two fixture texts. An identity change checks what the fixture itself loads
// to, and any other change differs from it in only the texts it edits.
struct ReadCase {
    const char* name;
    bool flat;
    std::function<std::string(std::string)> change;  // applied to the model's saved file
    std::vector<Stored> expected;                     // pending values after the load
    std::vector<ReceiverParameter> unmarked;          // not marked modified after the load
};

// Every file here must give CONFIG_LOADED. The case names give the rule, and the expected values
// give its worked result; for example, SymbolRate "0.25" is stored as 250.000000 and "45" as
// 45000.000000.
TEST_F(ReaderFiles, StoresWhatEachRuleSays)
{
    const std::vector<ReadCase> cases = {
        {"symbol rate below 200 is in megasymbols",
         false,
         [](std::string t) { return edit(t, "\"27500.000000\"", "\"0.25\""); },
         {{SYMBOL_RATE, -1, -1, "250.000000"}},
         {}},
        {"symbol rate of 200 stays", false, [](std::string t) { return edit(t, "\"27500.000000\"", "\"200\""); },
         {{SYMBOL_RATE, -1, -1, "200.000000"}}, {}},
        {"symbol rate of 45 megasymbols", false, [](std::string t) { return edit(t, "\"27500.000000\"", "\"45\""); },
         {{SYMBOL_RATE, -1, -1, "45000.000000"}}, {}},
        {"symbol rate of 0.128 megasymbols", false,
         [](std::string t) { return edit(t, "\"27500.000000\"", "\"0.128\""); },
         {{SYMBOL_RATE, -1, -1, "128.000000"}}, {}},
        {"symbol rate 0 with automatic rate", false,
         [](std::string t) { return edit(edit(t, "\"27500.000000\"", "\"0\""), "AutoSR=\"OFF\"", "AutoSR=\"ON\""); },
         {{SYMBOL_RATE, -1, -1, "0.000000"}, {AUTO_SYMBOL_RATE, -1, -1, "1"}}, {}},
        {"frequency limits", false, [](std::string t) { return edit(t, "RF=\"1450.5\"", "RF=\"2150\""); },
         {{LBAND_FREQUENCY, -1, -1, "2150"}}, {}},
        {"an empty value of what the model lacks is no value", true,
         [](std::string t) {
             // The flat fixture's TRANSPORT_STREAM becomes ALL and holds a DESTINATION whose
             // address and port are empty. Unlike the empty PID destination refused above, this
             // one is accepted, and PID entry 0 still reads 100.
             return edit(t, "<TRANSPORT_STREAM PIDS=\"Selected\">",
                         "<TRANSPORT_STREAM PIDS=\"ALL\"><DESTINATION IPAddress=\"\" Port=\"\" />");
         },
         {{PID, 0, -1, "100"}}, {}},
        {"ISI turns selection on with the full mask", false, [](std::string t) { return t; },
         {{ISI_ENABLE, -1, -1, "1"},
          {INPUT_STREAM_IDENTIFIER, -1, -1, "7"},
          {INPUT_STREAM_IDENTIFIER_MASK, -1, -1, "255"}},
         {}},
        {"no ISI turns selection off", false, [](std::string t) { return edit(t, " ISI=\"7\"", ""); },
         {{ISI_ENABLE, -1, -1, "0"}, {INPUT_STREAM_IDENTIFIER, -1, -1, "0"},
          {INPUT_STREAM_IDENTIFIER_MASK, -1, -1, "0"}},
         {}},
        {"words and defaults", false,
         [](std::string t) {
             // Removing HiLowBandTone stores a tone of 0, MODCOD 1/4 QPSK stores TARGET_MODCOD 1,
             // and Band High stores BAND 1. The other words checked keep the values the fixture
             // gives them.
             t = edit(t, " HiLowBandTone=\"22\"", "");
             t = edit(t, "MODCOD=\"2/3 8PSK\"", "MODCOD=\"1/4 QPSK\"");
             return edit(t, "Band=\"Low\"", "Band=\"High\"");
         },
         {{BAND_SWITCHING_TONE_FREQUENCY, -1, -1, "0"}, {TARGET_MODCOD, -1, -1, "1"}, {BAND, -1, -1, "1"},
          {DVB_SIGNAL_TYPE_CONTROL, -1, -1, "2"}, {IGMP_ENABLE, -1, -1, "1"}, {POLARITY, -1, -1, "1"}},
         {}},
        {"11 & 15", false, [](std::string t) { return edit(t, "12 &amp; 20", "11 &amp; 15"); },
         {{HI_VOLTAGE_SWITCH, -1, -1, "0"}, {POLARITY_SWITCHING_VOLTAGE, -1, -1, "1"}}, {}},
        {"HiVoltageMode decides over the voltage pair", false,
         [](std::string t) { return edit(t, "<LNBControl ", "<LNBControl HiVoltageMode=\"OFF\" "); },
         {{HI_VOLTAGE_SWITCH, -1, -1, "0"}, {POLARITY_SWITCHING_VOLTAGE, -1, -1, "0"}}, {}},
        {"carrier below the LO", false,
         [](std::string t) { return edit(t, "Carrier Freq. &gt;= L.O. Freq.", "Carrier Freq. &lt; L.O. Freq."); },
         {{CARRIER_OVER_LO, -1, -1, "0"}}, {}},
        {"all PIDs without nulls", false,
         [](std::string t) {
             return edit(t, "<TRANSPORT_STREAM PIDS=\"By VProgram\">",
                         "<TRANSPORT_STREAM PIDS=\"ALL Minus NULL\">"
                         "<DESTINATION IPAddress=\"239.9.9.9\" Port=\"1234\" />");
         },
         {{FORWARD_ALL_FLAG, -1, -1, "1"}, {FORWARD_NULLS_FLAG, -1, -1, "0"},
          {STREAM_DESTINATION_IP, -1, -1, "239.9.9.9"}, {STREAM_DESTINATION_PORT, -1, -1, "1234"},
          {VPROGRAM_TYPE, 0, -1, "130"}},
         {}},
        {"video stream: three audio PIDs packed, the rest free", false,
         [](std::string t) {
             // A second AUDIO_PID written as 0516 is stored as 516. With video 512 and audio 514
             // and 516 in entries 0 to 2, entry 3 holds 8191.
             return edit(t, "<AUDIO_PID>514</AUDIO_PID>", "<AUDIO_PID>514</AUDIO_PID><AUDIO_PID>0516</AUDIO_PID>");
         },
         {{VPROGRAM_PID, 0, 0, "512"}, {VPROGRAM_PID, 0, 1, "514"}, {VPROGRAM_PID, 0, 2, "516"},
          {VPROGRAM_PID, 0, 3, "8191"}, {VPROGRAM_TELETEXT_FLAG, 0, -1, "1"}, {VPROGRAM_ALL_AUDIO_FLAG, 0, -1, "0"},
          {VPROGRAM_SDT_FLAG, 0, -1, "0"}, {VPROGRAM_DESTINATION_TTL, 0, -1, "16"}},
         {}},
        {"missing flags take their defaults; later entries empty", false,
         [](std::string t) {
             // Cutting FLAGS leaves program 0 with teletext 0, all-audio 1, SDT 1 and TDT 1.
             // Cutting the Generic MPE program leaves slot 3 at type 0, while slot 2 reads 129.
             t = cut(t, "<FLAGS>", "</FLAGS>");
             return cut(t, "<PROGRAM Type=\"Generic MPE\">", "</PROGRAM>");
         },
         {{VPROGRAM_TELETEXT_FLAG, 0, -1, "0"}, {VPROGRAM_ALL_AUDIO_FLAG, 0, -1, "1"},
          {VPROGRAM_SDT_FLAG, 0, -1, "1"}, {VPROGRAM_TDT_FLAG, 0, -1, "1"}, {VPROGRAM_TYPE, 2, -1, "129"},
          {VPROGRAM_TYPE, 3, -1, "0"}},
         {}},
        {"destinations: shared entries, NULL PID, a 0.0.0.0:0 one dropped", true,
         [](std::string t) {
             return edit(t, "<PID Number=\"400\" Processing=\"RAW\" />",
                         "<PID Number=\"400\" Processing=\"RAW\">"
                         "<DESTINATION IPAddress=\"0.0.0.0\" Port=\"0\" />"
                         "<DESTINATION IPAddress=\"10.9.9.9\" Port=\"7777\" /></PID>");
         },
         {{PID, 0, -1, "100"}, {RAW_FORWARD_FLAG, 0, -1, "0"}, {PID, 1, -1, "200"}, {RAW_FORWARD_FLAG, 1, -1, "1"},
          {DESTINATION_MASK, 1, -1, "49152"}, {DESTINATION_MASK, 2, -1, "16384"},
          {DESTINATION_MASK, 3, -1, "8192"}, {PID_DESTINATION_IP, 0, -1, "239.0.0.1"},
          {PID_DESTINATION_PORT, 1, -1, "40000"}, {PID_DESTINATION_IP, 2, -1, "10.9.9.9"},
          {PID, 4, -1, "8191"}, {DESTINATION_MASK, 4, -1, "0"}},
         {}},
        {"more destinations than entries: the rest dropped", true,
         [](std::string t) {
             return edit(t, "<PID Number=\"400\" Processing=\"RAW\" />",
                         "<PID Number=\"400\" Processing=\"RAW\">"
                         "<DESTINATION IPAddress=\"10.0.0.1\" Port=\"1\" />"
                         "<DESTINATION IPAddress=\"10.0.0.2\" Port=\"2\" /></PID>");
         },
         {{DESTINATION_MASK, 3, -1, "8192"}, {PID_DESTINATION_IP, 2, -1, "10.0.0.1"}}, {}},
        {"remap rule defaults and version", true,
         [](std::string t) {
             t = edit(t, " Gateway=\"192.168.1.1\"", "");
             t = edit(t, " Original_Port=\"1234\"", "");
             return edit(t, "Version=\"2\"", "Version=\"1\"");
         },
         {{IP_REMAP_GATEWAY, 0, -1, "0.0.0.0"}, {ORIGINAL_PORT, 0, -1, "0"}, {IP_REMAP_ACTION, 0, -1, "3"},
          {SOURCE_SOURCE_REMAP, 0, -1, "1"}, {CIPHER_SABER_VERSION, -1, -1, "0"},
          {CIPHER_SABER_ITERATIONS, -1, -1, "20"}},
         {}},
        {"kept: fixed keys, key file, status port", true, [](std::string t) { return t; },
         {{FIXED_KEY_PID, 0, -1, "77"}, {FIXED_KEY, 0, -1, "0123456789abcdef"}, {FIXED_KEY_SIGN, 0, -1, "1"},
          {FIXED_KEY_PID, 1, -1, "8191"}, {CIPHER_SABER_KEY_FILE, -1, -1, ""}, {BROADCAST_STATUS_PORT, -1, -1, "8309"}},
         {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN, CIPHER_SABER_KEY_FILE}},
        {"address and port texts in their plain form", true,
         [](std::string t) {
             t = edit(t, "\"127.0.0.50\"", "\"127.000.0.050\"");
             return edit(t, "\"7000\"", "\"07000\"");
         },
         {{UNICAST_STATUS_IP, -1, -1, "127.0.0.50"}, {UNICAST_STATUS_PORT, -1, -1, "7000"}}, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rx = makeXmlReceiver(c.flat ? flatPidModel() : t8ProgramModel(), true);
        const std::string path = write("read.xml", c.change(c.flat ? flatFile() : t8File()));
        ASSERT_EQ(rx->loadConfigFromXML(path, true), CONFIG_LOADED);
        for (const Stored& s : c.expected) {
            // An index below 0 reads a single value. Otherwise pending picks table entry index,
            // and entry -1 stands for a one-level table.
            const std::string got = s.index < 0 ? rx->getParameter(s.parameter, PENDING_PARAMETERS)->getM_value()
                                                : rx->pending(s.parameter, s.index, s.entry);
            EXPECT_EQ(got, s.text) << parameterName(s.parameter) << "[" << s.index << "][" << s.entry << "]";
        }
        // These parameters must not be marked modified by the load. In the kept case they are the
        // fixed keys and the key file, which the load leaves as they were.
        for (ReceiverParameter p : c.unmarked)
            EXPECT_FALSE(rx->modified(p)) << parameterName(p);
    }
}

// NETWORK is cut and the frequency changed to 1500. With false as the second argument the load is
// accepted, while the same missing element with true gives CONFIG_NO_NETWORK.
TEST_F(ReaderFiles, WithoutNetworkTheNetworkSettingsStay)
{
    auto rx = makeXmlReceiver(t8ProgramModel(), true);
    const std::string path = write("nonet.xml", cut(edit(t8File(), "\"1450.5\"", "\"1500\""), "<NETWORK", "/>"));
    ASSERT_EQ(rx->loadConfigFromXML(path, false), CONFIG_LOADED);
    // The frequency from the file is stored, so the load did run all the way rather than stop at
    // the missing element.
    EXPECT_EQ(rx->getParameter(LBAND_FREQUENCY, PENDING_PARAMETERS)->getM_value(), "1500");
    // The test model's clear spares nothing; what matters is that the reader
    // stored no network value of its own.
    EXPECT_EQ(rx->getParameter(COMMAND_PORT, PENDING_PARAMETERS)->getM_value(), "0");
}

// ---- Save, then load into another receiver of the model ----

struct RoundTrip {
    const char* name;
    // Called for each receiver built, so both sides use the same model.
    const XmlModel& (*model)();
    // Left out of the comparison: values the file does not carry (the
    // loading receiver keeps its own, or has what the clear gave them).
    std::vector<ReceiverParameter> skip;
};

// Parameterised on RoundTrip, and inherits ReaderFiles so that m_dir and write are available.
class ReaderRoundTrip : public ReaderFiles, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(ReaderRoundTrip, RestoresEverySettingAndTable)
{
    const RoundTrip& c = GetParam();
    // The two receivers are built with different second arguments, so they start from different
    // states, and any match after the load comes from the file.
    auto saved = makeXmlReceiver(c.model(), true);
    const std::string path = m_dir.file("round.xml");
    ASSERT_EQ(saved->saveConfigToXML(path), CONFIG_SAVED);

    // The loading receiver starts with other settings and its own keys.
    auto loaded = makeXmlReceiver(c.model(), false);
    // These values are not carried by the file, and they must still read 6516, own.key and 99
    // after the load and apply.
    loaded->setCurrent({{BROADCAST_STATUS_PORT, "6516"}, {CIPHER_SABER_KEY_FILE, "own.key"}});
    loaded->setCurrent(FIXED_KEY_PID, 1, "99");
    ASSERT_EQ(loaded->loadConfigFromXML(path, true), CONFIG_LOADED);
    // After apply, nothing may stay pending, and the current values are what differences compares.
    ASSERT_TRUE(loaded->apply(ALL_PARAMETERS));

    // differences must return an empty list. c.skip names the values the file does not carry,
    // which are passed in to be left out.
    EXPECT_EQ(differences(c.model(), *saved, *loaded, CURRENT_PARAMETERS, c.skip), std::vector<std::string>{});
    EXPECT_FALSE(loaded->anythingPending());
    // hasParameter guards these checks, so models without fixed keys skip them.
    if (loaded->hasParameter(FIXED_KEY_PID)) {
        EXPECT_EQ(loaded->current(FIXED_KEY_PID, 1), "99");
        EXPECT_EQ(loaded->getParameter(BROADCAST_STATUS_PORT, CURRENT_PARAMETERS)->getM_value(), "6516");
        EXPECT_EQ(loaded->getParameter(CIPHER_SABER_KEY_FILE, CURRENT_PARAMETERS)->getM_value(), "own.key");
    }
    // Saved again, the loaded receiver writes the same file.
    ASSERT_EQ(loaded->saveConfigToXML(m_dir.file("again.xml")), CONFIG_SAVED);
    // The two files must match byte for byte, so loading and applying changed nothing the writer
    // lays out.
    EXPECT_EQ(readFileText(m_dir.file("again.xml")), readFileText(path));
}

// The real T8 class: what a saved T8VS2 file loads into another T8VS2 is,
// value for value, what the first one had (sent by the next apply).
TEST_F(ReaderFiles, T8VS2FileLoadsBackIntoAnotherT8VS2)
{
    // makeT8VS2 gives the T8VS2 class behind the Receiver interface. Its pending values are
    // compared straight after the load, with no apply.
    std::unique_ptr<Receiver> saved = makeT8VS2(true);
    std::unique_ptr<Receiver> loaded = makeT8VS2(false);
    ASSERT_TRUE(saved && loaded);
    const std::string path = m_dir.file("t8vs2.xml");
    ASSERT_EQ(saved->saveConfigToXML(path), CONFIG_SAVED);
    ASSERT_EQ(loaded->loadConfigFromXML(path, true), CONFIG_LOADED);
    // The stream destination is left out, as in the T8ProgramTable round trip.
    EXPECT_EQ(differences(t8ProgramModel(), *saved, *loaded, PENDING_PARAMETERS,
                          {STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT}),
              std::vector<std::string>{});
    // A refused file leaves the T8 object with nothing pending.
    ASSERT_EQ(loaded->loadConfigFromXML(write("bad.xml", edit(t8File(), "\"9000\"", "\"-1\"")), true),
              CONFIG_BAD_VALUE);
    // An untouched object built the same way as loaded supplies the state that loaded must match
    // after the refused load.
    std::unique_ptr<Receiver> fresh = makeT8VS2(false);
    EXPECT_EQ(differences(t8ProgramModel(), *fresh, *loaded, PENDING_PARAMETERS), std::vector<std::string>{});
}

// A symbol rate under 200 ksym/s (which a file in ksym/s would give as
// megasymbols) comes back as it was.
TEST_F(ReaderFiles, ALowSymbolRateLoadsBackAsItWas)
{
    // Every rate is below 200 ksym/s. The writer gives these in Msym/s, so 150 is written as 0.15,
    // and the reader multiplies a value under 200 by 1000 again.
    for (const char* rate : {"128.000000", "150", "199.9"}) {
        SCOPED_TRACE(rate);
        auto saved = makeXmlReceiver(t8ProgramModel(), true);
        saved->setCurrent({{SYMBOL_RATE, rate}});
        const std::string path = m_dir.file("low.xml");
        ASSERT_EQ(saved->saveConfigToXML(path), CONFIG_SAVED);
        auto loaded = makeXmlReceiver(t8ProgramModel(), false);
        ASSERT_EQ(loaded->loadConfigFromXML(path, true), CONFIG_LOADED);
        // Compared as floats within 0.001, because a rate written in Msym/s and read back need not
        // give the same text, for example 199.9 against 199.900000.
        EXPECT_NEAR(loaded->getParameter(SYMBOL_RATE, PENDING_PARAMETERS)->asFloat(),
                    saved->getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->asFloat(), 0.001);
    }
}

// gtest finds this overload by argument-dependent lookup in this namespace, so failures print the
// case name instead of the bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

// Test names end in info.param.name, which gives T8ProgramTable and FlatPid. FlatPid skips the
// status port, key file and fixed keys that the loading receiver sets to values of its own.
INSTANTIATE_TEST_SUITE_P(
    Models, ReaderRoundTrip,
    // The stream destination travels only in all-PID mode.
    ::testing::Values(RoundTrip{"T8ProgramTable", t8ProgramModel, {STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT}},
                      RoundTrip{"FlatPid",
                                flatPidModel,
                                {BROADCAST_STATUS_PORT, CIPHER_SABER_KEY_FILE, FIXED_KEY_PID, FIXED_KEY,
                                 FIXED_KEY_SIGN}}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

}  // namespace
