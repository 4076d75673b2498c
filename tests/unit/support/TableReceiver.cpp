/*
 * Tables live in the inherited store m_tables, addressed as (row, entry); locate maps a caller's
 * (i, j) to that pair, and each reader and writer here goes through it, doing nothing or giving an
 * empty string when it fails. apply commits the pending entries of modified tables and clears
 * their flags, while cancelIndexedParameters only drops them. The install helpers declare the
 * parameter words, set current values and tables, then hand the receiver to the session and log
 * in.
 */
#include "TableReceiver.h"

#include "commands/Session.h"

void TableReceiver::addTable(ReceiverParameter p, int rows, int cols, const std::string& initial, bool enumerated)
{
    // With cols 0 the table is one row of `rows` entries, otherwise `rows` rows of `cols`: (6, 8)
    // gives 6 rows of 8, (6, 0) one row of 6. keep gives the spec a copy held by the receiver, not
    // the caller's string.
    const TableSpec spec = {p, cols > 0 ? rows : 1, cols > 0 ? cols : rows, enumerated, TABLE_PENDING, keep(initial)};
    m_tables.add(spec);
    for (int row = 0; row < spec.rows; ++row)
        for (int entry = 0; entry < spec.entries; ++entry)
            m_tables.storeRead(p, row, entry, initial, false);
}

bool TableReceiver::locate(ReceiverParameter p, int i, int j, int& row, int& entry) const
{
    const TableSpec* spec = m_tables.spec(p);
    if (spec == nullptr)
        return false;
    // A table is two-level only with more than one row, so one declared with rows 1 and cols > 0
    // is addressed with j = -1; j >= 0 on a one-level table, or negative j on a two-level one,
    // fails.
    const bool twoLevel = spec->rows > 1;
    if (twoLevel != (j >= 0))
        return false;
    row = twoLevel ? i : 0;
    entry = twoLevel ? j : i;
    return true;
}

std::string TableReceiver::text(ReceiverParameter p, int i, int j, ParameterSet set)
{
    int row = 0;
    int entry = 0;
    const ParameterValue* v = locate(p, i, j, row, entry) ? m_tables.read(p, set, row, entry) : nullptr;
    return v != nullptr ? v->getM_value() : std::string();
}

void TableReceiver::setCurrent(ReceiverParameter p, int i, const std::string& text)
{
    int row = 0;
    int entry = 0;
    // This overload passes j = -1, so it reaches only one-level tables; an address that does not
    // locate is ignored.
    if (locate(p, i, -1, row, entry))
        m_tables.storeRead(p, row, entry, text, false);
}

void TableReceiver::setCurrent(ReceiverParameter p, int i, int j, const std::string& text)
{
    int row = 0;
    int entry = 0;
    if (locate(p, i, j, row, entry))
        m_tables.storeRead(p, row, entry, text, false);
}

std::string TableReceiver::pending(ReceiverParameter p, int i, int j) { return text(p, i, j, PENDING_PARAMETERS); }

std::string TableReceiver::current(ReceiverParameter p, int i, int j) { return text(p, i, j, CURRENT_PARAMETERS); }

bool TableReceiver::tableWritesPending() const
{
    for (int t = 0; t < m_tables.count(); ++t) {
        const TableSpec& spec = m_tables.specAt(t);
        // The flag is checked before the slots, so a table flagged by clearIndexedParameters
        // counts even with no pending entry set.
        if (m_modified[spec.parameter])
            return true;
        for (int row = 0; row < spec.rows; ++row)
            for (int entry = 0; entry < spec.entries; ++entry)
                if (m_tables.slot(spec.parameter, PENDING_PARAMETERS, row, entry)->isSet())
                    return true;
    }
    return false;
}

void TableReceiver::withdraw(const TableSpec& spec)
{
    for (int row = 0; row < spec.rows; ++row)
        for (int entry = 0; entry < spec.entries; ++entry)
            m_tables.slot(spec.parameter, PENDING_PARAMETERS, row, entry)->setM_isSet(false);
}

