/*
 * Pops one queued key per readKey call, logging each idle limit, and gives KEY_END once the queue
 * is empty.
 */
#include "FakeCliTerminal.h"

void FakeCliTerminal::type(const std::string& keys)
{
    for (char c : keys)
        m_keys.push_back(static_cast<unsigned char>(c));
}

int FakeCliTerminal::readKey(int idleSeconds)
{
    waits.push_back(idleSeconds);
    if (m_keys.empty())
        return KEY_END;
    int key = m_keys.front();
    m_keys.pop_front();
    return key;
}
