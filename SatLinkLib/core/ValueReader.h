// Reads of the values a configuration message is built from: the pending
// value or entry while it is set, else the current one. complete() turns
// false once a value read was set in neither value set, so that a message is
// never built from a value that was neither read from the receiver nor
// written by the user.
//
// A value object handed out is the receiver's and is read before the next
// read (the receiver's empty value is shared).
#ifndef SATLINK_CORE_VALUEREADER_H
#define SATLINK_CORE_VALUEREADER_H

#include "core/ParameterValue.h"
#include "core/ReceiverParameter.h"

class Receiver;

class ValueReader {
public:
    explicit ValueReader(Receiver& receiver) : m_receiver(receiver) {}

    // The pending value of a single parameter, else its current one.
    const ParameterValue* single(ReceiverParameter p);
    // The same, but a parameter the model lacks reads as the empty value
    // without counting as missing.
    const ParameterValue* singleIfDeclared(ReceiverParameter p);
    // The pending entry while it is set, else the current entry.
    const ParameterValue* entry(ReceiverParameter p, int index);
    const ParameterValue* entry(ReceiverParameter p, int row, int index);

    bool complete() const { return m_complete; }
    Receiver& receiver() { return m_receiver; }

private:
    const ParameterValue* note(const ParameterValue* v);

    Receiver& m_receiver;
    bool m_complete = true;
};

#endif
