// The two tables of a T8 receiver: its video program (forwarding) table and
// its remap rules, each sent whole when one of its values was changed and
// read back into current and pending values.
#include "t8/T8VBase.h"

#include "t8/T8Command.h"
#include "t8/T8RemapMessage.h"
#include "t8/T8VideoProgramMessage.h"

namespace {

// The members of the video program group. The program form and the flat-PID form share this list
// and differ only in the tables their message carries.
const ReceiverParameter kVProgramParams[] = {
    VPROGRAM_NUMBER, VPROGRAM_TYPE, VPROGRAM_ALL_AUDIO_FLAG, VPROGRAM_TELETEXT_FLAG,
    VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG, VPROGRAM_SDT_FLAG, VPROGRAM_NIT_FLAG,
    VPROGRAM_CAT_FLAG, VPROGRAM_TDT_FLAG, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT,
    VPROGRAM_DESTINATION_TTL, VPROGRAM_PID, STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT,
    FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG, PID,
};
// The tables a video program message carries, by table design.
const ReceiverParameter kProgramTables[] = {
    VPROGRAM_NUMBER,     VPROGRAM_TYPE,           VPROGRAM_ALL_AUDIO_FLAG,   VPROGRAM_TELETEXT_FLAG,
    VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG,          VPROGRAM_PMT_FLAG,         VPROGRAM_SDT_FLAG,
    VPROGRAM_NIT_FLAG,   VPROGRAM_CAT_FLAG,       VPROGRAM_TDT_FLAG,         VPROGRAM_DESTINATION_IP,
    VPROGRAM_DESTINATION_PORT, VPROGRAM_DESTINATION_TTL, VPROGRAM_PID,
};
// The flat-PID form carries the PID table alone, one entry per video program slot.
const ReceiverParameter kPidTables[] = {PID};

const ReceiverParameter kIpRemapParams[] = {
    IP_REMAP_ENABLE, MCAST_SOURCE_REMAP, SOURCE_SOURCE_REMAP, ORIGINAL_IP, NEW_IP, ORIGINAL_PORT, NEW_PORT,
    IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION, IP_REMAP_GATEWAY,
};
// The tables a remap message carries, by form.
const ReceiverParameter kIpRemapTables[] = {ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION};
// The multicast form adds the source, port and gateway tables to the five tables of the IP form.
const ReceiverParameter kMipRemapTables[] = {
    ORIGINAL_IP,         NEW_IP,        IP_REMAP_MASK, IP_REMAP_TTL,    IP_REMAP_ACTION,
    SOURCE_SOURCE_REMAP, ORIGINAL_PORT, NEW_PORT,      IP_REMAP_GATEWAY,
};

}  // namespace

// Each group joins its member list with the tables its message carries.
const ConfigGroup T8VBase::kProgramTableGroup = makeGroup(kVProgramParams, kProgramTables);
const ConfigGroup T8VBase::kFlatPidGroup = makeGroup(kVProgramParams, kPidTables);
const ConfigGroup T8VBase::kIpRemapGroup = makeGroup(kIpRemapParams, kIpRemapTables);
const ConfigGroup T8VBase::kMipRemapGroup = makeGroup(kIpRemapParams, kMipRemapTables);

// ---- Video programs ----

bool T8VBase::applyVProgramConfig()
{
    // A model declaring SIZE_VPROGRAM_LIST sends its per-program tables; any other model sends its
    // PID table in the same message.
    const ConfigGroup& group = hasParameter(SIZE_VPROGRAM_LIST) ? kProgramTableGroup : kFlatPidGroup;
    // An unmodified group counts as applied, so apply goes on to the next group.
    if (!groupDue(group))
        return true;
    // Filled by the builder lambda from pending, else current, values; readVProgramList is the
    // lambda that supplies values never read nor written.
    T8VideoProgramTable table;
    if (!valuesComplete([&table](ValueReader& v) { table = t8VideoProgramTableFrom(v); },
                        [this] { return readVProgramList(); }))
        return false;
    SignedMessage message = t8VideoProgramRequest(table);
    if (!sendCommand(message))
        return false;
    commitGroup(group);
    return true;
}

bool T8VBase::readVProgramList()
{
    uint8_t reply[T8_VPROGRAM_REPLY_LENGTH] = {};
    T8VideoProgramTable table;
    if (!readReply(T8_VPROGRAM_READ, reply, T8_VPROGRAM_REPLY_LENGTH) ||
        !t8DecodeVideoProgramReply(reply, T8_VPROGRAM_REPLY_LENGTH, table))
        return false;
    // Stored against the same group that applyVProgramConfig chooses, so the read-back settles
    // that group's values.
    storeReadBack(t8VideoProgramValueTexts(table, *this),
                  hasParameter(SIZE_VPROGRAM_LIST) ? kProgramTableGroup : kFlatPidGroup);
    // Its result is not used, so a failing stream information read does not fail the list read.
    readStreamInfo();
    return true;
}

// ---- Remap rules ----

bool T8VBase::applyIPRemapRules() { return applyRemapRules(false); }

bool T8VBase::applyMIPRemapRules() { return applyRemapRules(true); }

bool T8VBase::readIPRemapRules() { return readRemapRules(false); }

bool T8VBase::readMIPRemapRules() { return readRemapRules(true); }

bool T8VBase::applyRemapRules(bool mip)
{
    // `mip` picks the form; apply passes true when the model declares IP_REMAP_GATEWAY.
    const ConfigGroup& group = mip ? kMipRemapGroup : kIpRemapGroup;
    if (!groupDue(group))
        return true;
    T8RemapTable table;
    if (!valuesComplete([&table, mip](ValueReader& v) { table = t8RemapTableFrom(v, mip); },
                        [this, mip] { return readRemapRules(mip); }))
        return false;
    SignedMessage message = t8RemapRequest(table);
    if (!sendCommand(message))
        return false;
    commitGroup(group);
    return true;
}

bool T8VBase::readRemapRules(bool mip)
{
    const int length = mip ? T8_MIP_REMAP_REPLY_LENGTH : T8_IP_REMAP_REPLY_LENGTH;
    // The buffer has the multicast form's size and serves both forms; `length` fixes the exact
    // reply length accepted.
    uint8_t reply[T8_MIP_REMAP_REPLY_LENGTH] = {};
    T8RemapTable table;
    if (!readReply(T8_REMAP_READ, reply, length) || !t8DecodeRemapReply(reply, length, mip, table))
        return false;
    storeReadBack(t8RemapValueTexts(table, *this), mip ? kMipRemapGroup : kIpRemapGroup);
    return true;
}
