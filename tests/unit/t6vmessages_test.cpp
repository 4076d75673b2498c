// The messages of the T6V family byte by byte: the video program message
// (modes, stream destination, addresses refused) and its read-back, the
// stream information reply matched to the slots, the program-name request
// and the SDT replies with their malformed lengths, and the RF message from
// a T6V's values. Signatures are checked with the reference implementation.
// Every reply lives in a buffer of its exact length, so that a read past it
// is a sanitizer error.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SdtBytes.h"
#include "SignatureReference.h"
#include "ValueTextLookup.h"
#include "core/ByteOrder.h"
#include "core/RfSettings.h"
#include "core/SignedLogin.h"
#include "t6v/T6V.h"
#include "t6v/T6VProgramNames.h"
#include "t6v/T6VStreamInfoMessage.h"
#include "t6v/T6VVideoProgramMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::array<uint8_t, 6> kMac = {0x02, 0x48, 0x17, 0x00, 0x00, 0x30};

Bytes bytesOf(const SignedMessage& m) { return Bytes(m.data(), m.data() + m.size()); }

pstruct keyBlock(const char* password)
{
    pstruct block = {};
    std::memcpy(block.mac, kMac.data(), 6);
    setKeyBlockPassword(&block, password);
    return block;
}

// A T6V whose every pending value and entry is set (by clearing), so that a
// message reads no value that was never read or written.
std::unique_ptr<T6V> clearedT6V()
{
    Bytes packet(136, 0);
    packet[32] = 128;
    std::memcpy(&packet[34], kMac.data(), 6);
    std::unique_ptr<T6V> r(new T6V(packet.data()));
    r->clear(true);
    return r;
}

bool tableFrom(T6V& r, T6VVideoProgramTable& table, bool* complete = nullptr)
{
    ValueReader values(r);
    const bool ok = t6vVideoProgramTableFrom(values, table);
    if (complete != nullptr)
        *complete = values.complete();
    return ok;
}

}  // namespace

