// The video programs of a T6V receiver and what it reports about them: the
// video program table sent and read back, the stream information per slot,
// and the program names and guide from the SDT sections it hands out.
#include "t6v/T6VBase.h"

#include "core/ServiceDescription.h"
#include "core/SignedLogin.h"
#include "core/ValueReader.h"
#include "t6v/T6VProgramNames.h"
#include "t6v/T6VStreamInfoMessage.h"
#include "t6v/T6VVideoProgramMessage.h"

// ---- Video programs ----

bool T6VBase::applyVProgramConfig()
{
    // When nothing in the group is due, nothing is sent and the group counts as done, so apply
    // goes on to the RF settings.
    if (!groupDue(kVProgramGroup))
        return true;
    T6VVideoProgramTable table;
    bool addresses = true;
    // When a needed value is missing, the table is read from the receiver first. A failed read, or
    // a slot or stream address that does not convert to bytes, ends the apply before anything is
    // sent.
    if (!valuesComplete([&table, &addresses](ValueReader& v) { addresses = t6vVideoProgramTableFrom(v, table); },
                        [this] { return readVProgramList(); }) ||
        !addresses)
        return false;
    SignedMessage message = t6vVideoProgramMessage(table);
    return sendGroup(kVProgramGroup, message, keyBlock(), CP_VPROGRAM);
}

bool T6VBase::readVProgramList()
{
    // The read request is the login's.
    const SignedMessage request = SignedLogin::request(keyBlock(), T6V_VPROGRAM_MESSAGE_LENGTH);
    // The reply must fill the whole message length for the decode to succeed.
    uint8_t reply[T6V_VPROGRAM_MESSAGE_LENGTH] = {};
    T6VVideoProgramTable table;
    if (!getConfig(CP_VPROGRAM, request.data(), reply, static_cast<int>(request.size()), T6V_VPROGRAM_MESSAGE_LENGTH) ||
        !t6vDecodeVideoProgramReply(reply, T6V_VPROGRAM_MESSAGE_LENGTH, table))
        return false;
    storeReadBack(t6vVideoProgramValueTexts(table, *this), kVProgramGroup);
    // The result of the names read is not checked, so the table read succeeds even when no names
    // came.
    readProgramNames();
    return true;
}

void T6VBase::slotNumbers(uint16_t* numbers)
{
    // The short is taken as unsigned, so a stored -1 becomes 65535 and matches the unsigned
    // program numbers of the stream records.
    for (int slot = 0; slot < T6V_VPROGRAM_SLOTS; ++slot)
        numbers[slot] = static_cast<uint16_t>(getIndexedParameter(VPROGRAM_NUMBER, slot, CURRENT_PARAMETERS)->asShort());
}

// ---- Stream information ----

bool T6VBase::readStreamInfo()
{
    const SignedMessage request = SignedLogin::request(keyBlock(), T6V_STREAM_INFO_REQUEST_LENGTH);
    uint8_t reply[T6V_STREAM_INFO_REPLY_LENGTH] = {};
    T6VStreamInfo info;
    if (!getConfig(CP_STREAM_INFO, request.data(), reply, static_cast<int>(request.size()),
                   T6V_STREAM_INFO_REPLY_LENGTH) ||
        !t6vDecodeStreamInfo(reply, T6V_STREAM_INFO_REPLY_LENGTH, info))
        return false;
    uint16_t numbers[T6V_VPROGRAM_SLOTS];
    // The slot numbers are the current values, so records are matched against the table last read
    // or applied, not against pending edits.
    slotNumbers(numbers);
    storeReadBack(t6vStreamInfoValueTexts(info, numbers), kNoGroup);
    readProgramNames();
    return true;
}

// ---- Program names and guide ----

bool T6VBase::readProgramNames()
{
    ProgramGuide guide;
    ValueTexts names;
    bool answered = true;
    uint16_t index = 0;
    for (int requests = 0; requests < T6V_MAX_SECTION_REQUESTS; ++requests) {
        SignedMessage request = t6vProgramNamesRequest(index);
        // The request comes back unsigned and must be signed with the model's key block before it
        // is sent.
        request.sign(keyBlock());
        uint8_t reply[MAX_DATAGRAM] = {};
        const int length =
            getConfigLength(CP_PROGRAM_NAMES, request.data(), reply, static_cast<int>(request.size()), 0);
        T6VSdtReply section;
        // A negative length means no answer. A reply with no section is not an error: it adds no
        // services but still gives N.
        if (length < 0 || t6vParseSdtReply(reply, length, section) == T6V_SDT_MALFORMED) {
            answered = false;
            break;
        }
        for (const SdtService& service : section.services) {
            addProgramNames(names, service, *this, T6V_VPROGRAM_SLOTS);
            guide.add(service);
        }
        ++index;
        // The read stops once the index reaches N, for example N 3 sends the requests 0, 1 and 2;
        // an N of 0 or 1 ends it after the first reply.
        if (index >= section.sections)
            break;
    }
    // The names and guide are stored even when a request failed, so the services of the earlier
    // sections are kept.
    storeReadBack(names, kNoGroup);
    storeReadBack(guide.valueTexts(), kNoGroup);
    return answered;
}
