// The CAM in a T8 receiver's common interface slot: its product texts and
// its menu dialogue (menus, lists and enquiries of EN 50221, relayed by the
// receiver).
#include "t8/T8VBase.h"

#include "core/MMIMessage.h"
#include "t8/T8CamRequest.h"
#include "t8/T8Command.h"

// Closes any open menu dialogue first, without using that result. It then needs MMI_FLAG and an
// exactly T8_CAM_REPLY_LENGTH-byte reply that the decoder accepts; only then are both CAM texts
// set as current values.
bool T8VBase::getCAMProductInfo()
{
    closeMMI();
    if (!hasParameter(MMI_FLAG))
        return false;
    SignedMessage request = t8CamRequest(T8_CAM_PRODUCT_INFO, nullptr, 0);
    uint8_t reply[T8_CAM_REPLY_LENGTH] = {};
    std::string manufacturer;
    std::string product;
    if (getCommandReply(request, reply, T8_CAM_REPLY_LENGTH) != T8_CAM_REPLY_LENGTH ||
        !t8DecodeCamProductInfo(reply, T8_CAM_REPLY_LENGTH, manufacturer, product))
        return false;
    setCurrentParameter(CAM_MANUFACTURER, manufacturer);
    setCurrentParameter(CAM_PRODUCT_NAME, product);
    return true;
}

// Opens the CAM menu only after the close message was answered; the menu itself is fetched later
// with getMMIMessage.
bool T8VBase::getMMIMenu()
{
    if (!closeMMI())
        return false;
    SignedMessage message = t8CamEnterMenu();
    return sendCommand(message);
}

bool T8VBase::closeMMI()
{
    SignedMessage message = t8CamCloseMmi();
    return sendCommand(message);
}

// Takes the MMI object out of a full-length reply and stores its parsed texts as read-back values
// outside any configuration group; any failing step stores nothing.
bool T8VBase::getMMIMessage()
{
    if (!hasParameter(MMI_FLAG))
        return false;
    SignedMessage request = t8CamRequest(T8_CAM_READ_MMI, nullptr, 0);
    uint8_t reply[T8_CAM_REPLY_LENGTH] = {};
    const uint8_t* object = nullptr;
    int objectLength = 0;
    if (getCommandReply(request, reply, T8_CAM_REPLY_LENGTH) != T8_CAM_REPLY_LENGTH ||
        !t8CamMmiObject(reply, T8_CAM_REPLY_LENGTH, &object, &objectLength))
        return false;
    MMIMessage message(object, objectLength);
    if (!message.parse())
        return false;
    storeReadBack(t8MmiValueTexts(message), kNoGroup);
    return true;
}

bool T8VBase::sendMMIMenuOption(int option)
{
    SignedMessage message = t8CamMenuAnswer(option);
    return sendCommand(message);
}

// A list choice goes out in the same message as a menu choice.
bool T8VBase::sendMMIListOption(int option) { return sendMMIMenuOption(option); }

// Option 0 is sent as the cancel choice.
bool T8VBase::sendMMICancel() { return sendMMIMenuOption(0); }

// Fails without sending when t8CamAnswer does not accept `answer` into the message.
bool T8VBase::sendMMIAnswer(const std::string& answer)
{
    SignedMessage message = t8CamCloseMmi();
    if (!t8CamAnswer(answer, message))
        return false;
    return sendCommand(message);
}
