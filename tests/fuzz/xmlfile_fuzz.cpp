// The XML file guards and text encoding: the nesting measure that runs before
// the parser on every file loaded, and the form in which texts from a receiver
// (program names, CAM texts, status values) go into a document.
//
// Checks: a text the measure accepts at a depth limit never parses into
// elements nested deeper than that limit (empty elements count as a level).
// A text put into a document as an attribute value and as element
// text prints into a document that parses back without error, with the
// attribute value unchanged, and the safe form has no control character.
#include <tinyxml.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "xml/XmlFile.h"

namespace {

// The deepest element nesting of a parsed document, walked without recursion.
int elementDepth(const TiXmlDocument& document)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
            const int childDepth = depth + (child->ToElement() != nullptr ? 1 : 0);
            deepest = std::max(deepest, childDepth);
            pending.emplace_back(child, childDepth);
        }
    }
    return deepest;
}

void checkNesting(const std::string& text)
{
    for (int limit : {3, XML_MAX_DEPTH}) {
        if (!xmlNestingWithin(text, limit))
            continue;
        TiXmlDocument document;
        parseXmlText(text, document);
        FUZZ_CHECK(elementDepth(document) <= limit);
    }
}

void checkSafeText(const std::string& text)
{
    const std::string safe = xmlSafeText(text);
    for (char c : safe)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    FUZZ_CHECK(safe.size() <= text.size());
    FUZZ_CHECK(xmlSafeText(safe) == safe);

    TiXmlDocument document;
    TiXmlElement* root = new TiXmlElement("STATUS");
    document.LinkEndChild(root);
    root->SetAttribute("Value", safe);
    root->LinkEndChild(new TiXmlText(safe));
    TiXmlPrinter printer;
    document.Accept(&printer);

    TiXmlDocument reread;
    reread.Parse(printer.CStr(), nullptr, TIXML_DEFAULT_ENCODING);
    FUZZ_CHECK(!reread.Error());
    const TiXmlElement* element = reread.RootElement();
    FUZZ_CHECK(element != nullptr && element->Attribute("Value") != nullptr);
    FUZZ_CHECK(safe == element->Attribute("Value"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') == std::string::npos)
        checkNesting(text);
    checkSafeText(text);
    return 0;
}
