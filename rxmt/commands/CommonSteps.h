// The steps every receiver command shares: the common checks (login test,
// liveness test, governing-parameter test), the status refresh and the write
// step that commits new values with one apply.
//
// A command that fails after it wrote anything leaves nothing pending: the
// write step withdraws every pending change (Receiver::cancel) when a write is
// refused, when the apply fails, or when the step ends without a commit, so a
// later, unrelated command never sends it.
#ifndef RXMT_COMMANDS_COMMONSTEPS_H
#define RXMT_COMMANDS_COMMONSTEPS_H

#include <cstddef>
#include <initializer_list>
#include <string>

#include "core/ReceiverParameter.h"

class Receiver;

// A list of parameters: the settings a screen shows, the values a command
// needs. Made from an array.
struct ParameterList {
    const ReceiverParameter* items = nullptr;
    size_t count = 0;

    ParameterList() = default;
    template <size_t N>
    ParameterList(const ReceiverParameter (&list)[N]) : items(list), count(N)
    {
    }
};

// The start of a command: what an earlier command learned of the link
// (below) is forgotten. The common checks and the status checks begin with
// it; a command that makes its own checks calls it first.
//
// Within one command the receiver waits through one unanswered status poll
// at most: once a status poll, or the status fetch of a reconnection, went
// unanswered, the command's later status refreshes send nothing, and a
// liveness test opens the sockets again once per command.
void beginCommand();

// The login test: the current receiver when one is held and logged in; else
// prints "\nError: Not logged in to any device.  Use LOGIN command.\n" and
// answers null.
Receiver* loginTest();

// The liveness test: the receiver answers its family's probe within 2 ms, or
// its sockets can be opened again (once per command: a later failed probe in
// the same command answers true without opening them again); else prints
// "\nDevice is not responding.\n" and answers false. `reconnected`, when
// given, tells whether this test opened the sockets again
// (Receiver::connectStatus then says what status came).
bool livenessTest(Receiver& receiver, bool* reconnected = nullptr);

// Opens the receiver's sockets (Receiver::connect with `ms`, configuration
// sockets too); a status fetch that did not come counts as this command's
// unanswered status poll. True when the sockets are open.
bool connectReceiver(Receiver& receiver, int ms, KAVIX_ERRORS& error);

// Prints the liveness test's message, "\nDevice is not responding.\n": also
// the message of a command that got no answer it needs to show anything.
void printNotResponding();

// The governing-parameter test: the model has `governing`; else prints
// "\nCommand not available for this receiver model.\n" and answers false.
bool governingParameterTest(Receiver& receiver, ReceiverParameter governing);

// The common checks in their order (after beginCommand): login test,
// liveness test and, unless `governing` is ALL_PARAMETERS (no governing
// parameter), the governing-parameter test. The current receiver, or null
// (with the failing test's message printed).
Receiver* commonChecks(ReceiverParameter governing = ALL_PARAMETERS);

// What a command that shows or exports the receiver's status reads first.
enum class StatusRead {
    NONE,                // nothing: the values as last read (device screen, XML status)
    STATUS,              // the status refresh
    SETTINGS_AND_STATUS  // readCurrentSettings, then the status refresh (LAN screen)
};

// The checks of a command that shows or exports the receiver's status (after
// beginCommand): the login and liveness tests, then `read`. A command shows
// only what came: when no status packet was accepted, it prints
// "\nDevice is not responding.\n" and gets null, before it prints or writes
// any value. The status that connect fetched when the liveness test opened
// the sockets again stands for the refresh (a command waits through one
// unanswered status poll at most); a receiver reconnected without such a
// status (no status port) is polled once even when `read` is NONE, since it
// did not answer its probe.
//
// `settings` are the settings the command shows: each the model has and can
// write must hold a value read from the receiver (settingsRead). When one
// never was (a read-back lost at the login), the receiver's settings are read
// once more, unless `read` has just read them; when one still was not, the
// command is answered as for a missing status.
Receiver* statusChecks(StatusRead read, ParameterList settings = ParameterList());

// True when every parameter of `values` that the model has and can write
// holds a value read from the receiver or committed by an apply (one that
// was never read would show or keep a value the receiver does not have).
bool settingsRead(Receiver& receiver, ParameterList values);

// A table a listing shows, with the parameter that gives its size.
struct ShownTable {
    ReceiverParameter table;
    ReceiverParameter size;
};
// A listing shows only tables that came: every entry of each of `tables`
// that the model has, up to its size, must hold a value read from the
// receiver. When one never did, the receiver's settings are read once more
// (unless `settingsJustRead`: the command has just read them); false, with
// "\nDevice is not responding.\n" printed, when one still did not.
bool tablesShown(Receiver& receiver, std::initializer_list<ShownTable> tables, bool settingsJustRead);

// The status refresh: getStatus, then updateStatus; results ignored (a
// receiver that does not answer keeps the values it had). The refresh that
// follows a change. Nothing is polled once this command found the status
// missing.
void refreshStatus(Receiver& receiver);
// Reads the receiver's tables back (readCurrentSettings); result ignored.
void refreshSettings(Receiver& receiver);
// For a command that found a value it needs never read: the receiver's
// settings (when `settings`), then its status, read once more (refreshSettings,
// refreshStatus). The command then looks at its values again.
void readOnceMore(Receiver& receiver, bool settings);

// The write step. Writes are made in the order given and stop at the first
// refused one; commit() then applies everything with apply(ALL_PARAMETERS).
//
//     WriteStep step(rx);
//     step.set(RECEIVER_IP, ip).set(SUBNET_MASK, mask);
//     if (step.commit()) ... else ...
class WriteStep {
public:
    explicit WriteStep(Receiver& receiver) : m_receiver(receiver) {}
    // Withdraws every pending change when something was written and no
    // commit succeeded.
    ~WriteStep();
    WriteStep(const WriteStep&) = delete;
    WriteStep& operator=(const WriteStep&) = delete;

    // Each write is made only while every earlier one answered true.
    WriteStep& set(ReceiverParameter p, const std::string& text);
    WriteStep& setIndexed(ReceiverParameter p, int index, const std::string& text);
    WriteStep& setDblIndexed(ReceiverParameter p, int index, int entry, const std::string& text);
    // A write whose answer does not decide the step; it is withdrawn with the
    // others when the step fails.
    WriteStep& setUntested(ReceiverParameter p, const std::string& text);

    // True while every write answered true.
    bool accepted() const { return m_accepted; }
    // apply(ALL_PARAMETERS) when every write answered true. True when the
    // writes and the apply succeeded; otherwise every pending change is
    // withdrawn and the answer is false. Call once.
    bool commit();

private:
    WriteStep& record(bool answer);

    Receiver& m_receiver;
    bool m_accepted = true;
    bool m_wrote = false;
    bool m_done = false;
};

// The write step with one value: set(p, text), then commit().
bool writeStep(Receiver& receiver, ReceiverParameter p, const std::string& text);

#endif
