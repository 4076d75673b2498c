// Receiver models for the XML document tests: a T8 program-table model
// (T8VS2) and a flat-PID model with destinations, PAT, CA programs, IP remap
// with ports, CipherSaber and fixed keys (T6CA-CS). Each is built on
// TableReceiver (empty: tables at their free values, settings unset; or
// filled with the values a receiver would have reported); the T8 one also as
// the real T8VS2 class.
#ifndef RXMT_TESTS_XMLTESTMODELS_H
#define RXMT_TESTS_XMLTESTMODELS_H

#include <memory>
#include <string>
#include <vector>

#include "TableReceiver.h"

struct XmlTable {
    ReceiverParameter parameter;
    ReceiverParameter rowsSize;  // the size parameter of its rows
    ReceiverParameter colsSize;  // of a two-level table's lists; ALL_PARAMETERS: one level
    int rows;                    // the test model's sizes
    int cols;
    const char* freeText;
    bool enumerated;
};

struct XmlModel {
    int deviceType;
    std::vector<TestReceiver::Word> words;
    std::vector<XmlTable> tables;
    // Sets the current values a receiver of the model would report.
    void (*fill)(Receiver& rx);
};

const XmlModel& t8ProgramModel();
const XmlModel& flatPidModel();

// A TableReceiver of `model`: DEVICE_TYPE and the table sizes set, every
// table at its free value; with `filled`, the model's values too.
std::unique_ptr<TableReceiver> makeXmlReceiver(const XmlModel& model, bool filled);
// The real T8VS2 object, made from its discovery reply; with `filled`, every
// table entry at its free value and then t8ProgramModel's values.
std::unique_ptr<Receiver> makeT8VS2(bool filled);

// Makes `receiver` the session's current receiver, logged in.
TableReceiver& installXmlReceiver(std::unique_ptr<TableReceiver> receiver);

// Differences between the current values of `a` and the values of `b` in
// `bSet`: every writeable single parameter of `model` and every entry of its
// tables (at the sizes `a` has), except `skip`. One line per difference
// ("PID[2]: 300 / 8191").
std::vector<std::string> differences(const XmlModel& model, Receiver& a, Receiver& b, ParameterSet bSet,
                                     const std::vector<ReceiverParameter>& skip = {});

// The whole text of a file ("" when unreadable).
std::string readFileText(const std::string& path);

// The text of tests/unit/fixtures/`name`.
std::string fixtureText(const std::string& name);

// A folder of its own under /tmp, removed with its files.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes `text` to file(name) and answers its path.
    std::string write(const std::string& name, const std::string& text) const;
    // The names in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string m_path;
};

#endif
