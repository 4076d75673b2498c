// The receiver list: lookups by MAC and address text, by pointer, and
// ownership.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ReceiverList.h"
#include "t8/T8V.h"

namespace {

// Builds a T8V from a 40-byte datagram that begins 0x80 0x0C, which is the discovery-reply form,
// with the MAC 02-48-17-ab-00 plus lastMacByte written at offsets 20 to 25. It then sets the
// receiver's current RECEIVER_IP text.
std::unique_ptr<T8V> receiver(uint8_t lastMacByte, const std::string& address)
{
    std::vector<uint8_t> b(40, 0);
    b[0] = 0x80;
    b[1] = 0x0C;
    b[3] = 0x11;
    const uint8_t mac[6] = {0x02, 0x48, 0x17, 0xab, 0x00, lastMacByte};
    for (int i = 0; i < 6; ++i) b[20 + i] = mac[i];
    auto r = std::make_unique<T8V>(b.data());
    r->setCurrentParameter(RECEIVER_IP, address);
    return r;
}

}  // namespace

TEST(ReceiverList, FindsByMacAndAddressInListOrder)
{
    std::unique_ptr<T8V> first = receiver(1, "127.0.0.5");
    std::unique_ptr<T8V> second = receiver(1, "127.0.0.6");  // same MAC, second address
    std::unique_ptr<T8V> third = receiver(2, "127.0.0.7");
    ReceiverList list;
    // An empty list counts zero, finds nothing by text and gives -1 for a pointer it does not
    // hold.
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.findReceiver("02-48-17-ab-00-01", ""), nullptr);
    EXPECT_EQ(list.findReceiver(first.get()), -1);
    list.addReceiver(first.get());
    list.addReceiver(second.get());
    list.addReceiver(third.get());

    // Lookups follow list order. A MAC alone returns the first receiver with that MAC. A MAC with
    // an address needs both to match. An address alone matches on address, and both empty match
    // nothing.
    const struct {
        const char* mac;
        const char* address;
        Receiver* expected;
    } cases[] = {
        {"02-48-17-ab-00-01", "127.0.0.6", second.get()},
        {"02-48-17-ab-00-01", "", first.get()},
        {"02-48-17-ab-00-01", "127.0.0.7", nullptr},
        {"02-48-17-AB-00-01", "", nullptr},  // texts compare exactly
        {"", "127.0.0.7", third.get()},
        {"", "127.000.000.007", nullptr},
        {"", "", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.findReceiver(c.mac, c.address), c.expected) << c.mac << " / " << c.address;
}

TEST(ReceiverList, PositionsDuplicatesAndOwnership)
{
    std::unique_ptr<T8V> r = receiver(1, "127.0.0.5");
    {
        // The list stores pointers as given, so adding one twice makes two entries and a pointer
        // lookup returns the first index. Indexes outside 0..count-1 give nullptr.
        ReceiverList list;
        list.addReceiver(r.get());
        list.addReceiver(r.get());
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.findReceiver(r.get()), 0);
        EXPECT_EQ(list.findReceiver(static_cast<Receiver*>(nullptr)), -1);
        EXPECT_EQ(list.getReceiver(1), r.get());
        EXPECT_EQ(list.getReceiver(2), nullptr);
        EXPECT_EQ(list.getReceiver(-1), nullptr);
    }
    // The list is gone; the receiver it held is intact.
    EXPECT_EQ(r->getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString(), "127.0.0.5");
}
