// The parameter documents: which parameters each of the four documents
// holds and in what order, and that every document, whatever texts the
// receiver reported, is read back by an independent XML parser (Python's).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "TableReceiver.h"
#include "XmlTestModels.h"

namespace {

constexpr uint16_t RO = CommandTestReceiver::RO;
constexpr uint16_t RW = CommandTestReceiver::RW;

// A model with parameters of every class, set and unset, named and named by
// their number, single and tables.
std::unique_ptr<TableReceiver> documentModel()
{
    auto rx = std::make_unique<TableReceiver>(std::vector<TestReceiver::Word>{
        {RECEIVER_MAC, RO | PARAM_IDENTIFIER},
        {RECEIVER_IP, RW | PARAM_IDENTIFIER | PARAM_CONFIG},
        {DEVICE_TYPE, RO | PARAM_DEFINITION | PARAM_ENUMERATED},
        {SIZE_PID_LIST, RO | PARAM_DEFINITION},                   // never read
        {SIZE_CA_PROGRAM_LIST, RO | PARAM_DEFINITION},
        {DVBS2_DEMODULATOR, RO | PARAM_DEFINITION},               // named by its number
        {RESET, RO | PARAM_STATUS},                               // named by its number
        {SIGNAL_LOCK, RO | PARAM_STATUS | PARAM_ENUMERATED},
        {LNB_FAULT, RO | PARAM_STATUS | PARAM_ENUMERATED},        // never read
        {CAM_PRODUCT_NAME, RO | PARAM_STATUS},
        {SYMBOL_RATE, RW | PARAM_STATUS | PARAM_CONFIG},
        {PASSWORD, PARAM_EXISTS | PARAM_WRITEABLE | PARAM_CONFIG},  // not readable
        {PID, RW | PARAM_INDEXED | PARAM_CONFIG},
        {CA_PROGRAM_NUMBER, RW | PARAM_INDEXED | PARAM_CONFIG},
        {CA_PROGRAM_STATUS, RO | PARAM_INDEXED | PARAM_STATUS | PARAM_ENUMERATED},
    });
    rx->setCurrent({{RECEIVER_MAC, "02-48-17-ab-0c-09"}, {RECEIVER_IP, "127.0.0.9"}, {DEVICE_TYPE, "41"},
                    {SIZE_CA_PROGRAM_LIST, "4"}, {DVBS2_DEMODULATOR, "1"}, {RESET, "1"}, {SIGNAL_LOCK, "1"},
                    {CAM_PRODUCT_NAME, "CAM"}, {SYMBOL_RATE, "27500"}, {PASSWORD, "secret"}});
    rx->addTable(PID, 2, 0, "100");
    // CA programs 101 and 102 in entries 0 and 2; entry 1 empty; entry 3
    // without a status.
    rx->addTable(CA_PROGRAM_NUMBER, 4, 0, "0");
    rx->addTable(CA_PROGRAM_STATUS, 4, 0, "2", true);
    rx->setCurrent(CA_PROGRAM_NUMBER, 0, "101");
    rx->setCurrent(CA_PROGRAM_NUMBER, 2, "102");
    rx->setCurrent(CA_PROGRAM_NUMBER, 3, "103");
    rx->setCurrent(CA_PROGRAM_STATUS, 0, "3");
    rx->getIndexedParameter(CA_PROGRAM_STATUS, 3, CURRENT_PARAMETERS)->initAttributes();
    return rx;
}

// The documents in `paths` as Python's XML parser reads them, one text per
// document: the root's tag and attribute names, then one line per child
// ("TAG=text"; a CA program status as "CA index number status").
std::vector<std::string> readWithPython(const std::vector<std::string>& paths)
{
    static const char kScript[] =
        "import sys, xml.etree.ElementTree as ET\n"
        "for path in sys.argv[1:]:\n"
        "    r = ET.parse(path).getroot()\n"
        "    out = [r.tag + ' ' + ','.join(sorted(r.attrib))]\n"
        "    for e in r:\n"
        "        if e.tag == 'CA_PROGRAM_STATUS_LIST':\n"
        "            out.append('LIST')\n"
        "            for c in e:\n"
        "                out.append('CA %s %s %s' % (c.get('Index'), c.find('PROGRAM_NUMBER').text,\n"
        "                                            c.find('PROGRAM_STATUS').text))\n"
        "        else:\n"
        "            out.append(e.tag + '=' + (e.text or ''))\n"
        "    sys.stdout.buffer.write(('\\n'.join(out) + '\\n\\f').encode('utf-8'))\n";
    std::string command = "python3 -c \"$RXMT_XML_SCRIPT\"";
    for (const std::string& path : paths)
        command += " '" + path + "'";
    command += " 2>&1";
    setenv("RXMT_XML_SCRIPT", kScript, 1);
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        const int status = pclose(p);
        if (status != 0)
            out += "[python exit " + std::to_string(status) + "]";
    }
    std::vector<std::string> documents;
    size_t start = 0;
    for (size_t end; (end = out.find('\f', start)) != std::string::npos; start = end + 1)
        documents.push_back(out.substr(start, end - start));
    if (start < out.size())
        documents.push_back(out.substr(start));  // an error report
    return documents;
}

