// The reading of one configuration file into a receiver's pending values:
// the opening checks and the network, signal and LNB sections
// (ReceiverConfigReader.cpp), and the sections under CONTENT
// (ReceiverConfigContent.cpp).
//
// Every value taken from the file is checked by its kind before it is stored
// (ConfigValues.h); a value that fails ends the reading with CONFIG_BAD_VALUE,
// before anything is sent. So does an empty value (attribute or element text)
// for a setting the model can write, and an absent value the apply could not
// do without (a required row: the clear's "0" is no frequency or command
// port). Any other absent attribute stores the default its rule gives, or
// nothing (the value the clear gave stays). Results of stores are ignored: a
// store the model refuses simply does not happen.
#ifndef SATLINK_XML_CONFIGREADER_H
#define SATLINK_XML_CONFIGREADER_H

#include <cstddef>
#include <string>

#include "core/Receiver.h"
#include "xml/ConfigValues.h"

class TiXmlDocument;
class TiXmlElement;

class ConfigReader {
public:
    explicit ConfigReader(Receiver& receiver) : m_rx(receiver) {}

    // The steps after the file was loaded: the clear, the checks and the
    // sections. CONFIG_LOADED or the first failure's code.
    int read(const TiXmlDocument& document, bool withNetwork);

    // True once CIPHER_SABER_KEY_FILE was stored; its modified flag is then
    // cleared by the receiver, so a load never sends a key file.
    bool keyFileStored() const { return m_keyFileStored; }

    // How one attribute is read.
    enum class Rule {
        Value,  // checked by `kind`, stored in its stored form
        Words,  // one of `words`, storing the matching entry of `values`
        Code    // a value text of the target parameter, stored as its decimal code
    };
    struct Row {
        const char* attribute;
        ReceiverParameter condition;  // read only when the model has it; ALL_PARAMETERS: always
        ReceiverParameter target;
        Rule rule;
        ValueKind kind;         // Value
        const char* words[3];   // Words: the accepted texts (unused ones null)
        const char* values[3];  // Words: what each stores
        const char* absent;     // stored when absent; null: nothing
        bool required;          // absent refused while the model can write `target`
    };
    // A section of repeated entries: its element under CONTENT (read only when
    // the model has `condition`), the rows of its own attributes, and the rows
    // of each child named `child`, stored at entries 0, 1, ... in document order.
    struct TableSection {
        ReceiverParameter condition;
        const char* element;
        const Row* rows;
        size_t rowCount;
        const char* child;
        const Row* childRows;
        size_t childRowCount;
    };

private:
    // ReceiverConfigReader.cpp: the sections outside CONTENT.
    int signal(const TiXmlElement* signal);
    int lnb(const TiXmlElement* spec, const TiXmlElement* control);
    int carrierOverLo(const TiXmlElement* carrier);

    // ReceiverConfigContent.cpp: the sections under CONTENT.
    int content(const TiXmlElement* content);
    int tableSection(const TiXmlElement* content, const TableSection& section);
    int pidsMode(const TiXmlElement* stream);
    int pidList(const TiXmlElement* stream);
    int pidEntry(const TiXmlElement* pid, int index);
    int mergeDestination(const TiXmlElement* destination, int& entry);
    int untypedPrograms(const TiXmlElement* stream);
    int typedPrograms(const TiXmlElement* stream);
    int typedProgram(const TiXmlElement* program, int k);
    int programDestination(const TiXmlElement* program, int k);
    int programFlags(const TiXmlElement* program, int k);
    int programPids(const TiXmlElement* program, const char* name, int k);
    int cipherSaber(const TiXmlElement* content);

    // Shared helpers (ReceiverConfigReader.cpp).
    // The attribute's text, or null when it is absent ("" when it is empty).
    static const char* given(const TiXmlElement* element, const char* attribute);
    // The text of an element's first child when that is a text; "" for an
    // element without one; null when there is no element.
    static const char* elementText(const TiXmlElement* element);
    // `text` checked by `kind` into `stored`; false for null or a failed check.
    static bool valid(ValueKind kind, const char* text, std::string& stored);
    // The index of `text` in `words` (null-terminated list of up to 3), or -1.
    static int wordIndex(const char* const* words, const char* text);

    bool has(ReceiverParameter p) const { return m_rx.hasParameter(p); }
    // A table size from the current values: 0 when the model lacks it or it reads negative.
    int size(ReceiverParameter p);
    void store(ReceiverParameter p, const std::string& text) { (void)m_rx.setParameter(p, text); }
    void store(ReceiverParameter p, int index, const std::string& text)
    {
        (void)m_rx.setIndexedParameter(p, index, text);
    }
    // Reads `count` rows of `element`: single values when `index` < 0, else
    // entry `index` of the tables.
    int readRows(const TiXmlElement* element, const Row* rows, size_t count, int index);
    template <size_t N>
    int readRows(const TiXmlElement* element, const Row (&rows)[N], int index = -1)
    {
        return readRows(element, rows, N, index);
    }

    Receiver& m_rx;
    bool m_keyFileStored = false;
};

// Row makers for the tables of rules.
namespace config_rows {

using Row = ConfigReader::Row;
using Rule = ConfigReader::Rule;
// The condition of a row read for every model.
constexpr ReceiverParameter kAlways = ALL_PARAMETERS;

// A checked value; `absent` stored when the attribute is absent or empty.
constexpr Row value(const char* attribute, ReceiverParameter condition, ReceiverParameter target, ValueKind kind,
                    const char* absent = nullptr)
{
    return {attribute, condition, target, Rule::Value, kind, {}, {}, absent, false};
}

// A checked value that must be present while the model can write `target`.
constexpr Row required(const char* attribute, ReceiverParameter condition, ReceiverParameter target, ValueKind kind)
{
    return {attribute, condition, target, Rule::Value, kind, {}, {}, nullptr, true};
}

// Two words: the first stores `first`, the second `second`.
constexpr Row words(const char* attribute, ReceiverParameter condition, ReceiverParameter target,
                    const char* firstWord, const char* first, const char* secondWord, const char* second,
                    const char* absent)
{
    return {attribute, condition, target, Rule::Words, ValueKind::Number, {firstWord, secondWord, nullptr},
            {first, second, nullptr}, absent, false};
}

constexpr Row onOff(const char* attribute, ReceiverParameter condition, ReceiverParameter target)
{
    return words(attribute, condition, target, "ON", "1", "OFF", "0", "0");
}

constexpr Row trueFalse(const char* attribute, ReceiverParameter condition, ReceiverParameter target)
{
    return words(attribute, condition, target, "true", "1", "false", "0", "0");
}

// A value text of the target parameter, stored as its code.
constexpr Row code(const char* attribute, ReceiverParameter condition, ReceiverParameter target, const char* absent)
{
    return {attribute, condition, target, Rule::Code, ValueKind::Number, {}, {}, absent, false};
}

}  // namespace config_rows

#endif
