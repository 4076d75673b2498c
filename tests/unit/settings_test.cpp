/*
 * Checks how loadSettings reads the transfer key, the transfer addend and the two reset codes from
 * environment variables written as fixed-length hex. It checks that any unset variable falls back
 * to its default, and that a malformed value is refused without changing the settings already in
 * use. Each test sets or clears variables, calls loadSettings with an error string, then reads the
 * accessors and compares their bytes through hexOf. hexOf gives lowercase text for a byte count,
 * so uppercase input is expected back in lowercase. The fixture clears the four variables before
 * every test and reloads afterwards, so no test inherits what another one loaded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "SignatureReference.h"
#include "core/Settings.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    // The settings are process-wide, so reloading with every variable unset returns them to the
    // defaults for whatever runs next. The result is ignored because nothing is set that could be
    // refused.
    void TearDown() override
    {
        clear();
        std::string error;
        loadSettings(error);
    }
    static void clear()
    {
        unsetenv(TRANSFER_KEY_VARIABLE);
        unsetenv(TRANSFER_ADDEND_VARIABLE);
        unsetenv(RESET_CODE_VARIABLE);
        unsetenv(FACTORY_RESET_CODE_VARIABLE);
    }
    // A null value unsets the variable, which lets the case tables below mark a variable as absent
    // rather than empty.
    static void set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

} // namespace

TEST_F(SettingsTest, UnsetVariablesSelectTheDefaults)
{
    set(TRANSFER_KEY_VARIABLE, "ffffffffffffffffffffffffffffffff");
    set(TRANSFER_ADDEND_VARIABLE, "ffffffff");
    // Loading a non-default key and addend first means the second load must actively replace them
    // with the defaults. Without this step, a loader that simply kept earlier values would also
    // pass.
    std::string error;
    ASSERT_TRUE(loadSettings(error));
    clear();
    ASSERT_TRUE(loadSettings(error)) << error;
    EXPECT_EQ(hexOf(password_transfer_key(), 16), hexOf(DEFAULT_TRANSFER_KEY, 16));
    // The password key and the fixed-key transfer key are both expected to come from the one key
    // variable.
    EXPECT_EQ(hexOf(fixed_key_transfer_key(), 16), hexOf(DEFAULT_TRANSFER_KEY, 16));
    EXPECT_EQ(fixed_key_transfer_addend(), DEFAULT_TRANSFER_ADDEND);
}

TEST_F(SettingsTest, ValidValuesAreReadInOrderInEitherCase)
{
    // A null key or addend means the variable is unset. keyHex is the expected lowercase
    // rendering, and addendValue is the number the hex should read as.
    const struct {
        const char* key;
        const char* addend;
        const char* keyHex;
        uint32_t addendValue;
    } cases[] = {
        {"00112233445566778899aabbccddeeff", "01020304", "00112233445566778899aabbccddeeff", 0x01020304u},
        {"0A0B0C0D0E0F10111213141516171819", "DEADBEEF", "0a0b0c0d0e0f10111213141516171819", 0xdeadbeefu},
        {nullptr, "00000000", nullptr, 0},
        {"fedcba9876543210FEDCBA9876543210", nullptr, "fedcba9876543210fedcba9876543210", DEFAULT_TRANSFER_ADDEND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key ? c.key : "(unset)") + " " + (c.addend ? c.addend : "(unset)"));
        clear();
        set(TRANSFER_KEY_VARIABLE, c.key);
        set(TRANSFER_ADDEND_VARIABLE, c.addend);
        std::string error;
        ASSERT_TRUE(loadSettings(error)) << error;
        // A null keyHex means the default key is expected, as in the case where only the addend is
        // set.
        const std::string keyHex = c.keyHex ? c.keyHex : hexOf(DEFAULT_TRANSFER_KEY, 16);
        EXPECT_EQ(hexOf(password_transfer_key(), 16), keyHex);
        EXPECT_EQ(hexOf(fixed_key_transfer_key(), 16), keyHex);
        // The addend reads with its first digit most significant, so "01020304" gives 0x01020304.
        // An explicit "00000000" gives 0 rather than the default.
        EXPECT_EQ(fixed_key_transfer_addend(), c.addendValue);
    }
}

// A malformed value is an error naming the variable, never showing the value,
// and leaves the settings in use unchanged.
TEST_F(SettingsTest, MalformedValuesAreRefused)
{
    const char* goodKey = "00112233445566778899aabbccddeeff";
    const char* goodAddend = "01020304";
    const struct {
        const char* key;
        const char* addend;
        const char* variable;
    } cases[] = {
        {"00112233445566778899aabbccddeef", goodAddend, "RXMT_TRANSFER_KEY"},    // 31 digits
        {"00112233445566778899aabbccddeeff0", goodAddend, "RXMT_TRANSFER_KEY"},  // 33 digits
        {"", goodAddend, "RXMT_TRANSFER_KEY"},
        {"00112233445566778899aabbccddeefg", goodAddend, "RXMT_TRANSFER_KEY"},
        {"0x112233445566778899aabbccddeeff", goodAddend, "RXMT_TRANSFER_KEY"},
        {" 0112233445566778899aabbccddeeff", goodAddend, "RXMT_TRANSFER_KEY"},
        {goodKey, "0102030", "RXMT_TRANSFER_ADDEND"},
        {goodKey, "010203040", "RXMT_TRANSFER_ADDEND"},
        {goodKey, "", "RXMT_TRANSFER_ADDEND"},
        {goodKey, "0102030z", "RXMT_TRANSFER_ADDEND"},
        {goodKey, "-1020304", "RXMT_TRANSFER_ADDEND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("key \"") + c.key + "\" addend \"" + c.addend + "\"");
        clear();
        std::string error;
        // Each round starts from the defaults, so the checks after a refusal compare against
        // settings known to be in use.
        ASSERT_TRUE(loadSettings(error));   // back to the defaults
        set(TRANSFER_KEY_VARIABLE, c.key);
        set(TRANSFER_ADDEND_VARIABLE, c.addend);
        error.clear();
        EXPECT_FALSE(loadSettings(error));
        EXPECT_NE(error.find(c.variable), std::string::npos) << error;
        // Only keys longer than four characters are searched for in the message, because an empty
        // key is found at position 0 of any string.
        if (std::strlen(c.key) > 4) {
            EXPECT_EQ(error.find(c.key), std::string::npos) << error;
        }
        // A refused load must leave the defaults from the start of the round in place.
        EXPECT_EQ(hexOf(password_transfer_key(), 16), hexOf(DEFAULT_TRANSFER_KEY, 16));
        EXPECT_EQ(fixed_key_transfer_addend(), DEFAULT_TRANSFER_ADDEND);
    }
}

// The two command codes: four bytes each, in order, defaults while unset; a
// malformed one refuses every setting.
TEST_F(SettingsTest, ResetCodesAreFourBytesEach)
{
    std::string error;
    ASSERT_TRUE(loadSettings(error));
    EXPECT_EQ(hexOf(reset_command_code(), 4), hexOf(DEFAULT_RESET_CODE, 4));
    EXPECT_EQ(hexOf(factory_reset_command_code(), 4), hexOf(DEFAULT_FACTORY_RESET_CODE, 4));

    set(RESET_CODE_VARIABLE, "A1b2C3d4");
    set(FACTORY_RESET_CODE_VARIABLE, "00000001");
    ASSERT_TRUE(loadSettings(error)) << error;
    EXPECT_EQ(hexOf(reset_command_code(), 4), "a1b2c3d4");
    EXPECT_EQ(hexOf(factory_reset_command_code(), 4), "00000001");

    // Each bad value is tried in both code variables, with a valid addend alongside, to show that
    // one bad code sinks the whole load.
    for (const char* variable : {RESET_CODE_VARIABLE, FACTORY_RESET_CODE_VARIABLE}) {
        for (const char* bad : {"", "a1b2c3d", "a1b2c3d4e", "a1b2c3dz", "0xa1b2c3"}) {
            SCOPED_TRACE(std::string(variable) + "=\"" + bad + "\"");
            // clear changes only the environment. The codes in use stay those from the last
            // successful load, which is why "a1b2c3d4" is still expected below.
            clear();
            set(TRANSFER_ADDEND_VARIABLE, "01020304");
            set(variable, bad);
            error.clear();
            EXPECT_FALSE(loadSettings(error));
            EXPECT_NE(error.find(variable), std::string::npos) << error;
            // Nothing of the refused settings is taken, not even the valid ones.
            EXPECT_EQ(fixed_key_transfer_addend(), DEFAULT_TRANSFER_ADDEND);
            EXPECT_EQ(hexOf(reset_command_code(), 4), "a1b2c3d4");
        }
    }
}