class Documents : public ::testing::Test {
protected:
    TempFolder m_dir;
};

struct DocumentCase {
    const char* name;
    std::function<int(Receiver&, const std::string&)> save;
    std::string expected;  // as readWithPython gives it
};

TEST_F(Documents, EachHoldsItsParametersInCodeOrder)
{
    const std::vector<DocumentCase> cases = {
        {"status", [](Receiver& rx, const std::string& f) { return rx.statusToXML(f); },
         "RECEIVER_STATUS TIME_STAMP\nRECEIVER_MAC=02-48-17-ab-0c-09\nRECEIVER_IP=127.0.0.9\nSIGNAL_LOCK=Locked\n"
         "LNB_FAULT=\nCAM_PRODUCT_NAME=CAM\nSYMBOL_RATE=27500\nLIST\nCA 0 101 Decoding\nCA 2 102 Searching\n"},
        {"definition", [](Receiver& rx, const std::string& f) { return rx.definitionToXML(f); },
         "RECEIVER_DEFINITION \nRECEIVER_MAC=02-48-17-ab-0c-09\nRECEIVER_IP=127.0.0.9\nDEVICE_TYPE=T8VS2\n"
         "SIZE_CA_PROGRAM_LIST=4\n"},
        {"configuration", [](Receiver& rx, const std::string& f) { return rx.configToXML(f); },
         "RECEIVER_CONFIGURATION \nRECEIVER_MAC=02-48-17-ab-0c-09\nRECEIVER_IP=127.0.0.9\nSYMBOL_RATE=27500\n"},
        {"whole receiver", [](Receiver& rx, const std::string& f) { return rx.toXML(f); },
         "RECEIVER TIME_STAMP\nRECEIVER_MAC=02-48-17-ab-0c-09\nRECEIVER_IP=127.0.0.9\nDEVICE_TYPE=T8VS2\n"
         "SIZE_CA_PROGRAM_LIST=4\nSIGNAL_LOCK=Locked\nCAM_PRODUCT_NAME=CAM\nSYMBOL_RATE=27500\n"},
    };
    std::vector<std::string> files;
    std::vector<std::string> expected;
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rx = documentModel();
        files.push_back(m_dir.file(std::to_string(files.size()) + ".xml"));
        expected.push_back(c.expected);
        ASSERT_EQ(c.save(*rx, files.back()), 0);
        EXPECT_FALSE(rx->anythingPending());
    }
    EXPECT_EQ(readWithPython(files), expected);
    auto rx = documentModel();
    EXPECT_NE(rx->statusToXML(m_dir.file("missing/doc.xml")), 0);
}

TEST_F(Documents, StatusOfAnyReceiverTextsIsWellFormed)
{
    auto rx = documentModel();
    // Control characters, markup, a byte that is not UTF-8, a character
    // reference the printer would copy as it stands.
    rx->setCurrent({{CAM_PRODUCT_NAME, "Cam <A&B> \"q\" 'a'\x01\x1b[31m caf\xe9 \xc3\xa9 &#x41; &#x1;"}});
    const std::string file = m_dir.file("status.xml");
    FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(rx->statusToXML(out), 0);
    std::fclose(out);
    const std::vector<std::string> documents = readWithPython({file});
    ASSERT_EQ(documents.size(), 1u);
    const std::string& read = documents[0];
    EXPECT_NE(read.find("\nCAM_PRODUCT_NAME=Cam <A&B> \"q\" 'a'??[31m caf? \xc3\xa9 ?#x41; ?#x1;\n"),
              std::string::npos)
        << read;
    // The printed document is the root element alone, with a UTC time stamp.
    const std::string text = readFileText(file);
    EXPECT_TRUE(std::regex_search(text, std::regex("^<RECEIVER_STATUS TIME_STAMP=\"[0-9]{4}/[0-9]{2}/[0-9]{2} "
                                                   "[0-9]{1,2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\">\n")))
        << text;
}

TEST_F(Documents, DocumentFormAppendsTheRootAsLastChild)
{
    auto rx = documentModel();
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("FIRST"));
    rx->configToXML(document);
    rx->definitionToXML(document);
    ASSERT_NE(document.FirstChild(), nullptr);
    const TiXmlNode* second = document.FirstChild()->NextSibling();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ValueStr(), "RECEIVER_CONFIGURATION");
    ASSERT_NE(second->NextSibling(), nullptr);
    EXPECT_EQ(second->NextSibling()->ValueStr(), "RECEIVER_DEFINITION");
    EXPECT_EQ(second->NextSibling()->NextSibling(), nullptr);
}

}  // namespace
