#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MMIMessage.h"

namespace {

using namespace std::string_literals;

// Bytes written out by hand: tag, length field, body.
const std::string kMenu =
    "\x9F\x88\x09" "\x23"          // menu_last, length 35
    "\x02"                         // two choices
    "\x9F\x88\x03" "\x05" "Title"
    "\x9F\x88\x03" "\x03" "Sub"
    "\x9F\x88\x03" "\x00"          // empty bottom text
    "\x9F\x88\x03" "\x03" "One"
    "\x9F\x88\x03" "\x03" "Two"s;

const std::string kList =
    "\x9F\x88\x0C" "\x81\x1C"      // list_last, two-byte length field, 28
    "\x01"
    "\x9F\x88\x03" "\x02" "CA"
    "\x9F\x88\x03" "\x00"
    "\x9F\x88\x03" "\x03" "End"
    "\x9F\x88\x03" "\x06" "Slot 1"s;

const std::string kEnquiry =
    "\x9F\x88\x07" "\x06"          // enq, length 6
    "\x01" "\x04" "PIN?"s;          // blind, 4 digits expected

const std::string kEnquiryLongForm =
    "\x9F\x88\x07" "\x82\x00\x07"  // enq, three-byte length field, 7
    "\x02" "\x08" "Code:"s;         // bit 1 only: not blind

std::string lengthField(size_t n)
{
    if (n < 0x80)
        return std::string(1, static_cast<char>(n));
    if (n < 0x100)
        return std::string("\x81") + static_cast<char>(n);
    return std::string("\x82") + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF);
}

std::string object(int tag, const std::string& body)
{
    std::string s;
    s += static_cast<char>((tag >> 16) & 0xFF);
    s += static_cast<char>((tag >> 8) & 0xFF);
    s += static_cast<char>(tag & 0xFF);
    return s + lengthField(body.size()) + body;
}

std::string text(const std::string& t) { return object(MMIMessage::kTagText, t); }

// `bytes` (an object with a one-byte length field) with its length changed
// by `delta`.
std::string withLength(std::string bytes, int delta)
{
    bytes[3] = static_cast<char>(static_cast<unsigned char>(bytes[3]) + delta);
    return bytes;
}

std::string menu(int tag, int count, const std::vector<std::string>& items)
{
    std::string body(1, static_cast<char>(count));
    body += text("T") + text("S") + text("B");
    for (const std::string& i : items)
        body += text(i);
    return object(tag, body);
}

// Parses a copy that holds exactly the given bytes on the heap, so that a
// read past the end shows under AddressSanitizer.
struct Parsed {
    std::unique_ptr<unsigned char[]> bytes;
    std::unique_ptr<MMIMessage> msg;
    bool ok = false;
};

Parsed parseBytes(const std::string& s, size_t n)
{
    Parsed p;
    p.bytes.reset(new unsigned char[n > 0 ? n : 1]);
    for (size_t i = 0; i < n; ++i)
        p.bytes[i] = static_cast<unsigned char>(s[i]);
    p.msg.reset(new MMIMessage(n > 0 ? p.bytes.get() : nullptr, static_cast<int>(n)));
    p.ok = p.msg->parse();
    return p;
}

Parsed parseBytes(const std::string& s) { return parseBytes(s, s.size()); }

std::vector<std::string> items(const MMIMessage& m)
{
    std::vector<std::string> v;
    for (int i = 0; i < m.itemCount(); ++i)
        v.push_back(m.item(i));
    return v;
}

struct MenuCase {
    const char* name;
    std::string bytes;
    int type;
    std::string title, subtitle, bottom;
    std::vector<std::string> items;
};