bool TableReceiver::apply(ReceiverParameter p)
{
    // Collected before the base apply runs, so the committed tables are those flagged when apply
    // was called. If the base apply fails, nothing is committed and pending entries and flags
    // stay.
    std::set<ReceiverParameter> modifiedTables;
    for (int t = 0; t < m_tables.count(); ++t)
        if (m_modified[m_tables.specAt(t).parameter])
            modifiedTables.insert(m_tables.specAt(t).parameter);
    if (!CommandTestReceiver::apply(p))
        return false;
    for (ReceiverParameter table : modifiedTables) {
        // Commit precedes withdraw, which unsets the pending entries that become current.
        m_tables.commit(table);
        withdraw(*m_tables.spec(table));
        m_modified[table] = false;
    }
    return true;
}

void TableReceiver::cancel()
{
    ++cancels;
    Receiver::cancel();
}

void TableReceiver::cancelIndexedParameters()
{
    // Drops every pending entry and flag without committing and without touching current entries.
    for (int t = 0; t < m_tables.count(); ++t) {
        withdraw(m_tables.specAt(t));
        m_modified[m_tables.specAt(t).parameter] = false;
    }
}

void TableReceiver::clearIndexedParameters()
{
    // Each table the store still lists after clear is flagged modified, so tableWritesPending
    // reports it and the next successful apply commits it.
    m_tables.clear();
    for (int t = 0; t < m_tables.count(); ++t)
        m_modified[m_tables.specAt(t).parameter] = true;
}

bool TableReceiver::readProgramNames()
{
    ++programNameReads;
    return programNamesAnswer;
}

namespace {

constexpr uint16_t kSizeWord = CommandTestReceiver::RO | PARAM_TYPE_SHORT | PARAM_DEFINITION;
constexpr uint16_t kTableWord = CommandTestReceiver::RW | PARAM_INDEXED | PARAM_CONFIG;

struct TableDef {
    ReceiverParameter p;
    int rows;
    int cols;
    const char* initial;
    bool enumerated;
};

TableReceiver& install(const std::vector<std::pair<ReceiverParameter, int>>& sizes,
                       const std::vector<ReceiverParameter>& scalars, const std::vector<TableDef>& tables,
                       const std::set<ReceiverParameter>& omit)
{
    // RECEIVER_IP is declared even when it is in `omit`; an omitted size, scalar or table gets no
    // word, current value or table.
    std::vector<TestReceiver::Word> words = {{RECEIVER_IP, CommandTestReceiver::RO}};
    for (const auto& s : sizes)
        if (!omit.count(s.first))
            words.push_back({s.first, kSizeWord});
    for (ReceiverParameter p : scalars)
        if (!omit.count(p))
            words.push_back({p, CommandTestReceiver::RO});
    for (const TableDef& t : tables)
        if (!omit.count(t.p))
            words.push_back({t.p, static_cast<uint16_t>(kTableWord | (t.enumerated ? PARAM_ENUMERATED : 0))});

    auto receiver = std::make_unique<TableReceiver>(words);
    TableReceiver& rx = *receiver;
    // Sizes are stored as decimal text, 6 slots giving "6"; scalars such as VPROGRAM_COUNT get a
    // word but no current value.
    rx.setCurrent({{RECEIVER_IP, "127.0.0.9"}});
    for (const auto& s : sizes)
        if (!omit.count(s.first))
            rx.setCurrent({{s.first, std::to_string(s.second)}});
    for (const TableDef& t : tables)
        if (!omit.count(t.p))
            rx.addTable(t.p, t.rows, t.cols, t.initial, t.enumerated);

    // The session takes ownership; rx, bound before the move, stays valid only while the session
    // keeps this receiver.
    session().beginLogin();
    session().setReceiver(std::move(receiver));
    session().loginAccepted("secret");
    return rx;
}

}  // namespace

