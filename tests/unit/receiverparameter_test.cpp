/*
 * Checks the two-way mapping between parameter codes and their names. Each code below
 * MAX_RECEIVER_PARAM must have one distinct name that maps back to it, both through a receiver
 * model and through parameterName and parameterCode. The codes listed in kNumbered use their
 * decimal text as their name. Codes outside the range print as decimal text, and any text that is
 * not an exact name maps to -1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "TestReceiver.h"
#include "core/ReceiverParameter.h"

namespace {

// These are the codes whose name is their own decimal number; every other code must have a name
// that differs from its number.
const int kNumbered[] = {MIP_REMAP, RESET, DVBS2_DEMODULATOR, DVBS_DEMODULATOR, ORIGINAL_PORT, NEW_PORT,
                         IP_REMAP_GATEWAY};

bool isNumbered(int code)
{
    for (int n : kNumbered)
        if (n == code)
            return true;
    return false;
}

}  // namespace

TEST(ParameterNames, EveryCodeRoundTripsThroughItsText)
{
    TestReceiver model;  // declares nothing: names do not depend on the model
    std::set<std::string> seen;
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const std::string name = model.enumToString(ALL_PARAMETERS, code);
        EXPECT_EQ(name, parameterName(code));
        EXPECT_EQ(model.stringToEnum(ALL_PARAMETERS, name), code) << name;
        // A repeated name would make text-to-code lookup ambiguous, so each name must be new.
        EXPECT_TRUE(seen.insert(name).second) << name;
        if (isNumbered(code))
            EXPECT_EQ(name, std::to_string(code));
        else
            EXPECT_NE(name, std::to_string(code));
    }
}

TEST(ParameterNames, EnumeratorsCarryTheirOwnNames)
{
#define NAMED(p) {p, #p}
    const struct {
        int code;
        const char* name;
    } cases[] = {
        NAMED(ALL_PARAMETERS), NAMED(DEVICE_TYPE), NAMED(SIZE_IP_REMAP_LIST), NAMED(SIZE_VPROGRAM_LIST),
        NAMED(CAM_CODE_DOWNLOAD), NAMED(FACTORY_RESET), NAMED(STATUS_TIMESTAMP), NAMED(MODCOD),
        NAMED(PID_COUNT), NAMED(VPROGRAM_COUNT), NAMED(CA_PROGRAM_STATUS), NAMED(MMI_FLAG),
        NAMED(RECEIVER_IP), NAMED(BROADCAST_STATUS_PORT), NAMED(SYMBOL_RATE), NAMED(POLARITY_SWITCHING_VOLTAGE),
        NAMED(PID), NAMED(PROGRAM_NAME), NAMED(CIPHER_SABER_ITERATIONS), NAMED(SOURCE_SOURCE_REMAP),
        NAMED(NEW_IP), NAMED(IP_REMAP_MASK), NAMED(TRAP_MONITORING_INTERVAL), NAMED(PASSWORD),
        NAMED(FIXED_KEY_SIGN), NAMED(MAX_RECEIVER_PARAM),
    };
#undef NAMED
    for (const auto& c : cases)
        EXPECT_EQ(parameterName(c.code), c.name) << c.code;
    // These values are pinned, so adding or reordering enumerators fails here.
    EXPECT_EQ(MODCOD, 44);
    EXPECT_EQ(SOURCE_SOURCE_REMAP, 206);
    EXPECT_EQ(FIXED_KEY_SIGN, 228);
    EXPECT_EQ(MAX_RECEIVER_PARAM, 229);
}

TEST(ParameterNames, TextsOutsideTheVocabulary)
{
    const struct {
        int code;
        const char* text;
    } names[] = {{230, "230"}, {-1, "-1"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const auto& c : names)
        EXPECT_EQ(parameterName(c.code), c.text);

    // Only exact names map back. MAX_RECEIVER_PARAM has a name but no code, and decimal text
    // counts only when it is the code's own name. Case changes, spaces, a dropped prefix and
    // leading zeros all give -1.
    const struct {
        const char* text;
        int code;
    } codes[] = {
        {"ALL_PARAMETERS", 0},
        {"20", 20},
        {"214", 214},
        {"5", -1},  // code 5 has a name
        {"MAX_RECEIVER_PARAM", -1},
        {"230", -1},
        {"device_type", -1},
        {"DEVICE_TYPE ", -1},
        {" DEVICE_TYPE", -1},
        {"", -1},
        {"SOURCE_SOURCE_REMAP", 206},
        {"SOURCE_REMAP", -1},
        {"020", -1},
    };
    for (const auto& c : codes)
        EXPECT_EQ(parameterCode(c.text), c.code) << "'" << c.text << "'";
}
