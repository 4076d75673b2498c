/*
 * Holds every table's entries in two flat arrays, one of plain values and one of enumerated
 * values, and finds an entry by parameter code through m_index, which names the position of its
 * table in m_tables. layout gives each table a start offset in its array, and at turns a row and
 * an entry into a slot there; every other method goes through find and at. A TABLE_PENDING table
 * takes twice its entries: the current block first, then the pending block. define and add rebuild
 * the layout, and add copies the surviving entries across, so an earlier layout's slot pointers
 * must not be kept over either call.
 */
#include "core/TableStore.h"

#include <algorithm>

namespace {

// The entries of one block; a negative count was clamped to 0 by layout, so the result is never
// negative.
int entriesOf(const TableSpec& s) { return s.rows * s.entries; }
// A pending table keeps a current and a pending block, and every other kind keeps only the current
// block.
int arraysOf(const TableSpec& s) { return s.kind == TABLE_PENDING ? 2 : 1; }

}  // namespace

TableStore::TableStore() { std::fill(m_index, m_index + MAX_RECEIVER_PARAM, int16_t(-1)); }

TableStore::~TableStore() = default;

// The plain and enumerated tables are numbered apart, each from 0. For example, a plain 1x16
// pending table at first 0 takes slots 0-31, with pending entries at 16-31, and the next plain
// table starts at 32. When two specs share a parameter code, the later one owns m_index.
void TableStore::layout(std::vector<Table> tables)
{
    std::fill(m_index, m_index + MAX_RECEIVER_PARAM, int16_t(-1));
    int plain = 0;
    int enumerated = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        Table& t = tables[i];
        t.spec.rows = std::max(t.spec.rows, 0);
        t.spec.entries = std::max(t.spec.entries, 0);
        // The running offset of whichever array this table lives in.
        int& next = t.spec.enumerated ? enumerated : plain;
        t.first = next;
        next += entriesOf(t.spec) * arraysOf(t.spec);
        if (isParameterCode(t.spec.parameter))
            m_index[t.spec.parameter] = static_cast<int16_t>(i);
    }
    m_tables = std::move(tables);
    // A store without tables of one kind holds a null array, and no slot of that kind is ever
    // handed out.
    m_plain.reset(plain > 0 ? new ParameterValue[static_cast<size_t>(plain)] : nullptr);
    m_enumerated.reset(enumerated > 0 ? new EnumeratedReceiverParameter[static_cast<size_t>(enumerated)] : nullptr);
    for (const Table& t : m_tables) {
        if (!t.spec.enumerated)
            continue;
        const int n = entriesOf(t.spec) * arraysOf(t.spec);
        // Pending entries get the enum type as well, so both blocks render the parameter's value
        // texts.
        for (int k = 0; k < n; ++k)
            m_enumerated[static_cast<size_t>(t.first + k)].setEnumType(t.spec.parameter);
    }
}

void TableStore::define(const TableSpec* specs, int count)
{
    std::vector<Table> tables;
    // A negative count reserves nothing, and the loop below adds no table.
    tables.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        tables.push_back({specs[i], 0});
    layout(std::move(tables));
}

void TableStore::add(const TableSpec& spec)
{
    // Keep the old entries, lay the tables out again, copy them back.
    std::vector<Table> old = m_tables;
    std::unique_ptr<ParameterValue[]> oldPlain = std::move(m_plain);
    std::unique_ptr<EnumeratedReceiverParameter[]> oldEnumerated = std::move(m_enumerated);
    int16_t oldIndex[MAX_RECEIVER_PARAM];
    std::copy(m_index, m_index + MAX_RECEIVER_PARAM, oldIndex);

    std::vector<Table> tables = old;
    // A table replacing another keeps its old position, so that position stays valid in every
    // saved alias index.
    if (isParameterCode(spec.parameter) && m_index[spec.parameter] >= 0)
        tables[static_cast<size_t>(m_index[spec.parameter])] = {spec, 0};
    else
        tables.push_back({spec, 0});
    layout(std::move(tables));

    // Table order is kept by layout, so old[i] and m_tables[i] are the same table. Only the spec
    // that was handed in changed size, so n counts the same entries on both sides.
    for (size_t i = 0; i < old.size() && i < m_tables.size(); ++i) {
        const Table& from = old[i];
        const Table& to = m_tables[i];
        if (from.spec.parameter == spec.parameter)
            continue;  // the table replaced starts afresh
        // Pending tables copy both blocks, current and pending, in one run.
        const int n = entriesOf(from.spec) * arraysOf(from.spec);
        for (int k = 0; k < n; ++k) {
            if (from.spec.enumerated)
                m_enumerated[static_cast<size_t>(to.first + k)] = oldEnumerated[static_cast<size_t>(from.first + k)];
            else
                m_plain[static_cast<size_t>(to.first + k)] = oldPlain[static_cast<size_t>(from.first + k)];
        }
    }
    // Aliases of the old layout stay.
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        // layout set only each table's own parameter, and this restores the other codes that
        // pointed at a position still present.
        if (m_index[p] < 0 && oldIndex[p] >= 0 && static_cast<size_t>(oldIndex[p]) < m_tables.size())
            m_index[p] = oldIndex[p];
    }
}