// Slots and the stream destination; the mode from the two flags; the
// stream destination only while everything is forwarded.
TEST(T6VVideoProgramMessage, BytesOfEachMode)
{
    const struct {
        const char* forwardAll;
        const char* forwardNulls;
        const char* streamBytes;  // bytes 2-9
    } cases[] = {
        {"1", "1", "0001efaabbcc1388"},
        {"1", "0", "0002efaabbcc1388"},
        {"0", "1", "0000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.forwardAll) + c.forwardNulls);
        std::unique_ptr<T6V> r = clearedT6V();
        r->setParameter(FORWARD_ALL_FLAG, c.forwardAll);
        r->setParameter(FORWARD_NULLS_FLAG, c.forwardNulls);
        r->setParameter(STREAM_DESTINATION_IP, "239.170.187.204");
        r->setParameter(STREAM_DESTINATION_PORT, "5000");
        r->setIndexedParameter(VPROGRAM_NUMBER, 0, "100");
        r->setIndexedParameter(VPROGRAM_DESTINATION_IP, 0, "239.1.2.3");
        r->setIndexedParameter(VPROGRAM_DESTINATION_PORT, 0, "1234");
        r->setIndexedParameter(VPROGRAM_NUMBER, 11, "65535");
        r->setIndexedParameter(VPROGRAM_DESTINATION_IP, 11, "0");
        r->setIndexedParameter(VPROGRAM_DESTINATION_PORT, 11, "40000");

        T6VVideoProgramTable table;
        bool complete = false;
        ASSERT_TRUE(tableFrom(*r, table, &complete));
        EXPECT_TRUE(complete);
        SignedMessage m = t6vVideoProgramMessage(table);
        pstruct block = keyBlock("video");
        m.sign(&block, 0xBEEF);
        const Bytes b = bytesOf(m);
        ASSERT_EQ(b.size(), 128u);
        EXPECT_EQ(hexOf(&b[0], 2), "0002");
        EXPECT_EQ(hexOf(&b[2], 8), c.streamBytes);
        EXPECT_EQ(hexOf(&b[10], 8), "0064ef01020304d2");
        EXPECT_EQ(hexOf(&b[18], 8), "0000000000000000");
        EXPECT_EQ(hexOf(&b[98], 8), "ffff000000009c40");
        EXPECT_EQ(hexOf(&b[106], 2), "efbe");
        EXPECT_TRUE(referenceSignatureValid(kMac, "video", b));
    }
}

// No stream address: the stream destination bytes stay 0. An address that
// is not four numbers 0-255 refuses the whole message; a slot never read nor
// written makes the values incomplete.
TEST(T6VVideoProgramMessage, AddressesAndCompleteness)
{
    std::unique_ptr<T6V> r = clearedT6V();
    r->cancel();  // nothing pending: every slot reads its unset current entry
    r->setParameter(FORWARD_ALL_FLAG, "1");
    r->setParameter(FORWARD_NULLS_FLAG, "0");
    T6VVideoProgramTable table;
    bool complete = true;
    ASSERT_TRUE(tableFrom(*r, table, &complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(table.mode, T6V_STREAM_WITHOUT_NULLS);
    EXPECT_EQ(table.streamPort, 0);

    for (const char* bad : {"239.1.2", "300.1.2.3", "239.1.2.3.4", "10,1,2,3", "x"}) {
        std::unique_ptr<T6V> s = clearedT6V();
        s->setIndexedParameter(VPROGRAM_DESTINATION_IP, 4, bad);
        EXPECT_FALSE(tableFrom(*s, table)) << bad;
        std::unique_ptr<T6V> t = clearedT6V();
        t->setParameter(FORWARD_ALL_FLAG, "1");
        t->setParameter(STREAM_DESTINATION_IP, bad);
        EXPECT_FALSE(tableFrom(*t, table)) << bad;
    }
    // A bad stream address does not matter while the stream is not forwarded.
    std::unique_ptr<T6V> off = clearedT6V();
    off->setParameter(STREAM_DESTINATION_IP, "nonsense");
    EXPECT_TRUE(tableFrom(*off, table));
}

// The read-back: the flags from the mode, the numbers unsigned.
TEST(T6VVideoProgramMessage, ReadBack)
{
    Bytes reply(128, 0);
    reply[1] = 0x01;
    const uint8_t stream[8] = {0, 1, 239, 9, 8, 7, 0xFF, 0xFF};
    std::memcpy(&reply[2], stream, 8);
    const uint8_t slot3[8] = {0x9C, 0x40, 224, 1, 1, 1, 0x13, 0x88};
    std::memcpy(&reply[10 + 8 * 3], slot3, 8);
    T6VVideoProgramTable table;
    ASSERT_TRUE(t6vDecodeVideoProgramReply(reply.data(), 128, table));
    std::unique_ptr<T6V> r = clearedT6V();
    ValueTexts texts = t6vVideoProgramValueTexts(table, *r);
    EXPECT_EQ(entryText(texts, FORWARD_ALL_FLAG, -1), "1");
    EXPECT_EQ(entryText(texts, FORWARD_NULLS_FLAG, -1), "1");
    EXPECT_EQ(entryText(texts, STREAM_DESTINATION_IP, -1), "239.9.8.7");
    EXPECT_EQ(entryText(texts, STREAM_DESTINATION_PORT, -1), "65535");
    EXPECT_EQ(entryText(texts, VPROGRAM_NUMBER, 3), "40000");
    EXPECT_EQ(entryText(texts, VPROGRAM_DESTINATION_IP, 3), "224.1.1.1");
    EXPECT_EQ(entryText(texts, VPROGRAM_DESTINATION_PORT, 3), "5000");
    EXPECT_EQ(entryText(texts, VPROGRAM_DESTINATION_IP, 11), "0.0.0.0");

    const struct {
        uint16_t mode;
        const char* all;
        const char* nulls;
    } modes[] = {{2, "1", "0"}, {0, "0", "0"}, {3, "0", "0"}, {0xFFFF, "0", "0"}};
    for (const auto& m : modes) {
        putU16be(&reply[2], m.mode);
        ASSERT_TRUE(t6vDecodeVideoProgramReply(reply.data(), 128, table));
        texts = t6vVideoProgramValueTexts(table, *r);
        EXPECT_EQ(entryText(texts, FORWARD_ALL_FLAG, -1), m.all) << m.mode;
        EXPECT_EQ(entryText(texts, FORWARD_NULLS_FLAG, -1), m.nulls) << m.mode;
    }

    Bytes shortReply(reply.begin(), reply.begin() + 127);
    EXPECT_FALSE(t6vDecodeVideoProgramReply(shortReply.data(), 127, table));
}

// The read request (and login) is the signed 128-byte read of the layout.
TEST(T6VVideoProgramMessage, ReadRequest)
{
    pstruct block = keyBlock("pw");
    const SignedMessage m = SignedLogin::request(&block, 128);
    const Bytes b = bytesOf(m);
    ASSERT_EQ(b.size(), 128u);
    EXPECT_EQ(hexOf(&b[0], 2), "0001");
    EXPECT_EQ(Bytes(b.begin() + 2, b.begin() + 106), Bytes(104, 0));
    EXPECT_TRUE(referenceSignatureValid(kMac, "pw", b));
}

// Records go to the first slot of their program number (taken unsigned); a
// record no slot has is left out; of two records for one slot the later
// counts once stored.
TEST(T6VStreamInfo, RecordsMatchedToSlots)
{
    Bytes reply(T6V_STREAM_INFO_REPLY_LENGTH, 0);
    auto record = [&reply](int r) { return &reply[static_cast<size_t>(112 * r)]; };
    const uint16_t fields[8] = {40000, 0x0B00, 1, 256, 3, 2, 512, 513};
    for (int k = 0; k < 8; ++k)
        putU16be(record(0) + 2 * k, fields[k]);
    putU16be(record(0) + 16, 514);
    std::memcpy(record(0) + 48, "eng", 3);
    record(0)[51] = 255;
    putU16be(record(0) + 16 + 2 * 15, 529);
    std::memcpy(record(0) + 48 + 4 * 15, "d\0x", 3);
    record(0)[51 + 4 * 15] = 7;
    putU16be(record(1), 7);       // no slot has 7
    putU16be(record(2), 100);
    putU16be(record(2) + 6, 600);
    putU16be(record(3), 100);     // a later record for the same slot
    putU16be(record(3) + 6, 601);
    // Records 4-11: program number 0, which the free slots carry.

    T6VStreamInfo info;
    ASSERT_TRUE(t6vDecodeStreamInfo(reply.data(), static_cast<int>(reply.size()), info));
    const uint16_t slots[12] = {100, 40000, 40000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const ValueTexts texts = t6vStreamInfoValueTexts(info, slots);
    EXPECT_EQ(entryText(texts, CA_SYSTEM_ID, 1), "2816");
    EXPECT_EQ(entryText(texts, CA_PROGRAM_SCRAMBLED_FLAG, 1), "1");
    EXPECT_EQ(entryText(texts, PMT_PID, 1), "256");
    EXPECT_EQ(entryText(texts, PMT_VERSION, 1), "3");
    EXPECT_EQ(entryText(texts, PROGRAM_STREAM_TYPE, 1), "2");
    EXPECT_EQ(entryText(texts, DATA_PID, 1), "512");
    EXPECT_EQ(entryText(texts, PCR_PID, 1), "513");
    EXPECT_EQ(entryText(texts, AUDIO_PID, 1, 0), "514");
    EXPECT_EQ(entryText(texts, AUDIO_PID_LANGUAGE, 1, 0), "eng");
    EXPECT_EQ(entryText(texts, AUDIO_TYPE, 1, 0), "255");
    EXPECT_EQ(entryText(texts, AUDIO_PID, 1, 15), "529");
    EXPECT_EQ(entryText(texts, AUDIO_PID_LANGUAGE, 1, 15), "d");
    EXPECT_EQ(entryText(texts, AUDIO_TYPE, 1, 15), "7");
    EXPECT_EQ(entryText(texts, PMT_PID, 2), "<none>");  // only the first slot of 40000
    EXPECT_EQ(entryText(texts, PMT_PID, 3), "0");       // an empty record
    EXPECT_EQ(entryText(texts, AUDIO_PID_LANGUAGE, 3, 0), "");
    // Two records for slot 0, in order: the store keeps the later.
    std::vector<std::string> slot0;
    for (const ValueText& t : texts)
        if (t.parameter == PMT_PID && t.index == 0)
            slot0.push_back(t.text);
    EXPECT_EQ(slot0, (std::vector<std::string>{"600", "601"}));

    Bytes shortReply(reply.begin(), reply.end() - 1);
    EXPECT_FALSE(t6vDecodeStreamInfo(shortReply.data(), static_cast<int>(shortReply.size()), info));
}

TEST(T6VProgramNames, Request)
{
    SignedMessage m = t6vProgramNamesRequest(258);
    pstruct block = keyBlock("names");
    m.sign(&block, 0x0102);
    const Bytes b = bytesOf(m);
    ASSERT_EQ(b.size(), 26u);
    EXPECT_EQ(hexOf(b.data(), 6), "004201020201");
    EXPECT_TRUE(referenceSignatureValid(kMac, "names", b));
}

namespace {

// A reply of `length` bytes (0: just long enough) carrying one section with
// the given service loop; `L` written over the section length when given.
Bytes sdtReply(uint16_t sections, const Bytes& loop, int length = 0, int L = -1)
{
    const size_t end = 25 + loop.size() + 4;
    Bytes r(length > 0 ? static_cast<size_t>(length) : end, 0);
    putU16be(&r[8], static_cast<uint16_t>(L >= 0 ? L : static_cast<int>(loop.size()) + 15));
    putU16be(&r[12], sections);
    std::copy(loop.begin(), loop.begin() + static_cast<long>(std::min(loop.size(), r.size() - 25)), r.begin() + 25);
    return r;
}

}  // namespace

TEST(T6VProgramNames, SectionReplies)
{
    const Bytes loop = loopOf({{100, true, true, 1, "Prov", "News"}, {7, false, false, 0, "", ""}});
    T6VSdtReply out;
    Bytes r = sdtReply(3, loop);
    ASSERT_EQ(t6vParseSdtReply(r.data(), static_cast<int>(r.size()), out), T6V_SDT_SECTION);
    EXPECT_EQ(out.sections, 3);
    ASSERT_EQ(out.services.size(), 2u);
    EXPECT_EQ(out.services[0].programText(), "Prov - News (CA)");
    EXPECT_EQ(out.services[1].programText(), " - ");
    // The CRC need not have come: the loop is all that is read.
    Bytes withoutCrc(r.begin(), r.end() - 4);
    EXPECT_EQ(t6vParseSdtReply(withoutCrc.data(), static_cast<int>(withoutCrc.size()), out), T6V_SDT_SECTION);

    const struct {
        const char* what;
        Bytes reply;
        T6VSdtResult result;
        size_t services;
    } cases[] = {
        {"no section", sdtReply(0, {}, 30, 0), T6V_SDT_NO_SECTION, 0},
        {"L 1: no room for a service", sdtReply(1, loop, 0, 1), T6V_SDT_SECTION, 0},
        {"L 19: no room for a service", sdtReply(1, loop, 0, 19), T6V_SDT_SECTION, 0},
        {"L 65535", sdtReply(1, loop, 1500, 65535), T6V_SDT_MALFORMED, 0},
        {"loop one byte beyond the reply", sdtReply(1, loop, 25 + static_cast<int>(loop.size()) - 1),
         T6V_SDT_MALFORMED, 0},
        {"L and N cut", Bytes(13, 0), T6V_SDT_MALFORMED, 0},
    };
    for (const auto& c : cases) {
        T6VSdtReply parsed;
        EXPECT_EQ(t6vParseSdtReply(c.reply.data(), static_cast<int>(c.reply.size()), parsed), c.result) << c.what;
        EXPECT_EQ(parsed.services.size(), c.services) << c.what;
    }

    // A descriptor beyond the datagram, and a name of 255 bytes announced
    // in a descriptor that holds fewer: malformed, nothing read past.
    Bytes beyond = loop;
    beyond[6] = 200;
    Bytes r2 = sdtReply(1, beyond);
    EXPECT_EQ(t6vParseSdtReply(r2.data(), static_cast<int>(r2.size()), out), T6V_SDT_MALFORMED);
    Bytes longName = loop;
    longName[13] = 255;
    Bytes r3 = sdtReply(1, longName);
    EXPECT_EQ(t6vParseSdtReply(r3.data(), static_cast<int>(r3.size()), out), T6V_SDT_MALFORMED);
    // 255-byte names that are there are cut to 127 characters.
    Bytes full = loopOf({{1, false, true, 1, std::string(120, 'p'), std::string(130, 'n')}});
    Bytes r4 = sdtReply(1, full);
    ASSERT_EQ(t6vParseSdtReply(r4.data(), static_cast<int>(r4.size()), out), T6V_SDT_SECTION);
    EXPECT_EQ(out.services[0].name, std::string(127, 'n'));
}

// The RF message from a T6V's values: L-band in tenths, the DVB-S2 bit for
// the control 2, the LO negated when the carrier is below it.
TEST(T6VRfMessage, FromTheValues)
{
    const struct {
        const char* lband;
        const char* control;
        const char* lo;
        const char* overLo;
        const char* bytes;
    } cases[] = {
        {"1234.5", "2", "10750", "1", "6b6c3039810029fe"},
        {"1234.4", "1", "5150", "0", "6b6c30380100ebe2"},
        {"1234", "0", "9750", "1", "6b6c303401002616"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lband);
        std::unique_ptr<T6V> r = clearedT6V();
        r->setParameter(SYMBOL_RATE, "27500");
        r->setParameter(LBAND_FREQUENCY, c.lband);
        r->setParameter(DVB_SIGNAL_TYPE_CONTROL, c.control);
        r->setParameter(LNB_POWER, "1");
        r->setParameter(LO_FREQUENCY, c.lo);
        r->setParameter(CARRIER_OVER_LO, c.overLo);
        ValueReader values(*r);
        const Rf30Fields f = rf30FieldsFrom(values, true, 0);
        EXPECT_TRUE(values.complete());
        SignedMessage m = rf30Message(f);
        pstruct block = keyBlock("rf");
        m.sign(&block, 0x0001);
        const Bytes b = bytesOf(m);
        ASSERT_EQ(b.size(), 30u);
        EXPECT_EQ(hexOf(b.data(), 8), c.bytes);
        EXPECT_TRUE(referenceSignatureValid(kMac, "rf", b));
    }
}
