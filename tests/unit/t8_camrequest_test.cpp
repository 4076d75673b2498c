// The CAM requests of the T8 family byte by byte, and the bounds of the
// replies they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SignatureReference.h"
#include "T8TestModels.h"
#include "core/ByteOrder.h"
#include "core/MMIMessage.h"
#include "t8/T8CamRequest.h"

namespace {

// Copies every byte of the frame, including the bytes written after signing, so comparisons cover
// the whole message.
std::vector<uint8_t> bytesOf(const SignedMessage& m) { return std::vector<uint8_t>(m.data(), m.data() + m.size()); }

// Every byte after the first `used` of the APDU area is zero.
bool restZero(const std::vector<uint8_t>& f, size_t used)
{
    // The APDU area starts after the command word and length word at bytes 0 to 3 and ends before
    // byte 1028, where signing writes its own bytes; `used` counts APDU bytes only.
    for (size_t k = 4 + used; k < 1028; ++k) {
        if (f[k] != 0)
            return false;
    }
    return true;
}

// A 1028-byte reply, zero except for the command byte at index 1; tests place their data from byte
// 5 and the length word at bytes 2 and 3.
std::vector<uint8_t> camReply(uint8_t command)
{
    std::vector<uint8_t> r(1028, 0);
    r[0] = 0x00;
    r[1] = command;
    return r;
}

}  // namespace

