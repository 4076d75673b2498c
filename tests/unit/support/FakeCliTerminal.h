// A scripted terminal for the shell engine: keys come from a queue (end of
// input when it runs dry), output and error text are collected.
#pragma once

#include "shell/CliTerminal.h"

#include <deque>
#include <string>
#include <vector>

class FakeCliTerminal : public CliTerminal
{
public:
    explicit FakeCliTerminal(const std::string& keys = std::string()) { type(keys); }

    // Queues bytes to be read as keys.
    void type(const std::string& keys);
    // Queues the passing of the idle limit.
    void idle() { m_keys.push_back(KEY_IDLE); }

    int readKey(int idleSeconds) override;
    void write(const char* data, size_t len) override { out.append(data, len); }
    void writeError(const char* data, size_t len) override { err.append(data, len); }

    size_t keysLeft() const { return m_keys.size(); }

    std::string out;
    std::string err;
    std::vector<int> waits;  // the idle limit passed to each readKey call

private:
    std::deque<int> m_keys;
};
