// The guards of the XML files: the nesting measure taken before parsing and
// the form in which receiver texts go into documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/XmlFile.h"

namespace {

// One row for xmlNestingWithin, checked with a depth limit of 2.
struct Nesting {
    const char* name;
    std::string text;
    bool within;  // at most 2 levels
};

TEST(XmlNesting, CountsOnlyRealElements)
{
    // Only real element tags count: end tags inside attribute values, comments, CDATA and the
    // declaration are skipped. Malformed text is rejected: a stray end tag, an unquoted value, a
    // quote in other markup, a '<' before a blank or an unterminated comment.
    const std::vector<Nesting> cases = {
        {"two levels", "<a><b></b></a>", true},
        {"empty element at the limit", "<a><c/></a>", true},
        {"empty element one level deeper", "<a><b><c/></b></a>", false},
        {"three levels", "<a><b><c></c></b></a>", false},
        {"end tags inside a value", "<a x=\"</a></a>\"><b><c></c></b></a>", false},
        {"end tags inside a comment", "<a><!-- </a></a> --><b><c></c></b></a>", false},
        {"end tags inside CDATA", "<a><![CDATA[</a></a>]]><b><c></c></b></a>", false},
        {"declaration", "<?xml version=\"1.0\" ?><a><b></b></a>", true},
        {"'>' inside the declaration's version", "<?xml version=\">\" ?><a><b></b></a>", true},
        {"end tags inside the declaration", "<?xml version=\"</a></a>\" ?><a><b><c></c></b></a>", false},
        {"quote in other markup", "<!DOCTYPE a \"x\"><a/>", false},
        {"unquoted value", "<a x=y/>", false},
        {"end tag with nothing open", "</a><a><b></b></a>", false},
        {"'<' before a blank", "<a>1 < 2</a>", false},
        {"unterminated comment", "<a><!-- </a>", false},
        {"text and entities", "<a>x &amp; y<b>&lt;c&gt;</b></a>", true},
    };
    for (const Nesting& c : cases)
        EXPECT_EQ(xmlNestingWithin(c.text, 2), c.within) << c.name;
}

TEST(XmlSafeText, KeepsValidTextAndReplacesTheRest)
{
    // Control characters, tab and newline among them, and DEL become '?'. Each byte of an invalid,
    // overlong, surrogate or cut-short UTF-8 sequence becomes one '?', while valid multibyte
    // characters stay. Of the three references, only the hex one loses its ampersand.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain <&> \"text\"", "plain <&> \"text\""},
        {"a\tb\nc\x1b[0m\x7f", "a?b?c?[0m?"},
        {"caf\xe9", "caf?"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xc3", "?"},                  // cut short
        {"\xc0\xaf", "??"},             // overlong
        {"\xed\xa0\x80", "???"},        // surrogate
        {"\xef\xbf\xbe", "???"},        // U+FFFE
        {"\xf4\x90\x80\x80", "????"},   // above U+10FFFF
        {"&#x41; &#65; &x", "?#x41; &#65; &x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmlSafeText(c.first), c.second) << c.first;
}

}  // namespace
