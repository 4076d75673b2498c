// The parameter documents of Receiver: status, definition, configuration and
// whole receiver, one element per parameter named after it, each as a named
// file, appended to a caller's document, or printed to a stream.
#include "core/Receiver.h"

#include <cctype>
#include <cstdint>

#include <tinyxml.h>

#include "core/itoa.h"
#include "core/timestamp.h"
#include "xml/XmlFile.h"

namespace {

enum class Document { Status, Definition, Configuration, Whole };

struct DocumentSpec {
    const char* root;
    bool timeStamp;
    bool onlySet;  // leave out parameters without a value
};

const DocumentSpec& spec(Document d)
{
    static const DocumentSpec kSpecs[] = {
        {"RECEIVER_STATUS", true, false},
        {"RECEIVER_DEFINITION", false, true},
        {"RECEIVER_CONFIGURATION", false, true},
        {"RECEIVER", true, true},
    };
    return kSpecs[static_cast<int>(d)];
}

// True when the parameter's name can be an element name; the parameters
// named by their number cannot.
bool nameable(const std::string& name)
{
    return !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
}

// Whether `p` belongs to the second group of document `d` (the first group
// is the identifier parameters of every document).
bool inClass(Receiver& rx, Document d, ReceiverParameter p)
{
    switch (d) {
    case Document::Status:
        return rx.parameterIsStatus(p);
    case Document::Definition:
        return rx.parameterIsDefinition(p);
    case Document::Configuration:
        return rx.parameterIsConfig(p);
    case Document::Whole:
        return true;
    }
    return false;
}

// The CA program status list: one element per CA program entry that has a
// status and a program number.
void caProgramStatus(Receiver& rx, TiXmlElement* root)
{
    TiXmlElement* list = root->LinkEndChild(new TiXmlElement("CA_PROGRAM_STATUS_LIST"))->ToElement();
    for (int i = 0; i < rx.getParameter(SIZE_CA_PROGRAM_LIST, CURRENT_PARAMETERS)->asShort(); ++i) {
        const ParameterValue* status = rx.getIndexedParameter(CA_PROGRAM_STATUS, i, CURRENT_PARAMETERS);
        if (!status->isSet())
            continue;
        const std::string statusText = status->asString();
        uint16_t number = 0;
        if (rx.hasParameter(CA_PROGRAM_NUMBER))
            number = static_cast<uint16_t>(rx.getIndexedParameter(CA_PROGRAM_NUMBER, i, CURRENT_PARAMETERS)->asShort());
        else if (rx.hasParameter(VPROGRAM_NUMBER))
            number = static_cast<uint16_t>(rx.getIndexedParameter(VPROGRAM_NUMBER, i, CURRENT_PARAMETERS)->asShort());
        if (number == 0)
            continue;
        TiXmlElement* entry = list->LinkEndChild(new TiXmlElement("CA_PROGRAM_STATUS"))->ToElement();
        entry->SetAttribute("Index", decimalText(i));
        TiXmlElement* programNumber = entry->LinkEndChild(new TiXmlElement("PROGRAM_NUMBER"))->ToElement();
        programNumber->LinkEndChild(new TiXmlText(unsignedText(number)));
        TiXmlElement* programStatus = entry->LinkEndChild(new TiXmlElement("PROGRAM_STATUS"))->ToElement();
        programStatus->LinkEndChild(new TiXmlText(xmlSafeText(statusText)));
    }
}

void build(Receiver& rx, Document d, TiXmlDocument& document)
{
    const DocumentSpec& s = spec(d);
    TiXmlElement* root = new TiXmlElement(s.root);
    if (s.timeStamp)
        root->SetAttribute("TIME_STAMP", timestamp());
    // Identifiers first, then the document's own parameters; tables never.
    for (int pass = 0; pass < 2; ++pass) {
        for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
            const ReceiverParameter p = static_cast<ReceiverParameter>(code);
            if (!rx.hasParameter(p))
                continue;
            const bool identifier = rx.parameterIsIdentifier(p);
            if (pass == 0 ? !identifier : (identifier || rx.parameterIsIndexed(p) || !inClass(rx, d, p)))
                continue;
            const std::string name = rx.enumToString(ALL_PARAMETERS, code);
            if (!nameable(name))
                continue;
            const ParameterValue* value = rx.getParameter(p, CURRENT_PARAMETERS);
            if (s.onlySet && !value->isSet())
                continue;
            // A value never read gives an empty element.
            const std::string text = value->isSet() ? value->asString() : std::string();
            TiXmlElement* element = root->LinkEndChild(new TiXmlElement(name))->ToElement();
            element->LinkEndChild(new TiXmlText(xmlSafeText(text)));
        }
    }
    if (d == Document::Status && rx.hasParameter(SIZE_CA_PROGRAM_LIST) && rx.hasParameter(CA_PROGRAM_STATUS))
        caProgramStatus(rx, root);
    document.LinkEndChild(root);
}

int saveDocument(Receiver& rx, Document d, const std::string& fileName)
{
    TiXmlDocument document;
    build(rx, d, document);
    return saveXmlFile(document, fileName) ? 0 : 1;
}

int printDocument(Receiver& rx, Document d, std::FILE* stream)
{
    TiXmlDocument document;
    build(rx, d, document);
    return printXml(document, stream) ? 0 : 1;
}

}  // namespace

int Receiver::statusToXML(const std::string& fileName) { return saveDocument(*this, Document::Status, fileName); }
void Receiver::statusToXML(TiXmlDocument& document) { build(*this, Document::Status, document); }
int Receiver::statusToXML(std::FILE* stream) { return printDocument(*this, Document::Status, stream); }

int Receiver::definitionToXML(const std::string& fileName)
{
    return saveDocument(*this, Document::Definition, fileName);
}
void Receiver::definitionToXML(TiXmlDocument& document) { build(*this, Document::Definition, document); }
int Receiver::definitionToXML(std::FILE* stream) { return printDocument(*this, Document::Definition, stream); }

int Receiver::configToXML(const std::string& fileName)
{
    return saveDocument(*this, Document::Configuration, fileName);
}
void Receiver::configToXML(TiXmlDocument& document) { build(*this, Document::Configuration, document); }
int Receiver::configToXML(std::FILE* stream) { return printDocument(*this, Document::Configuration, stream); }

int Receiver::toXML(const std::string& fileName) { return saveDocument(*this, Document::Whole, fileName); }
void Receiver::toXML(TiXmlDocument& document) { build(*this, Document::Whole, document); }
int Receiver::toXML(std::FILE* stream) { return printDocument(*this, Document::Whole, stream); }