TableReceiver& installProgramModel(const ProgramModelSizes& s, const std::set<ReceiverParameter>& omit)
{
    // With the defaults VPROGRAM_PID is 6 rows of 8 and AUDIO_PID 6 of 2, while guide tables are
    // one level of 4; pidEntries or audioEntries 0 makes those tables one level of `slots`, and
    // slots 1 makes every two-level table addressed as one-level.
    const int n = s.slots;
    return install({{SIZE_VPROGRAM_LIST, n},
                    {SIZE_VPROGRAM_PID_LIST, s.pidEntries},
                    {SIZE_PROGRAM_GUIDE, s.guideEntries},
                    {SIZE_AUDIO_PID_LIST, s.audioEntries}},
                   {VPROGRAM_COUNT},
                   {
                       {VPROGRAM_TYPE, n, 0, "0", true},
                       {VPROGRAM_NUMBER, n, 0, "0", false},
                       {VPROGRAM_DESTINATION_IP, n, 0, "0.0.0.0", false},
                       {VPROGRAM_DESTINATION_PORT, n, 0, "0", false},
                       {VPROGRAM_ALL_AUDIO_FLAG, n, 0, "1", false},
                       {VPROGRAM_TELETEXT_FLAG, n, 0, "0", false},
                       {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, n, 0, "0", false},
                       {VPROGRAM_PMT_FLAG, n, 0, "0", false},
                       {VPROGRAM_SDT_FLAG, n, 0, "0", false},
                       {VPROGRAM_NIT_FLAG, n, 0, "0", false},
                       {VPROGRAM_CAT_FLAG, n, 0, "0", false},
                       {VPROGRAM_TDT_FLAG, n, 0, "0", false},
                       {VPROGRAM_PID, n, s.pidEntries, "8191", false},
                       {DESTINATION_MASK, n, 0, "0", false},
                       {PMT_PID, n, 0, "8191", false},
                       {PCR_PID, n, 0, "8191", false},
                       {VIDEO_PID, n, 0, "8191", false},
                       {DATA_PID, n, 0, "8191", false},
                       {TELETEXT_PID, n, 0, "8191", false},
                       {PROGRAM_STREAM_TYPE, n, 0, "2", false},
                       {TELETEXT_PID_LANGUAGE, n, 0, "", false},
                       {CA_PROGRAM_SCRAMBLED_FLAG, n, 0, "0", true},
                       {AUDIO_PID, n, s.audioEntries, "8191", false},
                       {AUDIO_PID_LANGUAGE, n, s.audioEntries, "", false},
                       {PROGRAM_GUIDE_PROGRAM_NUMBER, s.guideEntries, 0, "0", false},
                       {PROGRAM_GUIDE_PROGRAM_NAME, s.guideEntries, 0, "", false},
                       {PROGRAM_GUIDE_PROGRAM_TYPE, s.guideEntries, 0, "", false},
                   },
                   omit);
}

TableReceiver& installFlatModel(int entries, int destinations, const std::set<ReceiverParameter>& omit)
{
    // All five tables are one-level, and no scalar is declared.
    return install({{SIZE_PID_LIST, entries}, {SIZE_DESTINATION_LIST, destinations}}, {},
                   {
                       {PID, entries, 0, "8191", false},
                       {RAW_FORWARD_FLAG, entries, 0, "0", false},
                       {DESTINATION_MASK, entries, 0, "0", false},
                       {PID_DESTINATION_IP, destinations, 0, "0.0.0.0", false},
                       {PID_DESTINATION_PORT, destinations, 0, "0", false},
                   },
                   omit);
}

void putSlot(TableReceiver& rx, int slot, int type, int number, const std::string& ip, int port)
{
    // Numbers go in as decimal text; a table left out through `omit` is skipped silently, since
    // setCurrent cannot locate it.
    rx.setCurrent(VPROGRAM_TYPE, slot, std::to_string(type));
    rx.setCurrent(VPROGRAM_NUMBER, slot, std::to_string(number));
    rx.setCurrent(VPROGRAM_DESTINATION_IP, slot, ip);
    rx.setCurrent(VPROGRAM_DESTINATION_PORT, slot, std::to_string(port));
}
