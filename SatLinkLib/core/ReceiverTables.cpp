// The indexed tables and configuration groups of Receiver: the base table
// operations over m_tables, the group test, commit and read-back store every
// family's apply and read-backs use, and clearing.
#include "core/Receiver.h"

#include "core/ValueReader.h"
#include "core/itoa.h"

// Works only for a table of a single row, reading entry `index` of row 0 from the chosen set. An
// unknown parameter, a table of several rows or a failed read gives emptyValue(), and so does an
// entry that is not set in a TABLE_CURRENT_FILLED table.
ParameterValue* Receiver::getIndexedParameter(ReceiverParameter p, int index, ParameterSet set)
{
    const TableSpec* spec = m_tables.spec(p);
    ParameterValue* v = spec != nullptr && spec->rows == 1 ? m_tables.read(p, set, 0, index) : nullptr;
    if (v == nullptr || (spec->kind == TABLE_CURRENT_FILLED && !v->isSet()))
        return emptyValue();
    return v;
}

// Writes entry `index` of row 0. Only a WROTE_PENDING result marks the parameter modified, which
// is what groupDue later tests. Every result except WRITE_REFUSED counts as success.
bool Receiver::setIndexedParameter(ReceiverParameter p, int index, const std::string& text)
{
    const TableSpec* spec = m_tables.spec(p);
    if (spec == nullptr || spec->rows != 1)
        return false;
    const TableStore::WriteResult result = m_tables.write(p, 0, index, text);
    if (result == TableStore::WROTE_PENDING)
        m_modified[p] = true;
    return result != TableStore::WRITE_REFUSED;
}

// The two-dimensional counterpart reads row `i`, entry `j`, and only for tables of more than one
// row. Any miss gives the empty value, with no filled-entry check.
ParameterValue* Receiver::getDblIndexedParameter(ReceiverParameter p, int i, int j, ParameterSet set)
{
    const TableSpec* spec = m_tables.spec(p);
    ParameterValue* v = spec != nullptr && spec->rows > 1 ? m_tables.read(p, set, i, j) : nullptr;
    return v != nullptr ? v : emptyValue();
}

// The modified mark and the return value follow the same rules as setIndexedParameter; a table of
// one row is refused.
bool Receiver::setDblIndexedParameter(ReceiverParameter p, int i, int j, const std::string& text)
{
    const TableSpec* spec = m_tables.spec(p);
    if (spec == nullptr || spec->rows <= 1)
        return false;
    const TableStore::WriteResult result = m_tables.write(p, i, j, text);
    if (result == TableStore::WROTE_PENDING)
        m_modified[p] = true;
    return result != TableStore::WRITE_REFUSED;
}

void Receiver::createIndexedParameters() {}

void Receiver::cancelIndexedParameters() { m_tables.cancel(); }

void Receiver::clearIndexedParameters() { m_tables.clear(); }

// Members that are not parameter codes are skipped, so a group with no modified code, or with no
// members at all, is not due.
bool Receiver::groupDue(const ConfigGroup& group) const
{
    for (int k = 0; k < group.memberCount; ++k) {
        if (isParameterCode(group.members[k]) && m_modified[group.members[k]])
            return true;
    }
    return false;
}

// Tables are committed before the single members. Each member's pending value, if set, becomes
// current; an enumerated one is stored as the decimal text of its short value. The modified flag
// is cleared even when the pending value is unset.
void Receiver::commitGroup(const ConfigGroup& group)
{
    for (int k = 0; k < group.tableCount; ++k)
        m_tables.commit(group.tables[k]);
    for (int k = 0; k < group.memberCount; ++k) {
        const ReceiverParameter p = group.members[k];
        if (!isParameterCode(p))
            continue;
        const ParameterValue* value = getParameter(p, PENDING_PARAMETERS);
        if (value->isSet())
            setCurrentParameter(p, parameterIsEnumerated(p) ? decimalText(value->asShort()) : value->asString());
        m_modified[p] = false;
    }
}

// groupDue is taken once, before any text is stored. A pending value is refreshed from the
// read-back only when neither the group nor that parameter is modified, so unsent edits survive.
// Index mapping: index 3 with subIndex -1 goes to row 0, entry 3; index 2 with subIndex 5 goes to
// row 2, entry 5.
void Receiver::storeReadBack(const ValueTexts& texts, const ConfigGroup& group)
{
    const bool groupModified = groupDue(group);
    for (const ValueText& t : texts) {
        const ReceiverParameter p = t.parameter;
        if (!isParameterCode(p))
            continue;
        const bool refreshPending = !groupModified && !m_modified[p];
        if (t.index < 0) {
            setCurrentParameter(p, t.text);
            if (refreshPending && parameterWriteable(p) && m_pendingValues[p])
                m_pendingValues[p]->setM_value(t.text);
            continue;
        }
        const int row = t.subIndex < 0 ? 0 : t.index;
        const int entry = t.subIndex < 0 ? t.index : t.subIndex;
        m_tables.storeRead(p, row, entry, t.text, refreshPending);
    }
}

// When the first take is incomplete, `read` is called once and a fresh ValueReader tries again.
// The result is false when the read fails or the second take is still incomplete.
bool Receiver::valuesComplete(const std::function<void(ValueReader&)>& take, const std::function<bool()>& read)
{
    ValueReader values(*this);
    take(values);
    if (values.complete())
        return true;
    if (!read())
        return false;
    ValueReader again(*this);
    take(again);
    return again.complete();
}

// Sets every existing, writeable parameter that has a pending value to "0" and marks it modified.
// When `withNetwork` is false, members of `network` are spared. All indexed tables are cleared
// afterwards.
void Receiver::clearPendingValues(bool withNetwork, const ConfigGroup& network)
{
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const uint16_t word = m_attributes[code];
        if (!(word & PARAM_EXISTS) || !(word & PARAM_WRITEABLE) || !m_pendingValues[code])
            continue;
        bool spared = false;
        for (int k = 0; !withNetwork && k < network.memberCount; ++k)
            spared = spared || network.members[k] == code;
        if (spared)
            continue;
        m_pendingValues[code]->setM_value("0");
        m_modified[code] = true;
    }
    clearIndexedParameters();
}