void TableStore::alias(ReceiverParameter p, ReceiverParameter table)
{
    // The alias takes whatever `table` maps to now, -1 included. A later define drops it, while
    // add keeps it.
    if (isParameterCode(p) && isParameterCode(table))
        m_index[p] = m_index[table];
}

const TableStore::Table* TableStore::find(ReceiverParameter p) const
{
    if (!isParameterCode(p) || m_index[p] < 0)
        return nullptr;
    return &m_tables[static_cast<size_t>(m_index[p])];
}

const TableSpec* TableStore::spec(ReceiverParameter p) const
{
    const Table* t = find(p);
    return t != nullptr ? &t->spec : nullptr;
}

ParameterValue* TableStore::at(const Table& t, bool pending, int row, int entry) const
{
    // Negative and too-large indexes both give null, and so does a table with zero rows or
    // entries.
    if (row < 0 || row >= t.spec.rows || entry < 0 || entry >= t.spec.entries)
        return nullptr;
    // A non-pending table has no pending block, so asking for one gives null rather than a current
    // entry.
    if (pending && t.spec.kind != TABLE_PENDING)
        return nullptr;
    // For example, a table at first 10 with 2 rows of 4 entries, pending row 1 entry 2, gives 10 +
    // 8 + 4 + 2 = 24.
    const int k = t.first + (pending ? entriesOf(t.spec) : 0) + row * t.spec.entries + entry;
    if (t.spec.enumerated)
        return &m_enumerated[static_cast<size_t>(k)];
    return &m_plain[static_cast<size_t>(k)];
}

ParameterValue* TableStore::slot(ReceiverParameter p, ParameterSet set, int row, int entry)
{
    const Table* t = find(p);
    return t != nullptr ? at(*t, set == PENDING_PARAMETERS, row, entry) : nullptr;
}

const ParameterValue* TableStore::slot(ReceiverParameter p, ParameterSet set, int row, int entry) const
{
    const Table* t = find(p);
    return t != nullptr ? at(*t, set == PENDING_PARAMETERS, row, entry) : nullptr;
}

ParameterValue* TableStore::read(ReceiverParameter p, ParameterSet set, int row, int entry)
{
    const Table* t = find(p);
    if (t == nullptr)
        return nullptr;
    // For a table without pending entries, at gives null here, so the read falls through to the
    // current entry.
    if (set == PENDING_PARAMETERS) {
        ParameterValue* pending = at(*t, true, row, entry);
        if (pending != nullptr && pending->isSet())
            return pending;
    }
    return at(*t, false, row, entry);
}

TableStore::WriteResult TableStore::write(ReceiverParameter p, int row, int entry, const std::string& text)
{
    const Table* t = find(p);
    // TABLE_CURRENT_WRITABLE is the only non-pending kind accepted, and it stores into the current
    // entry.
    if (t == nullptr || t->spec.kind == TABLE_CURRENT || t->spec.kind == TABLE_CURRENT_FILLED)
        return WRITE_REFUSED;
    const bool pending = t->spec.kind == TABLE_PENDING;
    ParameterValue* v = at(*t, pending, row, entry);
    if (v == nullptr)
        return WRITE_REFUSED;
    v->setM_value(text);
    return pending ? WROTE_PENDING : WROTE_CURRENT;
}

void TableStore::cancel()
{
    for (const Table& t : m_tables) {
        if (t.spec.kind != TABLE_PENDING)
            continue;
        for (int row = 0; row < t.spec.rows; ++row) {
            for (int entry = 0; entry < t.spec.entries; ++entry) {
                const ParameterValue* current = at(t, false, row, entry);
                ParameterValue* pending = at(t, true, row, entry);
                // The indexes come from the spec's own bounds, so at never gives null in this
                // loop.
                if (current->isSet())
                    pending->setM_value(current->getM_value());
                else
                    pending->setM_isSet(false);
            }
        }
    }
}

void TableStore::clear()
{
    for (const Table& t : m_tables) {
        if (t.spec.kind != TABLE_PENDING || t.spec.clearText == nullptr)
            continue;
        // Only pending entries change; current entries keep what the receiver reported until a
        // commit.
        for (int row = 0; row < t.spec.rows; ++row)
            for (int entry = 0; entry < t.spec.entries; ++entry)
                at(t, true, row, entry)->setM_value(t.spec.clearText);
    }
}

void TableStore::commit(ReceiverParameter p)
{
    const Table* t = find(p);
    if (t == nullptr || t->spec.kind != TABLE_PENDING)
        return;
    for (int row = 0; row < t->spec.rows; ++row) {
        for (int entry = 0; entry < t->spec.entries; ++entry) {
            const ParameterValue* pending = at(*t, true, row, entry);
            // An unset pending entry leaves the current one as it was, so a partly edited table
            // commits only its edited entries.
            if (pending->isSet())
                at(*t, false, row, entry)->setM_value(pending->getM_value());
        }
    }
}

void TableStore::storeRead(ReceiverParameter p, int row, int entry, const std::string& text, bool alsoPending)
{
    const Table* t = find(p);
    if (t == nullptr)
        return;
    ParameterValue* current = at(*t, false, row, entry);
    if (current == nullptr)
        return;
    current->setM_value(text);
    // On a non-pending table at gives null, so alsoPending has no effect there.
    ParameterValue* pending = alsoPending ? at(*t, true, row, entry) : nullptr;
    if (pending != nullptr)
        pending->setM_value(text);
}
