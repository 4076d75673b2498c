// Field conversions shared by the T8 configuration messages and their
// read-backs: parameter values to wire fields, wire fields to value texts,
// and the value texts a read-back stores.
#ifndef SATLINK_T8_T8MESSAGEFIELDS_H
#define SATLINK_T8_T8MESSAGEFIELDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/ParameterValue.h"
#include "core/ReceiverParameter.h"

#include "t8/T8Command.h"

class Receiver;

// True when `length` bytes at `reply` are a reply to `command`: they start
// with its command word and are exactly `expectedLength` bytes long (at least
// that many when `orLonger`).
bool t8IsReplyTo(T8Command command, const uint8_t* reply, int length, int expectedLength, bool orLonger = false);

// An address text as four bytes in dotted order: four decimal numbers, each
// followed by one separator character of any kind ("10,1,2,3" gives the bytes
// of 10.1.2.3); each number gives its low 8 bits (300 gives 44, -1 gives 255).
// Numbers that could not be read give 0.
void t8AddressBytes(const std::string& text, uint8_t out[4]);
// True for exactly four decimal numbers 0-255 separated by dots.
bool t8AddressValid(const std::string& text);
// Four bytes as "%d.%d.%d.%d".
std::string t8AddressText(const uint8_t* bytes);

// An unsigned number as decimal text.
std::string t8Decimal(unsigned value);
// "1" or "0".
inline std::string t8FlagText(bool on) { return on ? "1" : "0"; }

// asShort() of a value, as the 16 bits it is sent as.
inline uint16_t t8Word(const ParameterValue* v) { return static_cast<uint16_t>(v->asShort()); }
// asFlag() of a value as 0 or 1.
inline unsigned t8Bit(const ParameterValue* v) { return v->asFlag() ? 1u : 0u; }
// asFloat() x 10 + 0.5 truncated toward zero, its low 16 bits (a value
// beyond the 32-bit range gives that range's limit first; NaN gives 0).
uint16_t t8Tenths(const ParameterValue* v);

// One value a read-back or a reader stores: a single value (index -1), an
// entry of a one-level list (index, subIndex -1) or an entry of a two-level
// list (row index, entry subIndex).
struct T8ValueText {
    ReceiverParameter parameter;
    int index;
    int subIndex;
    std::string text;
};
using T8ValueTexts = std::vector<T8ValueText>;

inline void t8AddSingle(T8ValueTexts& out, ReceiverParameter p, const std::string& text)
{
    out.push_back({p, -1, -1, text});
}
inline void t8AddEntry(T8ValueTexts& out, ReceiverParameter p, int index, const std::string& text)
{
    out.push_back({p, index, -1, text});
}
inline void t8AddEntry(T8ValueTexts& out, ReceiverParameter p, int index, int subIndex, const std::string& text)
{
    out.push_back({p, index, subIndex, text});
}

// Reads of the values a message is built from. complete() turns false once a
// value read was set in neither value set: a message must not be built from
// such a value. A value object handed out is the receiver's and is read
// before the next read (the receiver's empty value is shared).
class T8ValueReader {
public:
    explicit T8ValueReader(Receiver& receiver) : m_receiver(receiver) {}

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
