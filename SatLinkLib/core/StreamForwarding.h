// Whole-stream forwarding as the receivers report it in the head of their
// forwarding tables (a mode word, the stream destination address and port),
// and the texts a read-back stores from it. Each family numbers the modes in
// its own way.
#ifndef SATLINK_CORE_STREAMFORWARDING_H
#define SATLINK_CORE_STREAMFORWARDING_H

#include <cstdint>

#include "core/ValueText.h"

class Receiver;

// A family's codes of the two modes that forward the whole stream.
struct StreamForwardingModes {
    uint16_t withNulls;
    uint16_t withoutNulls;
};

// FORWARD_ALL_FLAG ("1" for either forwarding mode, "0" for any other code),
// FORWARD_NULLS_FLAG ("1" for the mode with null packets),
// STREAM_DESTINATION_IP (dotted) and STREAM_DESTINATION_PORT (unsigned), each
// for a model that declares it.
void addStreamForwardingTexts(ValueTexts& out, const StreamForwardingModes& modes, uint16_t mode,
                              const uint8_t* address, uint16_t port, const Receiver& receiver);

#endif
