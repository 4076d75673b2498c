/*
 * Adds the stream forwarding texts a model declares by comparing the reported mode word with the
 * family's two forwarding codes.
 */
#include "core/StreamForwarding.h"

#include "core/MessageFields.h"
#include "core/Receiver.h"
#include "core/itoa.h"

void addStreamForwardingTexts(ValueTexts& out, const StreamForwardingModes& modes, uint16_t mode,
                              const uint8_t* address, uint16_t port, const Receiver& r)
{
    if (r.hasParameter(FORWARD_ALL_FLAG)) {
        // With modes {1, 2}, mode 2 gives FORWARD_ALL_FLAG "1" and FORWARD_NULLS_FLAG "0". The
        // nulls flag is added only together with the all flag.
        addSingle(out, FORWARD_ALL_FLAG, flagText(mode == modes.withNulls || mode == modes.withoutNulls));
        addSingle(out, FORWARD_NULLS_FLAG, flagText(mode == modes.withNulls));
    }
    if (r.hasParameter(STREAM_DESTINATION_IP))
        addSingle(out, STREAM_DESTINATION_IP, addressText(address));
    if (r.hasParameter(STREAM_DESTINATION_PORT))
        addSingle(out, STREAM_DESTINATION_PORT, unsignedText(port));
}