TEST(MMIMessage, ParsesMenusAndLists)
{
    const MenuCase cases[] = {
        {"menu", kMenu, MMIMessage::kTagMenu, "Title", "Sub", "", {"One", "Two"}},
        {"list", kList, MMIMessage::kTagList, "CA", "", "End", {"Slot 1"}},
        {"no choices", object(MMIMessage::kTagMenu, std::string(1, '\0') + text("a") + text("b") + text("c")),
         MMIMessage::kTagMenu, "a", "b", "c", {}},
        // The count promises more choices than the object holds.
        {"count 3, two texts", menu(MMIMessage::kTagMenu, 3, {"x", "y"}), MMIMessage::kTagMenu, "T", "S", "B",
         {"x", "y"}},
        // The object's own length counts the third text that is not there:
        // the length is not used, the texts within the bytes are.
        {"count 3, two texts, length of three", withLength(menu(MMIMessage::kTagMenu, 3, {"x", "y"}), +5),
         MMIMessage::kTagMenu, "T", "S", "B", {"x", "y"}},
        {"length one past the bytes", withLength(kMenu, +1), MMIMessage::kTagMenu, "Title", "Sub", "", {"One", "Two"}},
        {"count 255, four texts", menu(MMIMessage::kTagList, 255, {"1", "2", "3", "4"}), MMIMessage::kTagList, "T",
         "S", "B", {"1", "2", "3", "4"}},
        // A choice that is a continuation object ends the choices.
        {"text_more choice", object(MMIMessage::kTagMenu, std::string("\x03") + text("T") + text("S") + text("B") +
                                                              text("x") + object(0x9F8804, "y") + text("z")),
         MMIMessage::kTagMenu, "T", "S", "B", {"x"}},
        // The last choice's length runs past the given bytes.
        {"choice past the end", object(MMIMessage::kTagMenu, std::string("\x02") + text("T") + text("S") +
                                                                 text("B") + text("x") + "\x9F\x88\x03\x09" "ab"),
         MMIMessage::kTagMenu, "T", "S", "B", {"x"}},
        // A zero byte ends the stored text; the next text follows all its bytes.
        {"zero inside text", object(MMIMessage::kTagMenu, std::string("\x01") + text(std::string("Ti\0tle", 6)) +
                                                              text("S") + text("B") + text("x")),
         MMIMessage::kTagMenu, "Ti", "S", "B", {"x"}},
        // Texts are kept as received, control characters included.
        {"control bytes", menu(MMIMessage::kTagMenu, 1, {"\x1b[2J\x07"}), MMIMessage::kTagMenu, "T", "S", "B",
         {"\x1b[2J\x07"}},
        // Bytes behind the object are ignored.
        {"trailing bytes", kMenu + "\xFF\xFF\xFF\xFF", MMIMessage::kTagMenu, "Title", "Sub", "", {"One", "Two"}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = parseBytes(c.bytes);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.msg->type(), c.type);
        EXPECT_EQ(p.msg->title(), c.title);
        EXPECT_EQ(p.msg->subtitle(), c.subtitle);
        EXPECT_EQ(p.msg->bottom(), c.bottom);
        EXPECT_EQ(items(*p.msg), c.items);
        EXPECT_EQ(p.msg->item(p.msg->itemCount()), "");
        EXPECT_EQ(p.msg->item(-1), "");
    }
}

struct EnquiryCase {
    const char* name;
    std::string bytes;
    bool blind;
    int answerLength;
    std::string question;
};

TEST(MMIMessage, ParsesEnquiriesAndLengthForms)
{
    const EnquiryCase cases[] = {
        {"blind", kEnquiry, true, 4, "PIN?"},
        {"three-byte length", kEnquiryLongForm, false, 8, "Code:"},
        {"bits 1-7 ignored", object(MMIMessage::kTagEnquiry, std::string("\xFE\x00", 2) + "?"), false, 0, "?"},
        {"no question", object(MMIMessage::kTagEnquiry, "\x01\xFF"), true, 255, ""},
        {"zero in question", object(MMIMessage::kTagEnquiry, std::string("\x00\x02" "ab\0cd", 7)), false, 2, "ab"},
        // Length 0x7F, 0x81 0xC8 (200) and 0x82 0x01 0x00 (256): the
        // question is the length less the two fixed bytes; the last is cut
        // to the longest text kept.
        {"length 127", object(MMIMessage::kTagEnquiry, "\x00\x01"s + std::string(125, 'q')), false, 1,
         std::string(125, 'q')},
        {"length 200", object(MMIMessage::kTagEnquiry, "\x00\x01"s + std::string(198, 'q')), false, 1,
         std::string(198, 'q')},
        {"length 256", object(MMIMessage::kTagEnquiry, "\x00\x01"s + std::string(254, 'q')), false, 1,
         std::string(254, 'q')},
        {"question cut", object(MMIMessage::kTagEnquiry, "\x00\x01"s + std::string(300, 'q')), false, 1,
         std::string(MMIMessage::kMaxTextLength, 'q')},
    };
    // The builder's choice of length field form is what the table relies on.
    ASSERT_EQ(cases[5].bytes.substr(3, 1), "\x7F");
    ASSERT_EQ(cases[6].bytes.substr(3, 2), "\x81\xC8");
    ASSERT_EQ(cases[7].bytes.substr(3, 3), std::string("\x82\x01\x00", 3));
    for (const EnquiryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = parseBytes(c.bytes);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.msg->type(), MMIMessage::kTagEnquiry);
        EXPECT_EQ(p.msg->blind(), c.blind);
        EXPECT_EQ(p.msg->answerLength(), c.answerLength);
        EXPECT_EQ(p.msg->question(), c.question);
    }
}

