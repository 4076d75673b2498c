// The TJ8 generation of the TJ family: its 130-byte status packet
// (TJ8StatusDecoder), its status poll, and its RF (TJ8RfMessage), network
// and reset messages.
#ifndef SATLINK_TJ_TJ8BASE_H
#define SATLINK_TJ_TJ8BASE_H

#include <string>

#include "core/ConfigGroup.h"
#include "tj/TJBase.h"

class TJ8Base : public TJBase {
public:
    // The RF group: the parameters of the settings block.
    static const ConfigGroup kRfGroup;
    // The wait of each try of the status poll that reads the RF values a
    // message needs when they were never read.
    static constexpr int STATUS_READ_WAIT_MS = 2000;

    TJ8Base();
    explicit TJ8Base(const unsigned char* packet);
    ~TJ8Base() override;

    // Every writeable parameter's pending value "0" and modified (the seven
    // network parameters only when `withNetwork`), then every pending table
    // entry its free value. The fixed-key group is never marked.
    void clear(bool withNetwork) override;
    // The 26-byte reset message on CP_RESET; false without sending on a
    // model without RESET.
    bool reset() override;
    // Up to 4 tries of `ms`, each sending the status request on CP_STATUS; a
    // reply counts only at exactly 130 bytes with the receiver's MAC address
    // and the model's type code. The length taken into `buffer`, or 0.
    int pollStatus(unsigned char* buffer, int ms) override;
    std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) override;

    // The RF settings (40 bytes on CP_RF), from the pending values, else the
    // current ones, which come from the status packet: when one was never
    // read, the status is polled first, and the group fails without sending
    // when no status comes.
    bool applyRFConfig() override;
    // The LAN settings (46 bytes on CP_NETWORK; addresses checked before
    // anything is sent); then the receiver must answer its status poll where
    // the sockets point or, reconnected on the pending address and ports,
    // there.
    bool applyNetworkConfig() override;

protected:
    StatusPacketRule statusRule() override;
    // One status poll, decoded into current values.
    bool readStatusValues();
};

#endif
