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
// large). False for a null text or fewer than four numbers.
bool readDottedQuad(const char* text, unsigned int numbers[4]);

// An acceptable receiver or gateway address: 1-255 . 0-255 . 0-255 . 1-255.
bool validIP(const char* text);
// An acceptable subnet mask: 1-255 . 0-255 . 0-255 . 0-252 (bits need not be
// contiguous).
bool validMask(const char* text);

// The "%u.%u.%u.%u" text of the four numbers of an address that validIP or
// validMask accepted ("1.2.3.4x" becomes "1.2.3.4"); "" when `text` does not
// hold four numbers. Use it wherever an accepted address is used, written or
// compared.
std::string canonicalAddress(const char* text);

// True when `word` begins with `accepted`, compared without regard to case
// over the length of `accepted` ("on" accepts "ON" and "online"). A null
// word matches nothing.
bool acceptedWord(const char* word, const char* accepted);

// `text` with every control character (below 0x20, and 0x7F) replaced by
// '?', for printing a text that came from a receiver or the network.
std::string printable(const std::string& text);

#endif
