#include "commands/CommonSteps.h"

#include <cstdio>

#include "commands/Session.h"
#include "core/Receiver.h"

namespace {

// The wait of the liveness probe and of the reconnection: 2 ms per try.
constexpr int kLivenessWaitMs = 2;

}  // namespace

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
    if (reconnected != nullptr)
        *reconnected = true;
    KAVIX_ERRORS error = ERR_NONE;
    if (receiver.connect(kLivenessWaitMs, error, false))
        return true;
    printNotResponding();
    return false;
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
    Receiver* receiver = loginTest();
    if (receiver == nullptr || !livenessTest(*receiver))
        return nullptr;
    if (governing != ALL_PARAMETERS && !governingParameterTest(*receiver, governing))
        return nullptr;
    return receiver;
}

Receiver* statusChecks(StatusRead read)
{
    Receiver* rx = loginTest();
    bool reconnected = false;
    if (rx == nullptr || !livenessTest(*rx, &reconnected))
        return nullptr;
    // The status connect fetched when the sockets were opened again stands
    // for the refresh.
    const Receiver::ConnectStatus fetched = reconnected ? rx->connectStatus() : Receiver::CONNECT_STATUS_NONE;
    if (fetched == Receiver::CONNECT_STATUS_MISSING) {
        printNotResponding();
        return nullptr;
    }
    if (read == StatusRead::SETTINGS_AND_STATUS)
        refreshSettings(*rx);
    // A receiver that did not answer its probe is asked once even for the
    // values as last read.
    if (fetched == Receiver::CONNECT_STATUS_NONE && (read != StatusRead::NONE || reconnected)) {
        if (!rx->getStatus()) {
            printNotResponding();
            return nullptr;
        }
        (void)rx->updateStatus();
    }
    return rx;
}

void refreshStatus(Receiver& receiver)
{
    (void)receiver.getStatus();
    (void)receiver.updateStatus();
}

void refreshSettings(Receiver& receiver)
{
    (void)receiver.readCurrentSettings();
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
