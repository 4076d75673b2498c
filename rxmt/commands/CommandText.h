// Text rules of the commands: the receiver and gateway address test, the
// subnet mask test and the canonical address text, the comparison of the
// words a command accepts, and the printable form of texts that come from a
// receiver.
#ifndef RXMT_COMMANDS_COMMANDTEXT_H
#define RXMT_COMMANDS_COMMANDTEXT_H

#include <string>

// Reads four decimal integers separated by dots from the start of `text`
// (each may be preceded by blanks and a sign; anything after the fourth is
// ignored), each taken as unsigned 32 bits (a negative number counts as very
// large). False for a null text or fewer than four numbers. Only the choice
// of the shell for a lone address reads this loosely; commands take
// addresses whole (validIP).
bool readDottedQuad(const char* text, unsigned int numbers[4]);

// An acceptable receiver or destination address: the whole text is four
// decimal numbers separated by single dots (leading zeros are decimal:
// "10.000.0.1" is 10.0.0.1), 1-255 . 0-255 . 0-255 . 1-255, nothing before
// or after.
bool validIP(const char* text);
// An acceptable subnet mask: a whole address text with contiguous ones
// followed by zeros, from 128.0.0.0 to 255.255.255.252.
bool validMask(const char* text);
// An address and mask a receiver can be given as its own: validIP, validMask,
// and a unicast host address of that subnet (core/AddressRules.h).
bool validReceiverAddress(const char* address, const char* mask);
// An acceptable default gateway: validIP, and neither multicast nor in
// 240.0.0.0/4.
bool validGateway(const char* text);

// The canonical dotted text of an address that validIP or validMask accepted
// ("010.1.1.1" becomes "10.1.1.1"); "" for any other text. Use it wherever an
// accepted address is used, written or compared.
std::string canonicalAddress(const char* text);

// True when `word` begins with `accepted`, compared without regard to case
// over the length of `accepted` ("on" accepts "ON" and "online"). A null
// word matches nothing.
bool acceptedWord(const char* word, const char* accepted);

// `text` with every control character (below 0x20, and 0x7F) replaced by
// '?', for printing a text that came from a receiver or the network.
std::string printable(const std::string& text);

#endif
