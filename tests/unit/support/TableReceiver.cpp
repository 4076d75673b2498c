#include "TableReceiver.h"

#include "commands/Session.h"

void TableReceiver::addTable(ReceiverParameter p, int rows, int cols, const std::string& initial, bool enumerated)
{
    Table t;
    t.rows = rows;
    t.cols = cols;
    t.initial = initial;
    const int count = cols > 0 ? rows * cols : rows;
    for (int k = 0; k < count; ++k) {
        for (auto* values : {&t.current, &t.pending}) {
            if (enumerated)
                values->emplace_back(new EnumeratedReceiverParameter(p));
            else
                values->emplace_back(new ParameterValue());
        }
        t.current.back()->setM_value(initial);
    }
    m_tables[p] = std::move(t);
}

int TableReceiver::entry(ReceiverParameter p, int i, int j) const
{
    auto it = m_tables.find(p);
    if (it == m_tables.end())
        return -1;
    const Table& t = it->second;
    if (i < 0 || i >= t.rows)
        return -1;
    if (t.cols == 0)
        return j < 0 ? i : -1;
    if (j < 0 || j >= t.cols)
        return -1;
    return i * t.cols + j;
}

ParameterValue* TableReceiver::read(ReceiverParameter p, int index, ParameterSet set)
{
    if (index < 0)
        return emptyValue();
    Table& t = m_tables[p];
    ParameterValue* pendingValue = t.pending[static_cast<size_t>(index)].get();
    if (set == PENDING_PARAMETERS && pendingValue->isSet())
        return pendingValue;
    return t.current[static_cast<size_t>(index)].get();
}

bool TableReceiver::write(ReceiverParameter p, int index, const std::string& text)
{
    if (index < 0)
        return false;
    m_tables[p].pending[static_cast<size_t>(index)]->setM_value(text);
    m_modified[p] = true;
    return true;
}

void TableReceiver::setCurrent(ReceiverParameter p, int i, const std::string& text)
{
    const int k = entry(p, i, -1);
    if (k >= 0)
        m_tables[p].current[static_cast<size_t>(k)]->setM_value(text);
}

void TableReceiver::setCurrent(ReceiverParameter p, int i, int j, const std::string& text)
{
    const int k = entry(p, i, j);
    if (k >= 0)
        m_tables[p].current[static_cast<size_t>(k)]->setM_value(text);
}

std::string TableReceiver::pending(ReceiverParameter p, int i, int j)
{
    return read(p, entry(p, i, j), PENDING_PARAMETERS)->getM_value();
}

std::string TableReceiver::current(ReceiverParameter p, int i, int j)
{
    return read(p, entry(p, i, j), CURRENT_PARAMETERS)->getM_value();
}

bool TableReceiver::tableWritesPending() const
{
    for (const auto& t : m_tables) {
        if (m_modified[t.first])
            return true;
        for (const auto& v : t.second.pending)
            if (v->isSet())
                return true;
    }
    return false;
}

bool TableReceiver::setIndexedParameter(ReceiverParameter p, int index, const std::string& text)
{
    return write(p, entry(p, index, -1), text);
}

ParameterValue* TableReceiver::getIndexedParameter(ReceiverParameter p, int index, ParameterSet set)
{
    return read(p, entry(p, index, -1), set);
}

ParameterValue* TableReceiver::getDblIndexedParameter(ReceiverParameter p, int i, int j, ParameterSet set)
{
    return read(p, entry(p, i, j), set);
}

bool TableReceiver::setDblIndexedParameter(ReceiverParameter p, int i, int j, const std::string& text)
{
    return write(p, entry(p, i, j), text);
}

bool TableReceiver::apply(ReceiverParameter p)
{
    std::set<ReceiverParameter> modifiedTables;
    for (const auto& t : m_tables)
        if (m_modified[t.first])
            modifiedTables.insert(t.first);
    if (!CommandTestReceiver::apply(p))
        return false;
    for (ReceiverParameter table : modifiedTables) {
        Table& t = m_tables[table];
        for (size_t k = 0; k < t.pending.size(); ++k) {
            if (t.pending[k]->isSet())
                t.current[k]->setM_value(t.pending[k]->getM_value());
            t.pending[k]->setM_isSet(false);
        }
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
    for (auto& t : m_tables) {
        for (auto& v : t.second.pending)
            v->setM_isSet(false);
        m_modified[t.first] = false;
    }
}

void TableReceiver::clearIndexedParameters()
{
    for (auto& t : m_tables) {
        for (auto& v : t.second.pending)
            v->setM_value(t.second.initial);
        m_modified[t.first] = true;
    }
}

bool TableReceiver::readProgramNames()
{
    ++programNameReads;
    return true;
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
    rx.setCurrent({{RECEIVER_IP, "127.0.0.9"}});
    for (const auto& s : sizes)
        if (!omit.count(s.first))
            rx.setCurrent({{s.first, std::to_string(s.second)}});
    for (const TableDef& t : tables)
        if (!omit.count(t.p))
            rx.addTable(t.p, t.rows, t.cols, t.initial, t.enumerated);

    session().beginLogin();
    session().setReceiver(std::move(receiver));
    session().loginAccepted("secret");
    return rx;
}

}  // namespace

TableReceiver& installProgramModel(const ProgramModelSizes& s, const std::set<ReceiverParameter>& omit)
{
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
    rx.setCurrent(VPROGRAM_TYPE, slot, std::to_string(type));
    rx.setCurrent(VPROGRAM_NUMBER, slot, std::to_string(number));
    rx.setCurrent(VPROGRAM_DESTINATION_IP, slot, ip);
    rx.setCurrent(VPROGRAM_DESTINATION_PORT, slot, std::to_string(port));
}
