// The simulator configurations of the end-to-end tests (SimConfig): JSON
// texts read and written back, values set by dotted path, set-ups merged,
// and malformed texts or impossible paths reported as test failures.
#include "SimConfig.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// One named way of building a configuration and the exact JSON text its json() must give; make is
// called anew for each check, so no case sees another's changes.
struct Case {
    const char* name;
    std::function<SimConfig()> make;
    const char* json;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"read and written back",
         [] { return SimConfig(R"( {"a" : -1.5e3, "b": [true, "x,]}", {"c": null}], "d": {}} )"); },
         R"({"a": -1.5e3, "b": [true, "x,]}", {"c": null}], "d": {}})"},
        {"escaped quote in a string", [] { return SimConfig(R"({"k": "a\"b"})"); }, R"({"k": "a\"b"})"},
        {"objects made on the way", [] { return SimConfig().set("rf.lnb_power", "1"); }, R"({"rf": {"lnb_power": 1}})"},
        {"a value replaced in its place", [] { return SimConfig(R"({"a": 1, "b": 2})").set("a", "[3]"); },
         R"({"a": [3], "b": 2})"},
        {"array items replaced and appended", [] { return SimConfig(R"({"p": [1, 2]})").set("p.1", "5").set("p.2", "6"); },
         R"({"p": [1, 5, 6]})"},
        {"a member of an array item", [] { return SimConfig(R"({"r": [{"x": 1}]})").set("r.0.y", R"("z")"); },
         R"({"r": [{"x": 1, "y": "z"}]})"},
        {"objects merged, arrays replaced",
         [] {
             // Objects merge member by member with the later value winning (b 2 becomes 3), an
             // array is replaced whole ([1, 2] becomes [9]), and new members go at the end.
             return SimConfig(R"({"rf": {"a": 1, "b": 2}, "l": [1, 2]})")
                 .merge(SimConfig(R"({"rf": {"b": 3, "c": 4}, "l": [9], "n": "x"})"));
         },
         R"({"rf": {"a": 1, "b": 3, "c": 4}, "l": [9], "n": "x"})"},
        {"text escaped", [] { return SimConfig().setText("k", "a\"b\\c\n"); }, R"({"k": "a\"b\\c\u000a"})"},
        {"T8 receiver", [] { return t8Receiver("T8V", "02-48-17-00-00-05", "pw"); },
         R"({"model": "T8V", "mac": "02-48-17-00-00-05", "password": "pw", "command_port": 9100})"},
    };
    return all;
}

}  // namespace

// Each text is compared exactly; the trace names the case that differs.
TEST(SimConfig, BuildsTheJsonText)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make().json(), c.json);
    }
}

// text() gives the unescaped content of string values only; a number, an object, a missing member
// or a path through a string all give "".
TEST(SimConfig, TextOfAString)
{
    const SimConfig config = SimConfig(R"({"p": "a\"b", "n": 5, "o": {"q": "x"}})");
    EXPECT_EQ(config.text("p"), "a\"b");
    EXPECT_EQ(config.text("o.q"), "x");
    EXPECT_EQ(config.text("n"), "");
    EXPECT_EQ(config.text("o"), "");
    EXPECT_EQ(config.text("missing"), "");
    EXPECT_EQ(config.text("o.q.r"), "");
}

// EXPECT_NONFATAL_FAILURE requires the statement to report exactly one non-fatal test failure
// containing the message, so bad input is reported through the test, not thrown.
TEST(SimConfig, MalformedTextsAndImpossiblePathsFailTheTest)
{
    for (const char* text : {"", "{", R"({"a": })", R"({"a" 1})", R"({"a": 1,})", "[1, 2", R"({"a": 1} x)",
                             R"({"a": "open})", R"({a: 1})", R"({"a": yes})", R"({"a": .5})"}) {
        SCOPED_TRACE(text);
        EXPECT_NONFATAL_FAILURE(SimConfig{text}, "malformed simulator configuration");
    }
    // "a" holds a number, so "a.b" has nowhere to go; p has one item, so index 2 would skip index
    // 1. Neither failed set may change the text.
    SimConfig config(R"({"a": 1, "p": [1]})");
    EXPECT_NONFATAL_FAILURE(config.set("a.b", "2"), "no place for a.b");
    EXPECT_NONFATAL_FAILURE(config.set("p.2", "2"), "no place for p.2");
    EXPECT_EQ(config.json(), R"({"a": 1, "p": [1]})");
}
