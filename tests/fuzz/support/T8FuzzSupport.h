// Receivers and checks the fuzz targets of the T8 family share.
#ifndef RXMT_TESTS_T8FUZZSUPPORT_H
#define RXMT_TESTS_T8FUZZSUPPORT_H

#include <cstddef>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/Receiver.h"
#include "core/SignedMessage.h"
#include "core/MessageFields.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

// One receiver of every T8 model of the factory's table, made once from its
// discovery reply. Only read: a target that changes values makes its own.
const std::vector<std::unique_ptr<Receiver>>& t8ModelReceivers();

// Every value text of a read-back lies in the tables: a single value (index
// -1, subIndex -1), or an entry with 0 <= index < `rows` and subIndex -1 or
// 0 <= subIndex < `entries`; each text has at most `maxText` characters.
// A single value is one the receiver declares.
void checkValueTexts(const ValueTexts& texts, const Receiver& rx, int rows, int entries, size_t maxText);

// True when `reply` has `length` bytes (at least that many when `orLonger`)
// and begins with the command word `group` `number`: the shape a decoder of
// that reply must accept, and the only one.
bool t8ReplyShape(const FuzzBytes& reply, int length, uint8_t group, uint8_t number, bool orLonger = false);

// The bytes of `request` from `from` on equal the reply's, each reply byte
// masked by `mask(offset)` (the bits the request keeps at that offset).
template <typename Mask>
bool sameBytes(const uint8_t* request, const uint8_t* reply, int from, int to, Mask mask)
{
    for (int i = from; i < to; ++i) {
        if (request[i] != (reply[i] & mask(i)))
            return false;
    }
    return true;
}

// A read-back reply decoded into `out` by `decode`: the decoder accepts
// exactly `length` bytes beginning 0x80 `number`, and the request `build`
// makes from what it decoded gives back the reply's bytes from offset 2 on,
// each reply byte masked by `mask(offset)` (the bits the request keeps
// there). True when the reply decoded.
template <typename Settings, typename Decode, typename Build, typename Mask>
bool decodesLikeItsRequest(const FuzzBytes& reply, int length, uint8_t number, Decode decode, Build build, Mask mask,
                           Settings& out)
{
    const bool decoded = decode(reply.data(), reply.length(), out);
    FUZZ_CHECK(decoded == t8ReplyShape(reply, length, 0x80, number));
    if (!decoded)
        return false;
    const SignedMessage request = build(out);
    FUZZ_CHECK(sameBytes(request.data(), reply.data(), 2, length, mask));
    return true;
}

// The value texts `texts(settings, model)` of every T8 model: as
// checkValueTexts says, and each a dotted address or a number.
template <typename Settings, typename Texts>
void checkModelTexts(const Settings& settings, Texts texts, int rows, int entries, size_t maxText)
{
    for (const std::unique_ptr<Receiver>& rx : t8ModelReceivers()) {
        const ValueTexts values = texts(settings, *rx);
        checkValueTexts(values, *rx, rows, entries, maxText);
        for (const ValueText& t : values)
            FUZZ_CHECK(dottedAddress(t.text) || numberText(t.text));
    }
}

#endif
