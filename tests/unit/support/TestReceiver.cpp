/*
 * Declares parameter attributes from (code, word) pairs, registers one-level tables, and answers
 * status reads from the statusTexts and indexedStatusTexts maps a test fills.
 */
#include "TestReceiver.h"

TestReceiver::TestReceiver(const std::vector<Word>& words) { declare(words); }

void TestReceiver::declare(const std::vector<Word>& words)
{
    // Codes that are not parameter codes are dropped; initAttributes runs once, after every word
    // is stored.
    for (const Word& w : words)
        if (isParameterCode(w.first))
            m_attributes[w.first] = w.second;
    initAttributes();
}

const char* TestReceiver::keep(const std::string& text)
{
    m_texts.push_back(text);
    return m_texts.back().c_str();
}

void TestReceiver::addTable(ReceiverParameter p, int size, const std::vector<std::string>& current,
                            const std::string& freeValue)
{
    m_tables.add({p, 1, size, false, TABLE_PENDING, keep(freeValue)});
    for (size_t i = 0; i < current.size() && i < static_cast<size_t>(size); ++i)
        m_tables.storeRead(p, 0, static_cast<int>(i), current[i], false);
}

void TestReceiver::clear(bool /*withNetwork*/) { clearPendingValues(true, kNoGroup); }

void TestReceiver::cancelIndexedParameters()
{
    ++m_cancelIndexedCalls;
    Receiver::cancelIndexedParameters();
}

std::string TestReceiver::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* /*packet*/, int index)
{
    // An indexed text wins; the plain map serves only index 0, and any other index without an
    // indexed text reads empty.
    auto indexed = indexedStatusTexts.find({p, index});
    if (indexed != indexedStatusTexts.end())
        return indexed->second;
    if (index != 0)
        return std::string();
    auto it = statusTexts.find(p);
    return it != statusTexts.end() ? it->second : std::string();
}
