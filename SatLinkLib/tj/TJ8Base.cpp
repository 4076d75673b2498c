/*
 * Connects the TJ8 generation to the shared TJBase flow. Status polls, identity texts and status
 * texts go through the family status rule and the TJ8 status decoder. The RF group is built from
 * pending values, else current ones, and its read step is a status poll that refreshes those
 * current values. Reset, RF and network messages are all signed with the shared family key block.
 */
#include "tj/TJ8Base.h"

#include <vector>

#include "core/FamilyMessages.h"
#include "core/RfSettings.h"
#include "core/Settings.h"
#include "core/SignedMessage.h"
#include "core/TableMessages.h"
#include "core/ValueReader.h"
#include "tj/TJ8RfMessage.h"
#include "tj/TJ8StatusDecoder.h"

// Built once at static initialisation from the RF settings parameter list, so it holds single
// values only and no tables.
const ConfigGroup TJ8Base::kRfGroup = makeGroup(kRfSettingsParams);

TJ8Base::TJ8Base() = default;

TJ8Base::TJ8Base(const unsigned char* packet) : TJBase(packet) {}

TJ8Base::~TJ8Base() = default;

StatusPacketRule TJ8Base::statusRule() { return familyStatusRule(FAMILY_TJ8, typeIDCode()); }

void TJ8Base::clear(bool withNetwork)
{
    // No configuration file carries the fixed keys: clearing before a load
    // must not mark them for sending.
    std::vector<bool> fixedKeysModified;
    // The flags are saved by their position in the group, and the restore below reads the same
    // position, so both loops must walk the members in the same order.
    for (int k = 0; k < kFixedKeyTableGroup.memberCount; ++k)
        fixedKeysModified.push_back(m_modified[kFixedKeyTableGroup.members[k]]);
    // This step marks writeable values modified, and that would include the fixed keys; the loop
    // after it undoes that for them alone.
    clearPendingValues(withNetwork, kFamilyNetworkGroup);
    for (int k = 0; k < kFixedKeyTableGroup.memberCount; ++k)
        m_modified[kFixedKeyTableGroup.members[k]] = fixedKeysModified[static_cast<size_t>(k)];
}

bool TJ8Base::reset()
{
    // A model without RESET gets false here without anything being sent.
    if (!hasParameter(RESET))
        return false;
    SignedMessage message = commandCodeMessage(reset_command_code());
    return sendSigned(message, sharedFamilyKeyBlock(), CP_RESET);
}

int TJ8Base::pollStatus(unsigned char* buffer, int ms)
{
    // Replies are matched against the MAC address held as the current value, so a receiver whose
    // identity was never set cannot pass this poll.
    return StatusPoll::run(configSocket(CP_STATUS), statusRule(),
                           getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), ms, buffer,
                           STATUS_PACKET_SIZE);
}

std::string TJ8Base::fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet)
{
    return tj8IdentityText(p, packet);
}

std::string TJ8Base::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int)
{
    return decodeTJ8Status(p, packet);
}

bool TJ8Base::readStatusValues()
{
    // Current values change only when a poll is accepted; a failed poll leaves them as they were.
    if (!pollInto(STATUS_READ_WAIT_MS))
        return false;
    updateStatus();
    return true;
}

bool TJ8Base::applyRFConfig()
{
    return sendTableGroup(
        kRfGroup, CP_RF,
        [](ValueReader& v, SignedMessage& m) {
            // The builder never reports failure: rfSettingsFrom takes each pending value, else the
            // current one.
            m = tj8RfMessage(rfSettingsFrom(v));
            return true;
        },
        [this] { return readStatusValues(); });
}

bool TJ8Base::applyNetworkConfig()
{
    // The network message goes last in TJBase::apply, after every other group has been sent.
    return applyNetworkGroup(kFamilyNetworkGroup, sharedFamilyKeyBlock(), CP_NETWORK, networkMessage);
}
