/*
 * Implements the command-test receiver's overrides. Each one counts or records what it was asked
 * and returns the answer flag the test chose. apply is the main path: it gathers the pending text
 * of every modified parameter and records it. On success it moves those texts into the current
 * values and clears the modified flags, so a later apply sends only newer changes. installLoggedIn
 * and endSession drive the shared session, and capture collects standard output.
 */
#include "CommandTestReceiver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "commands/Session.h"
#include "core/Exchange.h"
#include "core/UdpSocket.h"

CommandTestReceiver::~CommandTestReceiver()
{
    // Lets a test see that the session deleted the receiver. The pointed-to bool must outlive this
    // object.
    if (deletedOutside != nullptr)
        *deletedOutside = true;
}

void CommandTestReceiver::setCurrent(const std::map<ReceiverParameter, std::string>& values)
{
    // Results are ignored. Every entry is set through the same setter a status read would use.
    for (const auto& v : values)
        (void)setCurrentParameter(v.first, v.second, 0);
}

bool CommandTestReceiver::anythingPending() const
{
    // Scans every code below MAX_RECEIVER_PARAM and stops at the first modified one.
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code)
        if (m_modified[code])
            return true;
    return false;
}

bool CommandTestReceiver::connected(int)
{
    ++livenessProbes;
    return isConnected;
}

bool CommandTestReceiver::login(const std::string& password)
{
    loginTries.push_back(password);
    return password == acceptedPassword;
}

bool CommandTestReceiver::apply(ReceiverParameter)
{
    std::map<ReceiverParameter, std::string> sent;
    // A parameter marked modified but without a pending value object is not sent and not recorded.
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code)
        if (m_modified[code] && m_pendingValues[code])
            sent[static_cast<ReceiverParameter>(code)] = m_pendingValues[code]->getM_value();
    applied.push_back(sent);
    // Copied outside as well, because applied disappears with the receiver once the session
    // deletes it.
    if (appliedOutside != nullptr)
        appliedOutside->push_back(sent);
    // A failed apply leaves the modified flags set, so anythingPending stays true afterwards.
    if (!applyAnswer) {
        if (applyUnanswered)
            sendUnanswered();
        return false;
    }
    // On success each sent text becomes the current value and the flag is cleared.
    for (const auto& s : sent) {
        (void)setCurrentParameter(s.first, s.second, 0);
        m_modified[s.first] = false;
    }
    return true;
}

void CommandTestReceiver::sendUnanswered()
{
    // A port of 127.0.0.23 where nothing listens: the datagram goes out and
    // nothing answers it.
    UdpSocket socket;
    ASSERT_TRUE(socket.open());
    // A failed ASSERT here returns from this void helper early, so no exchange runs.
    ASSERT_TRUE(socket.connect(0x7F000017, 9));
    const uint8_t message[1] = {0};
    const Exchange::Plan plan = {1, 20, Exchange::REFUSED_ENDS_TRY, nullptr};
    // The accept callback always returns true, so a negative result can come only from no answer
    // arriving, not from rejecting one.
    EXPECT_LT(Exchange::run(&socket, message, sizeof message, plan, [](const uint8_t*, int) { return true; },
                            nullptr, 0),
              0);
}

bool CommandTestReceiver::readCurrentSettings()
{
    ++settingsReads;
    return true;
}

bool CommandTestReceiver::getStatus()
{
    ++statusReads;
    return statusAnswer;
}

bool CommandTestReceiver::changePassword(const char* newPassword, const unsigned char*)
{
    // A null password is recorded as an empty string, so the vector still holds one entry per
    // call.
    passwordChanges.push_back(newPassword != nullptr ? newPassword : "");
    return passwordChangeAnswer;
}

CommandTestReceiver& installLoggedIn(const std::vector<TestReceiver::Word>& words)
{
    auto receiver = std::make_unique<CommandTestReceiver>(words);
    // The reference is taken before ownership moves into the session. It stays valid until the
    // session deletes the receiver, for example through endSession.
    CommandTestReceiver& rx = *receiver;
    // Order matters: the login begins, then the receiver is set, then the login is accepted, which
    // leaves the session logged in with this receiver.
    session().beginLogin();
    session().setReceiver(std::move(receiver));
    session().loginAccepted("secret");
    return rx;
}

void endSession()
{
    session().beginLogin();
}

std::string capture(const std::function<int()>& command, int& result)
{
    // Flushing before capturing keeps earlier buffered output out of the result. Flushing
    // afterwards pushes everything the command printed into the captured stream.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    result = command();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
