// Placeholders for the T8 operations that are not built yet: each answers
// false or the empty value, so the model classes are complete. Every
// definition here moves to the family's source that builds the operation.
//
// Contract notes for those sources:
// - pollStatus(buffer, ms) sets m_receivedLength to the length of the reply
//   it accepted; Receiver::getStatus then stores the packet (storeStatus) so
//   that updateStatus decodes it once.
// - dynamicParamFromStatus may read m_statusLength, the length of the
//   accepted packet in m_statusPacket.
#include "t8/T8VBase.h"

bool T8VBase::connected(int) { return false; }
bool T8VBase::login(const std::string&) { return false; }
bool T8VBase::setIndexedParameter(ReceiverParameter, int, const std::string&) { return false; }
ParameterValue* T8VBase::getIndexedParameter(ReceiverParameter, int, ParameterSet) { return emptyValue(); }
ParameterValue* T8VBase::getDblIndexedParameter(ReceiverParameter, int, int, ParameterSet) { return emptyValue(); }
bool T8VBase::setDblIndexedParameter(ReceiverParameter, int, int, const std::string&) { return false; }
bool T8VBase::apply(ReceiverParameter) { return false; }
void T8VBase::clear(bool) {}
bool T8VBase::reset() { return false; }
bool T8VBase::factoryReset() { return false; }
bool T8VBase::readCurrentSettings() { return false; }
bool T8VBase::readStreamInfo() { return false; }
bool T8VBase::readProgramNames() { return false; }
bool T8VBase::changePassword(const char*, const unsigned char*) { return false; }
bool T8VBase::getCAMProductInfo() { return false; }
bool T8VBase::getMMIMenu() { return false; }
bool T8VBase::closeMMI() { return false; }
bool T8VBase::getMMIMessage() { return false; }
bool T8VBase::sendMMIMenuOption(int) { return false; }
bool T8VBase::sendMMIListOption(int) { return false; }
bool T8VBase::sendMMICancel() { return false; }
bool T8VBase::sendMMIAnswer(const std::string&) { return false; }
bool T8VBase::pollStatus(unsigned char*, int) { return false; }
void T8VBase::cancelIndexedParameters() {}
void T8VBase::clearIndexedParameters() {}
std::string T8VBase::dynamicParamFromStatus(ReceiverParameter, const unsigned char*, int) { return ""; }

// The one command socket, connected to RECEIVER_IP at COMMAND_PORT (the
// 16-bit value taken unsigned, whatever the index).
int T8VBase::numConfigPorts() { return 1; }
uint16_t T8VBase::configPort(int, ParameterSet set)
{
    return static_cast<uint16_t>(getParameter(COMMAND_PORT, set)->asShort());
}
