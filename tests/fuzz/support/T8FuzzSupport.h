// Receivers and checks the fuzz targets of the T8 family share.
#ifndef RXMT_TESTS_T8FUZZSUPPORT_H
#define RXMT_TESTS_T8FUZZSUPPORT_H

#include <cstddef>
#include <memory>
#include <vector>

#include "core/Receiver.h"
#include "t8/T8MessageFields.h"

// One receiver of every T8 model of the factory's table, made once from its
// discovery reply. Only read: a target that changes values makes its own.
const std::vector<std::unique_ptr<Receiver>>& t8ModelReceivers();

// Every value text of a read-back lies in the tables: a single value (index
// -1, subIndex -1), or an entry with 0 <= index < `rows` and subIndex -1 or
// 0 <= subIndex < `entries`; each text has at most `maxText` characters.
// A single value is one the receiver declares.
void checkValueTexts(const T8ValueTexts& texts, const Receiver& rx, int rows, int entries, size_t maxText);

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

#endif
