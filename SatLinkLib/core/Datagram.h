// Lengths of the datagrams every family and the discovery share.
#ifndef SATLINK_CORE_DATAGRAM_H
#define SATLINK_CORE_DATAGRAM_H

// The discovery request (broadcast, sent to one address, and the T8
// family's connection probe) and its reply.
constexpr int DISCOVERY_REQUEST_LENGTH = 24;
constexpr int DISCOVERY_REPLY_LENGTH = 40;
// The longest datagram a receiver sends; a status buffer holds this many
// bytes.
constexpr int MAX_DATAGRAM = 1500;

#endif
