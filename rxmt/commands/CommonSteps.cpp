#include "commands/CommonSteps.h"

#include <cstdio>

#include "commands/Session.h"
#include "core/Receiver.h"

namespace {

// The wait of the liveness probe and of the reconnection: 2 ms per try.
constexpr int kLivenessWaitMs = 2;

// What the running command learned of its receiver's link.
struct CommandLink {
    bool reconnected = false;    // a liveness test opened the sockets again
    bool statusMissing = false;  // a status poll, or that reconnection's status fetch, went unanswered
};

CommandLink s_command;

// getStatus, then updateStatus; a status that does not come is noted. False
// when none came.
bool readStatus(Receiver& receiver)
{
    const bool came = receiver.getStatus();
    if (!came)
        s_command.statusMissing = true;
    (void)receiver.updateStatus();
    return came;
}

// Every entry of each table the model has, up to its size, was read.
bool tablesRead(Receiver& receiver, std::initializer_list<ShownTable> tables)
{
    for (const ShownTable& t : tables) {
        if (!receiver.hasParameter(t.table) || !receiver.hasParameter(t.size))
            continue;
        const int entries = receiver.getParameter(t.size, CURRENT_PARAMETERS)->asShort();
        for (int i = 0; i < entries; ++i)
            if (!receiver.getIndexedParameter(t.table, i, CURRENT_PARAMETERS)->isSet())
                return false;
    }
    return true;
}

}  // namespace

void beginCommand()
{
    s_command = CommandLink();
}

Receiver* loginTest()
{
    Receiver* receiver = session().hdev();
    if (!session().loggedIn() || receiver == nullptr) {
        std::printf("\nError: Not logged in to any device.  Use LOGIN command.\n");
        return nullptr;
    }
    return receiver;
}

void printNotResponding()
{
    std::printf("\nDevice is not responding.\n");
}

bool livenessTest(Receiver& receiver, bool* reconnected)
{
    if (reconnected != nullptr)
        *reconnected = false;
    if (receiver.connected(kLivenessWaitMs))
        return true;
    // The sockets this command opened again stay open: opening them once
    // more would only wait again for the same silence.
    if (s_command.reconnected)
        return true;
    if (reconnected != nullptr)
        *reconnected = true;
    KAVIX_ERRORS error = ERR_NONE;
    if (connectReceiver(receiver, kLivenessWaitMs, error)) {
        s_command.reconnected = true;
        return true;
    }
    printNotResponding();
    return false;
}

bool connectReceiver(Receiver& receiver, int ms, KAVIX_ERRORS& error)
{
    if (!receiver.connect(ms, error, false))
        return false;
    if (receiver.connectStatus() == Receiver::CONNECT_STATUS_MISSING)
        s_command.statusMissing = true;
    return true;
}

bool governingParameterTest(Receiver& receiver, ReceiverParameter governing)
{
    if (receiver.hasParameter(governing))
        return true;
    std::printf("\nCommand not available for this receiver model.\n");
    return false;
}

Receiver* commonChecks(ReceiverParameter governing)
{
    beginCommand();
    Receiver* receiver = loginTest();
    if (receiver == nullptr || !livenessTest(*receiver))
        return nullptr;
    if (governing != ALL_PARAMETERS && !governingParameterTest(*receiver, governing))
        return nullptr;
    return receiver;
}

Receiver* statusChecks(StatusRead read, ParameterList settings)
{
    beginCommand();
    Receiver* rx = loginTest();
    bool reconnected = false;
    if (rx == nullptr || !livenessTest(*rx, &reconnected))
        return nullptr;
    // The status connect fetched when the sockets were opened again stands
    // for the refresh: one that did not come ends the command.
    if (s_command.statusMissing) {
        printNotResponding();
        return nullptr;
    }
    const bool fetched = reconnected && rx->connectStatus() == Receiver::CONNECT_STATUS_ACCEPTED;
    const bool settingsJustRead = read == StatusRead::SETTINGS_AND_STATUS;
    if (settingsJustRead)
        refreshSettings(*rx);
    // A receiver that did not answer its probe is asked once even for the
    // values as last read.
    if (!fetched && (read != StatusRead::NONE || reconnected) && !readStatus(*rx)) {
        printNotResponding();
        return nullptr;
    }
    if (!settingsRead(*rx, settings)) {
        if (!settingsJustRead)
            refreshSettings(*rx);
        if (!settingsRead(*rx, settings)) {
            printNotResponding();
            return nullptr;
        }
    }
    return rx;
}

bool settingsRead(Receiver& receiver, ParameterList values)
{
    for (size_t i = 0; i < values.count; ++i) {
        const ReceiverParameter p = values.items[i];
        if (receiver.hasParameter(p) && receiver.parameterWriteable(p) &&
            !receiver.getParameter(p, CURRENT_PARAMETERS)->isSet())
            return false;
    }
    return true;
}

bool tablesShown(Receiver& receiver, std::initializer_list<ShownTable> tables, bool settingsJustRead)
{
    if (tablesRead(receiver, tables))
        return true;
    if (!settingsJustRead) {
        refreshSettings(receiver);
        if (tablesRead(receiver, tables))
            return true;
    }
    printNotResponding();
    return false;
}

void refreshStatus(Receiver& receiver)
{
    if (s_command.statusMissing)
        return;
    (void)readStatus(receiver);
}

void refreshSettings(Receiver& receiver)
{
    (void)receiver.readCurrentSettings();
}

void readOnceMore(Receiver& receiver, bool settings)
{
    if (settings)
        refreshSettings(receiver);
    refreshStatus(receiver);
}

WriteStep::~WriteStep()
{
    if (m_wrote && !m_done)
        m_receiver.cancel();
}

WriteStep& WriteStep::record(bool answer)
{
    m_wrote = true;
    if (!answer)
        m_accepted = false;
    return *this;
}

WriteStep& WriteStep::set(ReceiverParameter p, const std::string& text)
{
    if (!m_accepted)
        return *this;
    return record(m_receiver.setParameter(p, text));
}

WriteStep& WriteStep::setIndexed(ReceiverParameter p, int index, const std::string& text)
{
    if (!m_accepted)
        return *this;
    return record(m_receiver.setIndexedParameter(p, index, text));
}

WriteStep& WriteStep::setDblIndexed(ReceiverParameter p, int index, int entry, const std::string& text)
{
    if (!m_accepted)
        return *this;
    return record(m_receiver.setDblIndexedParameter(p, index, entry, text));
}

WriteStep& WriteStep::setUntested(ReceiverParameter p, const std::string& text)
{
    if (!m_accepted)
        return *this;
    m_wrote = true;
    (void)m_receiver.setParameter(p, text);
    return *this;
}

bool WriteStep::commit()
{
    bool ok = m_accepted && m_receiver.apply(ALL_PARAMETERS);
    m_done = true;
    if (!ok)
        m_receiver.cancel();
    return ok;
}

bool writeStep(Receiver& receiver, ReceiverParameter p, const std::string& text)
{
    WriteStep step(receiver);
    return step.set(p, text).commit();
}
