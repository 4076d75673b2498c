#include "TestReceiver.h"

TestReceiver::TestReceiver(const std::vector<Word>& words) { declare(words); }

void TestReceiver::declare(const std::vector<Word>& words)
{
    for (const Word& w : words)
        if (isParameterCode(w.first))
            m_attributes[w.first] = w.second;
    initAttributes();
}

void TestReceiver::addTable(ReceiverParameter p, int size, const std::vector<std::string>& current,
                            const std::string& freeValue)
{
    Table t;
    t.current.resize(static_cast<size_t>(size));
    t.pending.resize(static_cast<size_t>(size));
    for (size_t i = 0; i < current.size() && i < t.current.size(); ++i)
        t.current[i].setM_value(current[i]);
    t.freeValue = freeValue;
    m_tables[p] = t;
}

TestReceiver::Table* TestReceiver::table(ReceiverParameter p, int index)
{
    auto it = m_tables.find(p);
    if (it == m_tables.end() || index < 0 || static_cast<size_t>(index) >= it->second.current.size())
        return nullptr;
    return &it->second;
}

bool TestReceiver::setIndexedParameter(ReceiverParameter p, int index, const std::string& text)
{
    Table* t = table(p, index);
    if (t == nullptr)
        return false;
    t->pending[static_cast<size_t>(index)].setM_value(text);
    m_modified[p] = true;
    return true;
}

ParameterValue* TestReceiver::getIndexedParameter(ReceiverParameter p, int index, ParameterSet set)
{
    Table* t = table(p, index);
    if (t == nullptr)
        return emptyValue();
    ParameterValue& pending = t->pending[static_cast<size_t>(index)];
    if (set == PENDING_PARAMETERS && pending.isSet())
        return &pending;
    return &t->current[static_cast<size_t>(index)];
}

void TestReceiver::clear(bool /*withNetwork*/)
{
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        if ((m_attributes[code] & PARAM_EXISTS) && (m_attributes[code] & PARAM_WRITEABLE) && m_pendingValues[code]) {
            m_pendingValues[code]->setM_value("0");
            m_modified[code] = true;
        }
    }
    clearIndexedParameters();
}

void TestReceiver::cancelIndexedParameters()
{
    ++m_cancelIndexedCalls;
    for (auto& entry : m_tables) {
        Table& t = entry.second;
        for (size_t i = 0; i < t.current.size(); ++i) {
            if (t.current[i].isSet())
                t.pending[i].setM_value(t.current[i].getM_value());
            else
                t.pending[i].setM_isSet(false);
        }
    }
}

void TestReceiver::clearIndexedParameters()
{
    for (auto& entry : m_tables)
        for (ParameterValue& v : entry.second.pending)
            v.setM_value(entry.second.freeValue);
}

std::string TestReceiver::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* /*packet*/, int index)
{
    auto indexed = indexedStatusTexts.find({p, index});
    if (indexed != indexedStatusTexts.end())
        return indexed->second;
    if (index != 0)
        return std::string();
    auto it = statusTexts.find(p);
    return it != statusTexts.end() ? it->second : std::string();
}
