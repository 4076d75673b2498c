// What every fuzz target shares: an exact-sized heap copy of the input (so
// that AddressSanitizer reports any read past the bytes given), a check that
// ends the run with a message when an invariant does not hold, and a few
// text tests.
//
// The targets never open a socket: FuzzSupport.cpp replaces socket() with
// one that ends the run, so a decoder that reaches the network is a finding.
#ifndef RXMT_TESTS_FUZZSUPPORT_H
#define RXMT_TESTS_FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Prints where and what failed, then aborts (libFuzzer keeps the input).
[[noreturn]] void fuzzFail(const char* file, int line, const char* condition);

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : fuzzFail(__FILE__, __LINE__, #condition))

// The input copied into a heap block of exactly its size.
class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size);
    FuzzBytes(const FuzzBytes&) = delete;
    FuzzBytes& operator=(const FuzzBytes&) = delete;

    const uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    // The size as the int the decoders take (inputs stay far below INT_MAX).
    int length() const { return static_cast<int>(m_size); }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size;
};

// The input cut at NUL bytes into words, each in a heap block of exactly its
// length plus the terminator. An empty input gives no words.
class FuzzWords {
public:
    FuzzWords(const uint8_t* data, size_t size);
    FuzzWords(const FuzzWords&) = delete;
    FuzzWords& operator=(const FuzzWords&) = delete;

    int count() const { return static_cast<int>(m_words.size()); }
    char* word(int i) const { return m_words[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<char[]>> m_words;
};

// True when every character of `text` is printable ASCII (0x20-0x7E).
bool printableAscii(const std::string& text);
// True when `text` is a decimal number: an optional '-', then 1 to 20 digits.
bool decimalText(const std::string& text);
// True when `text` is a number as printf writes it: blanks, an optional '-',
// digits, and optionally '.' and more digits.
bool numberText(const std::string& text);
// True for four decimal numbers 0-255 joined by dots.
bool dottedAddress(const std::string& text);

#endif
