// A receiver for command tests: the family answers (liveness, login, apply,
// reset, password change) are chosen by the test, every apply records the
// pending texts it would send, and status reads answer at once without the
// network.
#ifndef RXMT_TESTS_COMMANDTESTRECEIVER_H
#define RXMT_TESTS_COMMANDTESTRECEIVER_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestReceiver.h"

class CommandTestReceiver : public TestReceiver {
public:
    // Readable, writeable, existing.
    static constexpr uint16_t RW = PARAM_EXISTS | PARAM_READABLE | PARAM_WRITEABLE;
    static constexpr uint16_t RO = PARAM_EXISTS | PARAM_READABLE;

    using TestReceiver::TestReceiver;
    ~CommandTestReceiver() override;

    // Answers.
    bool isConnected = true;
    // Whether a status read (getStatus, also the one of connect on a model
    // with BROADCAST_STATUS_PORT) brings a packet.
    bool statusAnswer = true;
    // When false, connect() fails: the receiver gets one configuration
    // port and an address that cannot be connected to.
    bool socketsOpen = true;
    bool applyAnswer = true;
    // With applyAnswer false: whether the failed apply sent a message that
    // went unanswered (one real exchange with a silent loopback port), or
    // refused to send.
    bool applyUnanswered = false;
    bool resetAnswer = true;
    bool passwordChangeAnswer = true;
    std::string acceptedPassword = "secret";

    // What happened.
    int livenessProbes = 0;
    int statusReads = 0;
    int settingsReads = 0;
    // One entry per apply: parameter -> pending text of every modified one.
    std::vector<std::map<ReceiverParameter, std::string>> applied;
    // Also recorded where the test can still read it after the session
    // deleted the receiver: the applies and the deletion itself.
    std::vector<std::map<ReceiverParameter, std::string>>* appliedOutside = nullptr;
    bool* deletedOutside = nullptr;
    std::vector<std::string> loginTries;
    std::vector<std::string> passwordChanges;

    // Sets current values as a status read would have left them.
    void setCurrent(const std::map<ReceiverParameter, std::string>& values);
    // True when any parameter is still marked modified.
    bool anythingPending() const;

    bool connected(int ms) override;
    bool login(const std::string& password) override;
    bool apply(ReceiverParameter p) override;
    bool reset() override { return resetAnswer; }
    bool readCurrentSettings() override;
    bool getStatus() override;
    bool changePassword(const char* newPassword, const unsigned char* key) override;
    int numConfigPorts() override { return socketsOpen ? 0 : 1; }
    uint16_t configPort(int, ParameterSet) override { return socketsOpen ? 0 : 6517; }

private:
    void sendUnanswered();
};

// Makes a CommandTestReceiver with `words` the session's current receiver,
// logged in; the session owns it.
CommandTestReceiver& installLoggedIn(const std::vector<TestReceiver::Word>& words);
// Ends the session's login (the receiver is deleted).
void endSession();
// Runs `command` and answers what it printed on standard output; its result
// goes to `result`.
std::string capture(const std::function<int()>& command, int& result);

#endif
