// A receiver for the table commands: CommandTestReceiver with one- and
// two-level tables of the core's table store, as a family holds them. An
// apply that succeeds makes the pending entries of every modified table
// current; cancel withdraws them.
//
// Two ready-made designs: a program-table model (slots, PID lists, stream
// information, program guide) and a flat-PID model with destinations.
#ifndef RXMT_TESTS_TABLERECEIVER_H
#define RXMT_TESTS_TABLERECEIVER_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommandTestReceiver.h"

class TableReceiver : public CommandTestReceiver {
public:
    using CommandTestReceiver::CommandTestReceiver;
    using CommandTestReceiver::setCurrent;

    // A table of `rows` entries (with `cols` > 0: `rows` lists of `cols`
    // entries), each current entry `initial`; pending entries start unset.
    void addTable(ReceiverParameter p, int rows, int cols, const std::string& initial, bool enumerated = false);
    bool hasTable(ReceiverParameter p) const { return m_tables.spec(p) != nullptr; }

    void setCurrent(ReceiverParameter p, int i, const std::string& text);
    void setCurrent(ReceiverParameter p, int i, int j, const std::string& text);
    // What a read of PENDING_PARAMETERS gives: the pending text when set,
    // else the current one.
    std::string pending(ReceiverParameter p, int i, int j = -1);
    std::string current(ReceiverParameter p, int i, int j = -1);
    // Any table entry written and neither applied nor withdrawn.
    bool tableWritesPending() const;

    int programNameReads = 0;
    // Whether a program-name read is answered.
    bool programNamesAnswer = true;
    int cancels = 0;

    bool apply(ReceiverParameter p) override;
    void cancel() override;
    void cancelIndexedParameters() override;
    void clearIndexedParameters() override;
    bool readProgramNames() override;

private:
    // The entry (row, entry) of (i, j) in the store, j = -1 for a one-level
    // table; false outside the table.
    bool locate(ReceiverParameter p, int i, int j, int& row, int& entry) const;
    std::string text(ReceiverParameter p, int i, int j, ParameterSet set);
    // Every pending entry of table `spec` unset.
    void withdraw(const TableSpec& spec);
};

// Sizes of the program-table model.
struct ProgramModelSizes {
    int slots = 6;
    int pidEntries = 8;
    int guideEntries = 4;
    int audioEntries = 2;
};

// Makes a program-table model (the parameters in `omit` left out) the
// session's current receiver, logged in.
TableReceiver& installProgramModel(const ProgramModelSizes& sizes = ProgramModelSizes(),
                                   const std::set<ReceiverParameter>& omit = {});
// Makes a flat-PID model with `entries` PID entries and `destinations`
// destinations the session's current receiver, logged in.
TableReceiver& installFlatModel(int entries, int destinations, const std::set<ReceiverParameter>& omit = {});

// Writes a program slot's current type, number, destination and port.
void putSlot(TableReceiver& rx, int slot, int type, int number, const std::string& ip = "0.0.0.0", int port = 0);

#endif
