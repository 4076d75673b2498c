// The CAM operations of the T8 family against a simulated T8CA receiver:
// the APDUs sent on the wire, and, through a test-only model that declares
// MMI_FLAG (no product model does), the product texts and a menu read from
// the receiver. Runs inside a private network namespace.
#include "Harness.h"
#include "SimConfig.h"
#include "T8ConfigRig.h"

#include "t8/T8CA.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.51";

// A T8CA that declares MMI_FLAG and the CAM menu values.
class MmiT8CA : public T8CA {
public:
    explicit MmiT8CA(const unsigned char* reply) : T8CA(reply)
    {
        declare(MMI_FLAG, 0x1083);
        for (ReceiverParameter p : {MMI_MESSAGE_TYPE, MMI_NUMBER_OF_OPTIONS, MMI_ANSWER_BLIND, MMI_ANSWER_LENGTH})
            declare(p, 0x2013);
        for (ReceiverParameter p : {MMI_MENU_TITLE_TEXT, MMI_MENU_SUBTITLE_TEXT, MMI_MENU_BOTTOM_TEXT, MMI_ENQUIRY_TEXT})
            declare(p, 0x200B);
    }
    static Receiver* make(const unsigned char* reply) { return new MmiT8CA(reply); }

private:
    void declare(ReceiverParameter p, uint16_t word)
    {
        m_attributes[p] = word;
        m_currentValues[p] = std::make_unique<ParameterValue>();
    }
};

SimConfig configWith(const std::string& camReplyHex)
{
    return t8Receiver("T8CA", "02-48-17-c1-00-51", "cam").setText("cam_reply_hex", camReplyHex);
}

std::string hexOfText(const std::string& text)
{
    return toHex(Bytes(text.begin(), text.end()));
}

// A text object of EN 50221 as hex.
std::string textObject(const std::string& text)
{
    char length[3];
    std::snprintf(length, sizeof length, "%02x", static_cast<unsigned>(text.size()));
    return std::string("9f8803") + length + hexOfText(text);
}

class T8ConfigCam : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    // Bytes 2 onwards (APDU length and APDU) of the CAM APDU requests, as hex.
    std::vector<std::string> apdus()
    {
        std::vector<std::string> out;
        for (const Bytes& b : rig.requests(0x00, 0x06)) {
            EXPECT_EQ(b.size(), 1050u);
            const size_t n = b.size() >= 4 ? ((b[2] << 8) | b[3]) : 0;
            out.push_back(toHex(Bytes(b.begin() + 2, b.begin() + 4 + static_cast<long>(n))));
        }
        return out;
    }

    T8ConfigRig rig{kAddress};
};

}  // namespace

// The answers and requests on a product model: each APDU as sent, only the
// low 8 bits of a choice, an answer too long for its length byte refused
// without sending; the reads need MMI_FLAG (product info still closes the
// dialogue first).
TEST_F(T8ConfigCam, RequestsOfAProductModel)
{
    ASSERT_TRUE(rig.start(configWith(""))) << rig.why();
    Receiver& rx = rig.rx();
    EXPECT_TRUE(rx.closeMMI());
    EXPECT_TRUE(rx.getMMIMenu());
    EXPECT_TRUE(rx.sendMMIMenuOption(258));
    EXPECT_TRUE(rx.sendMMIListOption(1));
    EXPECT_TRUE(rx.sendMMICancel());
    EXPECT_TRUE(rx.sendMMIAnswer("1234"));
    EXPECT_TRUE(rx.sendMMIAnswer(""));
    EXPECT_FALSE(rx.sendMMIAnswer(std::string(127, '9')));
    EXPECT_FALSE(rx.getCAMProductInfo());
    EXPECT_FALSE(rx.getMMIMessage());
    EXPECT_EQ(apdus(), (std::vector<std::string>{
                           "00049f880000",          // close_mmi
                           "00049f880000",          // getMMIMenu: close_mmi,
                           "00049f802200",          //   then enter_menu
                           "00059f880b0102",        // menu_answ 258 -> 2
                           "00059f880b0101",        // menu_answ 1
                           "00059f880b0100",        // cancel: menu_answ 0
                           "00099f8808050131323334",  // answ "1234"
                           "00059f88080101",        // answ, empty text
                           "00049f880000",          // getCAMProductInfo's close_mmi
                       }));
    EXPECT_TRUE(rig.requests(0x00, 0x05).empty());
    EXPECT_TRUE(rig.requests(0x00, 0x07).empty());
}

// The product texts, read after the dialogue was closed.
TEST_F(T8ConfigCam, ProductInfo)
{
    ASSERT_TRUE(rig.startWith(configWith("000000" + hexOfText(std::string("Maker\0Module X\0", 15))), {},
                              MmiT8CA::make))
        << rig.why();
    EXPECT_TRUE(rig.rx().getCAMProductInfo());
    std::vector<int> numbers = rig.commandNumbers();
    numbers.erase(numbers.begin());  // the login's status poll
    EXPECT_EQ(numbers, (std::vector<int>{0x106, 0x107}));
    EXPECT_EQ(rig.current(CAM_MANUFACTURER), "Maker");
    EXPECT_EQ(rig.current(CAM_PRODUCT_NAME), "Module X");
}

// A menu of three choices becomes the menu values and options 0 to 2.
TEST_F(T8ConfigCam, MenuMessage)
{
    std::string body = "03" + textObject("Main") + textObject("Sub") + textObject("Bottom") + textObject("One") +
                       textObject("Two") + textObject("Three");
    char length[3];
    std::snprintf(length, sizeof length, "%02x", static_cast<unsigned>(body.size() / 2));
    const std::string object = std::string("9f8809") + length + body;
    char total[5];
    std::snprintf(total, sizeof total, "%04x", static_cast<unsigned>(object.size() / 2));
    ASSERT_TRUE(rig.startWith(configWith(std::string(total) + "00" + object), {}, MmiT8CA::make)) << rig.why();
    ASSERT_TRUE(rig.rx().getMMIMessage());
    EXPECT_EQ(rig.requests(0x00, 0x05, "ok").size(), 1u);
    EXPECT_EQ(rig.current(MMI_MESSAGE_TYPE), "1");
    EXPECT_EQ(rig.current(MMI_NUMBER_OF_OPTIONS), "3");
    EXPECT_EQ(rig.current(MMI_MENU_TITLE_TEXT), "Main");
    EXPECT_EQ(rig.current(MMI_MENU_SUBTITLE_TEXT), "Sub");
    EXPECT_EQ(rig.current(MMI_MENU_BOTTOM_TEXT), "Bottom");
    EXPECT_EQ(rig.entry(MMI_MENU_OPTION, 0), "One");
    EXPECT_EQ(rig.entry(MMI_MENU_OPTION, 2), "Three");
    EXPECT_EQ(rig.entry(MMI_MENU_OPTION, 3), "");
}

// An MMI length beyond the reply's data, or below 4, is refused and changes
// nothing.
TEST_F(T8ConfigCam, MmiLengthBeyondTheReply)
{
    ASSERT_TRUE(rig.startWith(configWith("0400" "00" "9f8807060104" + hexOfText("PIN?")), {}, MmiT8CA::make))
        << rig.why();
    EXPECT_FALSE(rig.rx().getMMIMessage());
    EXPECT_EQ(rig.requests(0x00, 0x05, "ok").size(), 1u);
    EXPECT_EQ(rig.current(MMI_MESSAGE_TYPE), "");
    EXPECT_EQ(rig.current(MMI_ENQUIRY_TEXT), "");
}
