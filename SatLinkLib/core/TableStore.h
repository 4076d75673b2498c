// The indexed tables of a receiver (PID lists, destinations, programs, remap
// rules, ...), held as value objects described by a table of TableSpecs: one
// store serves every family and the test doubles. Each table has `rows` rows
// of `entries` entries (one row for a one-level table) and, for a table the
// user can change, a pending entry beside every current one.
//
// Rules every family shares:
//   - a new entry is unset; an entry becomes set when a text is stored;
//   - a read of the pending set gives the pending entry while it is set,
//     else the current entry;
//   - a write of a TABLE_PENDING table goes to the pending entry (the caller
//     marks the table's parameter modified: tables are modified as a whole);
//   - an index outside a table, and a parameter without a table, read null
//     and refuse writes.
// Entries live in two arrays (plain and enumerated values) sized once from
// the description.
#ifndef SATLINK_CORE_TABLESTORE_H
#define SATLINK_CORE_TABLESTORE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/EnumeratedReceiverParameter.h"
#include "core/ParameterValue.h"
#include "core/ReceiverParameter.h"

enum TableKind {
    // A current and a pending entry each; writes go to the pending entry.
    TABLE_PENDING,
    // Current entries only, filled by the receiver (read-backs, status);
    // writes are refused.
    TABLE_CURRENT,
    // Current entries only; a write stores into the current entry and marks
    // nothing (states handed in by the status decoding, names a reader found).
    TABLE_CURRENT_WRITABLE,
    // As TABLE_CURRENT, but the receiver hands an entry out only once a value
    // was stored in it (Receiver::getIndexedParameter gives the empty value
    // for an entry never filled): the program guide, whose unfilled entries
    // are no services.
    TABLE_CURRENT_FILLED,
};

struct TableSpec {
    ReceiverParameter parameter;
    int rows;               // 1 for a one-level table
    int entries;            // per row
    bool enumerated;        // entries render as the parameter's value texts
    TableKind kind;
    const char* clearText;  // a pending entry's text after clear(); nullptr: left as it is
};

class TableStore {
public:
    enum WriteResult { WRITE_REFUSED, WROTE_PENDING, WROTE_CURRENT };

    TableStore();
    ~TableStore();
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;

    // Replaces every table by the `count` tables of `specs`, with unset
    // entries.
    void define(const TableSpec* specs, int count);
    // One more table, keeping the entries of those already there.
    void add(const TableSpec& spec);
    // Makes `p` a second name of the table of `table` (defined before).
    void alias(ReceiverParameter p, ReceiverParameter table);

    // The description of the table of `p`, or null.
    const TableSpec* spec(ReceiverParameter p) const;
    int count() const { return static_cast<int>(m_tables.size()); }
    const TableSpec& specAt(int i) const { return m_tables[static_cast<size_t>(i)].spec; }

    // The value object of an entry as it is: the current entry for
    // CURRENT_PARAMETERS, the pending one for PENDING_PARAMETERS (null when
    // the table keeps none); null outside the table.
    ParameterValue* slot(ReceiverParameter p, ParameterSet set, int row, int entry);
    const ParameterValue* slot(ReceiverParameter p, ParameterSet set, int row, int entry) const;
    // What a read gives: for PENDING_PARAMETERS the pending entry while it is
    // set, else the current entry; null outside the table.
    ParameterValue* read(ReceiverParameter p, ParameterSet set, int row, int entry);
    // Stores `text` as the table's kind says; the caller marks the table
    // modified when WROTE_PENDING comes back.
    WriteResult write(ReceiverParameter p, int row, int entry, const std::string& text);

    // Every pending entry back to its current entry: its text when the
    // current entry is set, else unset.
    void cancel();
    // Every pending entry of a table with a clear text takes that text.
    void clear();
    // Every set pending entry of the table of `p` becomes its current entry's
    // text (an unset pending entry leaves the current one alone).
    void commit(ReceiverParameter p);
    // A value the receiver reported: the current entry takes `text`; the
    // pending entry too when `alsoPending` and the table keeps one.
    void storeRead(ReceiverParameter p, int row, int entry, const std::string& text, bool alsoPending);

private:
    struct Table {
        TableSpec spec;
        int first;  // index of the first current entry in its array; the pending entries follow
    };
    const Table* find(ReceiverParameter p) const;
    ParameterValue* at(const Table& t, bool pending, int row, int entry) const;
    void layout(std::vector<Table> tables);

    std::vector<Table> m_tables;
    int16_t m_index[MAX_RECEIVER_PARAM];  // the table of each parameter code; -1: none
    std::unique_ptr<ParameterValue[]> m_plain;
    std::unique_ptr<EnumeratedReceiverParameter[]> m_enumerated;
};

#endif
