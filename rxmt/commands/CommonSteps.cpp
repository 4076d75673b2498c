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

bool livenessTest(Receiver& receiver)
{
    if (receiver.connected(kLivenessWaitMs))
        return true;
    KAVIX_ERRORS error = ERR_NONE;
    if (receiver.connect(kLivenessWaitMs, error, false))
        return true;
    std::printf("\nDevice is not responding.\n");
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
