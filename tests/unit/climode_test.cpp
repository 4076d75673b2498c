#include "CliMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ModeCase {
    std::vector<std::string> args;  // after the program name
    bool shell;
};

std::string describe(const std::vector<std::string>& args)
{
    std::string text = "rxmt";
    for (const std::string& a : args)
        text += " [" + a + "]";
    return text;
}

TEST(CliModeTest, ChoosesShellOrSwitchModeFromTheWords)
{
    const std::vector<ModeCase> cases = {
        {{}, true},
        {{"192.168.0.10"}, true},
        {{"-1.+2.300.4abc"}, true},         // signs, large parts and trailing text pass the scan
        {{"1. 2.3.4"}, true},               // each number may be preceded by white space
        {{"99999999999.1.1.1"}, true},      // a huge part is still a number
        {{"1.2.3"}, false},
        {{"1 .2.3.4"}, false},              // the dot must follow the number directly
        {{"a.b.c.d"}, false},
        {{"host"}, false},
        {{"-ip", "10.0.0.1", "-pw", "secret"}, true},
        {{"-timeout", "3000", "-pw", "x", "-ip", "10.0.0.1"}, true},
        {{"-IP", "10.0.0.1", "-Pw", "x", "-TIMEOUT", "5"}, true},  // any case
        {{"-ipaddr", "10.0.0.1"}, true},    // a longer word that begins with -ip counts
        {{"-ip", "10.0.0.1"}, true},
        {{"-timeou", "5"}, false},          // -timeout needs all eight characters
        {{"-ip", "10.0.0.1", "-pw", "x", "-shsat"}, false},
        {{"-ip", "-pw"}, false},            // each switch counts two words
        {{"-ip"}, false},
        {{"-list"}, false},
        {{"-LISTING"}, false},
        {{"-help"}, false},
        {{"-shsat"}, false},
        {{"10.0.0.1", "-pw"}, true},        // words are counted, not pairs
    };
    for (const ModeCase& c : cases) {
        std::vector<char*> argv;
        std::string program = "rxmt";
        argv.push_back(&program[0]);
        std::vector<std::string> words = c.args;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        EXPECT_EQ(cliMode(static_cast<int>(argv.size()) - 1, argv.data()), c.shell) << describe(c.args);
    }
}

}  // namespace
