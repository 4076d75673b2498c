// The two tables of a T8 receiver: its video program (forwarding) table and
// its remap rules, each sent whole when one of its values was changed and
// read back into current and pending values.
#include "t8/T8VBase.h"

#include "t8/T8Command.h"
#include "t8/T8RemapMessage.h"
#include "t8/T8VideoProgramMessage.h"

const ReceiverParameter T8VBase::kVProgramParams[VPROGRAM_PARAM_COUNT] = {
    VPROGRAM_NUMBER, VPROGRAM_TYPE, VPROGRAM_ALL_AUDIO_FLAG, VPROGRAM_TELETEXT_FLAG,
    VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG, VPROGRAM_SDT_FLAG, VPROGRAM_NIT_FLAG,
    VPROGRAM_CAT_FLAG, VPROGRAM_TDT_FLAG, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT,
    VPROGRAM_DESTINATION_TTL, VPROGRAM_PID, STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT,
    FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG, PID,
};
const ReceiverParameter T8VBase::kIpRemapParams[IP_REMAP_PARAM_COUNT] = {
    IP_REMAP_ENABLE, MCAST_SOURCE_REMAP, SOURCE_SOURCE_REMAP, ORIGINAL_IP, NEW_IP, ORIGINAL_PORT, NEW_PORT,
    IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION, IP_REMAP_GATEWAY,
};

namespace {

// The lists a video program message carries, by table design.
const T8VBase::ListId kProgramLists[] = {
    T8VBase::LIST_VPROGRAM_NUMBER,         T8VBase::LIST_VPROGRAM_TYPE,
    T8VBase::LIST_VPROGRAM_ALL_AUDIO_FLAG, T8VBase::LIST_VPROGRAM_TELETEXT_FLAG,
    T8VBase::LIST_VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, T8VBase::LIST_VPROGRAM_PMT_FLAG,
    T8VBase::LIST_VPROGRAM_SDT_FLAG,       T8VBase::LIST_VPROGRAM_NIT_FLAG,
    T8VBase::LIST_VPROGRAM_CAT_FLAG,       T8VBase::LIST_VPROGRAM_TDT_FLAG,
    T8VBase::LIST_VPROGRAM_DESTINATION_IP, T8VBase::LIST_VPROGRAM_DESTINATION_PORT,
    T8VBase::LIST_VPROGRAM_DESTINATION_TTL, T8VBase::LIST_VPROGRAM_PID,
};
const T8VBase::ListId kPidLists[] = {T8VBase::LIST_PID};

// The lists a remap message carries, by form.
const T8VBase::ListId kRemapLists[] = {
    T8VBase::LIST_ORIGINAL_IP,     T8VBase::LIST_NEW_IP,          T8VBase::LIST_IP_REMAP_MASK,
    T8VBase::LIST_IP_REMAP_TTL,    T8VBase::LIST_IP_REMAP_ACTION, T8VBase::LIST_SOURCE_SOURCE_REMAP,
    T8VBase::LIST_ORIGINAL_PORT,   T8VBase::LIST_NEW_PORT,        T8VBase::LIST_IP_REMAP_GATEWAY,
};
const int kIpRemapListCount = 5;  // the first five; the MIP form all nine

template <typename T, int N>
constexpr int countOf(const T (&)[N])
{
    return N;
}

}  // namespace

// ---- Video programs ----

bool T8VBase::applyVProgramConfig()
{
    if (!groupDue(kVProgramParams, VPROGRAM_PARAM_COUNT))
        return true;
    T8VideoProgramTable table;
    if (!valuesComplete([&table](T8ValueReader& v) { table = t8VideoProgramTableFrom(v); },
                        &T8VBase::readVProgramList))
        return false;
    SignedMessage message = t8VideoProgramRequest(table);
    if (!sendCommand(message))
        return false;
    if (hasParameter(SIZE_VPROGRAM_LIST))
        commitGroup(kVProgramParams, VPROGRAM_PARAM_COUNT, kProgramLists, countOf(kProgramLists));
    else
        commitGroup(kVProgramParams, VPROGRAM_PARAM_COUNT, kPidLists, countOf(kPidLists));
    return true;
}

bool T8VBase::readVProgramList()
{
    uint8_t reply[T8_VPROGRAM_REPLY_LENGTH] = {};
    T8VideoProgramTable table;
    if (!readReply(T8_VPROGRAM_READ, reply, T8_VPROGRAM_REPLY_LENGTH) ||
        !t8DecodeVideoProgramReply(reply, T8_VPROGRAM_REPLY_LENGTH, table))
        return false;
    storeValues(t8VideoProgramValueTexts(table, *this));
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
    if (!groupDue(kIpRemapParams, IP_REMAP_PARAM_COUNT))
        return true;
    T8RemapTable table;
    if (!valuesComplete([&table, mip](T8ValueReader& v) { table = t8RemapTableFrom(v, mip); },
                        mip ? &T8VBase::readMIPRemapRules : &T8VBase::readIPRemapRules))
        return false;
    SignedMessage message = t8RemapRequest(table);
    if (!sendCommand(message))
        return false;
    commitGroup(kIpRemapParams, IP_REMAP_PARAM_COUNT, kRemapLists, mip ? countOf(kRemapLists) : kIpRemapListCount);
    return true;
}

bool T8VBase::readRemapRules(bool mip)
{
    const int length = mip ? T8_MIP_REMAP_REPLY_LENGTH : T8_IP_REMAP_REPLY_LENGTH;
    uint8_t reply[T8_MIP_REMAP_REPLY_LENGTH] = {};
    T8RemapTable table;
    if (!readReply(T8_REMAP_READ, reply, length) || !t8DecodeRemapReply(reply, length, mip, table))
        return false;
    storeValues(t8RemapValueTexts(table, *this));
    return true;
}