// Cut short: an enquiry is refused at every length; a menu or list is
// refused until its bottom text is whole, and then keeps the choices that
// are whole within the bytes.
TEST(MMIMessage, TruncatedObjects)
{
    const struct {
        std::string bytes;
        size_t textsEnd;                // end of the bottom text; 0 for an enquiry
        std::vector<size_t> choiceEnds;
    } fixtures[] = {
        {kMenu, 25, {32, 39}},
        {kList, 23, {33}},
        {kEnquiry, 0, {}},
        {kEnquiryLongForm, 0, {}},
    };
    for (const auto& f : fixtures) {
        ASSERT_TRUE(parseBytes(f.bytes).ok);
        for (size_t n = 0; n < f.bytes.size(); ++n) {
            SCOPED_TRACE(::testing::Message() << "type " << std::hex << parseBytes(f.bytes).msg->type() << std::dec
                                              << ", " << n << " of " << f.bytes.size() << " bytes");
            const Parsed p = parseBytes(f.bytes, n);
            if (f.textsEnd == 0 || n < f.textsEnd) {
                EXPECT_FALSE(p.ok);
                continue;
            }
            EXPECT_TRUE(p.ok);
            int whole = 0;
            for (size_t end : f.choiceEnds)
                whole += end <= n ? 1 : 0;
            EXPECT_EQ(p.msg->itemCount(), whole);
        }
    }
}

TEST(MMIMessage, RefusesMalformedObjects)
{
    std::string enqShort = kEnquiry;
    enqShort[3] = 0x07;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"enquiry length beyond data", enqShort},
        {"list without texts, 0x82 length beyond data", std::string("\x9F\x88\x0C\x82\xFF\xFF\x00", 7)},
        {"title length beyond data",
         object(MMIMessage::kTagMenu, std::string("\x00\x9F\x88\x03\x08" "abc", 8))},
        {"bottom length beyond data",
         object(MMIMessage::kTagMenu, std::string(1, '\0') + text("T") + text("S") + "\x9F\x88\x03\x81\x05" "abc")},
        {"subtitle is text_more",
         object(MMIMessage::kTagMenu, std::string(1, '\0') + text("T") + object(0x9F8804, "S") + text("B"))},
        {"no bottom text", object(MMIMessage::kTagMenu, std::string(1, '\0') + text("T") + text("S"))},
        {"no choice count", object(MMIMessage::kTagList, "")},
        {"enquiry length 1", object(MMIMessage::kTagEnquiry, "\x01")},
        {"enquiry length 0", object(MMIMessage::kTagEnquiry, "")},
        {"length form 0x80", std::string("\x9F\x88\x07\x80\x01\x04", 6)},
        {"length form 0x83", std::string("\x9F\x88\x07\x83\x00\x00\x02\x01\x04", 9)},
        {"text length form 0x84",
         object(MMIMessage::kTagMenu, std::string("\x00\x9F\x88\x03\x84\x00\x00\x00\x00", 9) + text("S") + text("B"))},
        {"close_mmi", std::string("\x9F\x88\x00\x00", 4)},
        {"menu_more", menu(0x9F880A, 0, {})},
        {"text at top level", text("hello")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseBytes(c.bytes).ok);
    }
    // An unlisted tag is still reported.
    EXPECT_EQ(parseBytes(std::string("\x9F\x88\x00\x00", 4)).msg->type(), 0x9F8800);
}

TEST(MMIMessage, LongTextsAreCutAndReadingGoesOn)
{
    const std::string longTitle(300, 'A');
    Parsed p = parseBytes(object(MMIMessage::kTagMenu, std::string("\x01") + text(longTitle) + text("S") +
                                                           text("B") + text(std::string(255, 'c'))));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.msg->title(), std::string(MMIMessage::kMaxTextLength, 'A'));
    EXPECT_EQ(p.msg->subtitle(), "S");
    EXPECT_EQ(p.msg->bottom(), "B");
    ASSERT_EQ(p.msg->itemCount(), 1);
    EXPECT_EQ(p.msg->item(0), std::string(MMIMessage::kMaxTextLength, 'c'));
}

TEST(MMIMessage, KeepsAtMost254Choices)
{
    for (int present : {253, 254, 255}) {
        SCOPED_TRACE(present);
        std::vector<std::string> texts;
        for (int i = 0; i < present; ++i)
            texts.push_back("item " + std::to_string(i));
        Parsed p = parseBytes(menu(MMIMessage::kTagList, 255, texts));
        ASSERT_TRUE(p.ok);
        const int kept = present < MMIMessage::kMaxItems ? present : MMIMessage::kMaxItems;
        ASSERT_EQ(p.msg->itemCount(), kept);
        EXPECT_EQ(p.msg->item(0), "item 0");
        EXPECT_EQ(p.msg->item(kept - 1), "item " + std::to_string(kept - 1));
        EXPECT_EQ(p.msg->item(kept), "");
    }
}

}  // namespace