TEST(T8CamRequest, Frames)
{
    // The answers are written into an existing message, so a failed t8CamAnswer would leave the
    // close_mmi bytes in place; ASSERT stops the cases from running on them.
    SignedMessage answer = t8CamCloseMmi();
    ASSERT_TRUE(t8CamAnswer("1234", answer));
    SignedMessage empty = t8CamCloseMmi();
    ASSERT_TRUE(t8CamAnswer("", empty));
    struct Case {
        const char* name;
        SignedMessage message;
        std::string head;  // command word, APDU length and APDU
    };
    // Menu answers keep only the low byte: 258 is 0x102, giving 0x02, and -1 gives 0xff. For
    // "1234" the APDU is the tag 9f8808, the length 5 (the 01 byte plus four characters) and the
    // text, 9 bytes in all, which is also the length word.
    const Case cases[] = {
        {"close_mmi", t8CamCloseMmi(), "00060004" "9f880000"},
        {"enter_menu", t8CamEnterMenu(), "00060004" "9f802200"},
        {"menu_answ 1", t8CamMenuAnswer(1), "00060005" "9f880b0101"},
        {"menu_answ 0 (cancel)", t8CamMenuAnswer(0), "00060005" "9f880b0100"},
        {"menu_answ 258: low 8 bits", t8CamMenuAnswer(258), "00060005" "9f880b0102"},
        {"menu_answ -1: low 8 bits", t8CamMenuAnswer(-1), "00060005" "9f880b01ff"},
        {"answ", answer, "00060009" "9f88080501" "31323334"},
        {"answ empty", empty, "00060005" "9f88080101"},
        {"read MMI", t8CamRequest(T8_CAM_READ_MMI, nullptr, 0), "00050000"},
        {"product info", t8CamRequest(T8_CAM_PRODUCT_INFO, nullptr, 0), "00070000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedMessage m = c.message;
        // A fresh key block for each case. Signing with 0x0102 writes that value at bytes 1028 and
        // 1029, low byte first.
        pstruct block = t8TestKeyBlock("cam");
        m.sign(&block, 0x0102);
        const std::vector<uint8_t> f = bytesOf(m);
        ASSERT_EQ(f.size(), 1050u);
        // The head string holds two hex digits per byte, so only that many leading bytes are
        // compared.
        EXPECT_EQ(hexOf(f.data(), c.head.size() / 2), c.head);
        // For "answ" the head is 13 bytes; less the 4 header bytes that leaves 9 APDU bytes, and
        // the zero check starts after them.
        EXPECT_TRUE(restZero(f, c.head.size() / 2 - 4));
        EXPECT_EQ(f[1028], 0x02);
        EXPECT_EQ(f[1029], 0x01);
        // Checks the signature against an independent reference that uses the test MAC and the
        // same "cam" password.
        EXPECT_TRUE(referenceSignatureValid(kT8TestMac, "cam", f));
    }
}

// The answer's one-byte length (text + 1) must stay below 128.
TEST(T8CamRequest, AnswerLengthLimit)
{
    SignedMessage m = t8CamCloseMmi();
    // 126 characters give a length byte of 127 (text + 1) and an APDU of 131 bytes: 3 tag bytes, 1
    // length byte, the 01 byte and the text.
    ASSERT_TRUE(t8CamAnswer(std::string(126, 'a'), m));
    const std::vector<uint8_t> f = bytesOf(m);
    EXPECT_EQ(getU16be(&f[2]), 131);
    EXPECT_EQ(f[7], 127);
    // The frame's byte 4 + 130 is the APDU's last byte, so the text reaches exactly to the length
    // word's end.
    EXPECT_EQ(f[4 + 130], 'a');
    EXPECT_TRUE(restZero(f, 131));

    SignedMessage before = t8CamCloseMmi();
    SignedMessage kept = before;
    // 127 characters would need a length byte of 128; the call fails and leaves the message byte
    // for byte as it was.
    EXPECT_FALSE(t8CamAnswer(std::string(127, 'a'), kept));
    EXPECT_EQ(bytesOf(kept), bytesOf(before));
    EXPECT_FALSE(t8CamAnswer(std::string(5000, 'a'), kept));
}

// Product texts: zero-terminated one after the other, each cut to 254
// characters and to the reply's end.
TEST(T8CamRequest, ProductInfo)
{
    struct Case {
        const char* name;
        std::string data;  // from byte 5; the rest zero
        bool fill;         // every data byte non-zero: no terminator at all
        std::string manufacturer;
        std::string product;
    };
    const Case cases[] = {
        {"two texts", std::string("Maker\0Module X\0", 15), false, "Maker", "Module X"},
        {"empty manufacturer", std::string("\0Module", 7), false, "", "Module"},
        {"both empty", "", false, "", ""},
        {"long manufacturer", std::string(300, 'M') + std::string("\0P", 2), false, std::string(254, 'M'), "P"},
        {"no terminator", "", true, std::string(254, 'A'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> r = camReply(7);
        if (c.fill)
            std::fill(r.begin() + 5, r.end(), 'A');
        std::copy(c.data.begin(), c.data.end(), r.begin() + 5);
        // Non-empty starting values show that the decoder replaces both outputs even when it
        // decodes an empty text.
        std::string manufacturer = "x";
        std::string product = "y";
        ASSERT_TRUE(t8DecodeCamProductInfo(r.data(), 1028, manufacturer, product));
        EXPECT_EQ(manufacturer, c.manufacturer);
        EXPECT_EQ(product, c.product);
    }
    // The last byte of the reply ends the product name.
    std::vector<uint8_t> r = camReply(7);
    std::fill(r.begin() + 5, r.end(), 'B');
    // The manufacturer text runs from byte 5 to the zero at 1026, cut to 254 characters; the
    // product is the single byte at 1027, ended by the reply's end rather than by a terminator.
    r[1026] = 0;
    std::string manufacturer;
    std::string product;
    ASSERT_TRUE(t8DecodeCamProductInfo(r.data(), 1028, manufacturer, product));
    EXPECT_EQ(product, "B");

    // The decoder refuses a reply one byte short of 1028.
    EXPECT_FALSE(t8DecodeCamProductInfo(r.data(), 1027, manufacturer, product));
    // A reply whose command byte is 5 rather than 7 is refused.
    r[1] = 5;
    EXPECT_FALSE(t8DecodeCamProductInfo(r.data(), 1028, manufacturer, product));
}

// The MMI object's length must lie between 4 and the 1023 data bytes.
TEST(T8CamRequest, MmiObjectBounds)
{
    const struct {
        uint16_t length;
        bool accepted;
    } cases[] = {{0, false}, {3, false}, {4, true}, {1023, true}, {1024, false}, {65535, false}};
    for (const auto& c : cases) {
        std::vector<uint8_t> r = camReply(5);
        putU16be(&r[2], c.length);
        const uint8_t* object = nullptr;
        int length = -1;
        EXPECT_EQ(t8CamMmiObject(r.data(), 1028, &object, &length), c.accepted) << c.length;
        if (c.accepted) {
            EXPECT_EQ(object, r.data() + 5);
            EXPECT_EQ(length, c.length);
        }
    }
    // A reply with command 7 is refused even though its length of 10 is in range.
    std::vector<uint8_t> r = camReply(7);
    putU16be(&r[2], 10);
    const uint8_t* object = nullptr;
    int length = 0;
    EXPECT_FALSE(t8CamMmiObject(r.data(), 1028, &object, &length));
    // With the right command, a 1000-byte reply is still refused.
    r[1] = 5;
    EXPECT_FALSE(t8CamMmiObject(r.data(), 1000, &object, &length));
}

namespace {

std::vector<uint8_t> textObject(const std::string& text)
{
    // A text object uses a single length byte.
    std::vector<uint8_t> b = {0x9F, 0x88, 0x03, static_cast<uint8_t>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// A menu or list object with length field 0x82 (two length bytes).
std::vector<uint8_t> menuObject(uint8_t tagLast, int choices, const std::vector<std::string>& texts)
{
    std::vector<uint8_t> body = {static_cast<uint8_t>(choices)};
    for (const std::string& t : texts) {
        const std::vector<uint8_t> o = textObject(t);
        body.insert(body.end(), o.begin(), o.end());
    }
    // 0x82 announces two length bytes, big-endian, so bodies longer than 255 bytes fit. The
    // 255-option list below needs them.
    std::vector<uint8_t> b = {0x9F, 0x88, tagLast, 0x82, static_cast<uint8_t>(body.size() >> 8),
                              static_cast<uint8_t>(body.size())};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

std::string entryText(const ValueTexts& texts, ReceiverParameter p, int index)
{
    for (const ValueText& t : texts) {
        if (t.parameter == p && t.index == index)
            return t.text;
    }
    return "<none>";
}

}  // namespace

// Menus, lists and enquiries as value texts; at most 254 options.
TEST(T8CamRequest, MmiValueTexts)
{
    {
        // Tag 0x09 gives message type 1. The first three texts are the title, subtitle and bottom
        // text; the remaining three become options 0 to 2.
        const std::vector<uint8_t> b = menuObject(0x09, 3, {"Title", "Sub", "Bottom", "One", "Two", "Three"});
        MMIMessage m(b.data(), static_cast<int>(b.size()));
        ASSERT_TRUE(m.parse());
        const ValueTexts t = t8MmiValueTexts(m);
        EXPECT_EQ(entryText(t, MMI_MESSAGE_TYPE, -1), "1");
        EXPECT_EQ(entryText(t, MMI_NUMBER_OF_OPTIONS, -1), "3");
        EXPECT_EQ(entryText(t, MMI_MENU_TITLE_TEXT, -1), "Title");
        EXPECT_EQ(entryText(t, MMI_MENU_SUBTITLE_TEXT, -1), "Sub");
        EXPECT_EQ(entryText(t, MMI_MENU_BOTTOM_TEXT, -1), "Bottom");
        EXPECT_EQ(entryText(t, MMI_MENU_OPTION, 2), "Three");
        EXPECT_EQ(entryText(t, MMI_MENU_OPTION, 3), "<none>");
        EXPECT_EQ(entryText(t, MMI_ENQUIRY_TEXT, -1), "<none>");
    }
    {
        std::vector<std::string> texts = {"T", "S", "B"};
        for (int k = 0; k < 255; ++k)
            texts.push_back("i" + std::to_string(k));
        // Tag 0x0C gives type 2. The 255 declared choices are capped at 254, so options stop at
        // index 253.
        const std::vector<uint8_t> b = menuObject(0x0C, 255, texts);
        MMIMessage m(b.data(), static_cast<int>(b.size()));
        ASSERT_TRUE(m.parse());
        const ValueTexts t = t8MmiValueTexts(m);
        EXPECT_EQ(entryText(t, MMI_MESSAGE_TYPE, -1), "2");
        EXPECT_EQ(entryText(t, MMI_NUMBER_OF_OPTIONS, -1), "254");
        EXPECT_EQ(entryText(t, MMI_MENU_OPTION, 253), "i253");
        EXPECT_EQ(entryText(t, MMI_MENU_OPTION, 254), "<none>");
    }
    {
        // An enquiry with tag 0x07 and length 6: the blind flag 1, the answer length 4, then the
        // four characters of "PIN?".
        const uint8_t b[] = {0x9F, 0x88, 0x07, 0x06, 0x01, 0x04, 'P', 'I', 'N', '?'};
        MMIMessage m(b, sizeof b);
        ASSERT_TRUE(m.parse());
        const ValueTexts t = t8MmiValueTexts(m);
        EXPECT_EQ(entryText(t, MMI_MESSAGE_TYPE, -1), "3");
        EXPECT_EQ(entryText(t, MMI_ANSWER_BLIND, -1), "1");
        EXPECT_EQ(entryText(t, MMI_ANSWER_LENGTH, -1), "4");
        EXPECT_EQ(entryText(t, MMI_ENQUIRY_TEXT, -1), "PIN?");
        EXPECT_EQ(entryText(t, MMI_NUMBER_OF_OPTIONS, -1), "<none>");
    }
}
