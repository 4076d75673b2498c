// Conversions between parameter values and the fields of the receivers'
// configuration messages: what a value is sent as (a 16-bit word, a flag bit,
// tenths, four address bytes) and the texts a decoded field is stored as.
// Every family builds its messages and read-backs from these.
#ifndef SATLINK_CORE_MESSAGEFIELDS_H
#define SATLINK_CORE_MESSAGEFIELDS_H

#include <cstdint>
#include <string>

class ParameterValue;

// ---- Values into fields ----

// asShort() of a value, as the 16 bits it is sent as.
uint16_t fieldWord(const ParameterValue* v);
// A flag as one bit: 1 when the value reads as a number other than 0, else
// 0. Flags packed into a byte or word are built from this, never by
// arithmetic on the number, so no value spills into a neighbouring bit.
unsigned fieldBit(const ParameterValue* v);
// asFloat() x 10 + 0.5 truncated toward zero, its low 16 bits: a frequency
// in MHz sent in tenths (1234.5 gives 12345). A value beyond the 32-bit range
// gives that range's limit first; NaN gives 0.
uint16_t fieldTenths(const ParameterValue* v);

// True for exactly four decimal numbers 0-255 separated by dots.
bool isAddressText(const std::string& text);
// The four bytes of an address text in dotted order; false (and four zero
// bytes) for any text that isAddressText refuses.
bool addressBytes(const std::string& text, uint8_t out[4]);
// An address value as its message sends it: an unset value and the text "0"
// (which clearing leaves) give 0.0.0.0; any other text must be an address
// (addressBytes). False, with four zero bytes, otherwise: the caller then
// fails its message without sending.
bool messageAddressBytes(const ParameterValue* v, uint8_t out[4]);
// The lenient reading the T8 messages use: four decimal numbers, each
// followed by one separator character of any kind ("10,1,2,3" gives the
// bytes of 10.1.2.3); each number gives its low 8 bits (300 gives 44, -1
// gives 255); numbers that cannot be read give 0.
void lenientAddressBytes(const std::string& text, uint8_t out[4]);

// ---- Fields into texts ----

// Four bytes as "%d.%d.%d.%d".
std::string addressText(const uint8_t* bytes);
// "1" or "0".
inline std::string flagText(bool on) { return on ? "1" : "0"; }
// A number of tenths as text with its tenth kept: 12345 gives "1234.5",
// 12000 gives "1200".
std::string tenthsText(unsigned tenths);

#endif
