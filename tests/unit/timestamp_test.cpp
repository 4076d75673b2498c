/*
 * Checks that formatTimestamp renders seconds and microseconds since the epoch as a UTC date and
 * time with an unpadded hour and three millisecond digits, and that timestamp() yields the same
 * form.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/timestamp.h"

TEST(Timestamp, FormatsUtcWithMilliseconds)
{
    struct Case {
        time_t seconds;
        long microseconds;
        const char* text;
    };
    // The 2000/02/29 case checks the leap day of a century year.
    const Case cases[] = {
        {1704438189, 42999, "2024/01/05 7:03:09.042"},   // one-digit hour, milliseconds truncated
        {1704495599, 999999, "2024/01/05 22:59:59.999"},
        {0, 0, "1970/01/01 0:00:00.000"},
        {951782400, 1000, "2000/02/29 0:00:00.001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTimestamp(c.seconds, c.microseconds), c.text) << c.seconds;
}

TEST(Timestamp, NowHasTheSameForm)
{
    const std::string now = timestamp();
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}/\d\d/\d\d (1?\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3})"))) << now;
}
