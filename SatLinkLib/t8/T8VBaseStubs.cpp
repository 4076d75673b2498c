// Placeholders for the T8 operations that are not built yet: each answers
// false or the empty value, so the model classes are complete. Every
// definition here moves to the family's source that builds the operation.
#include "t8/T8VBase.h"

bool T8VBase::apply(ReceiverParameter) { return false; }
bool T8VBase::readCurrentSettings() { return false; }
bool T8VBase::readStreamInfo() { return false; }
bool T8VBase::readProgramNames() { return false; }
bool T8VBase::getCAMProductInfo() { return false; }
bool T8VBase::getMMIMenu() { return false; }
bool T8VBase::closeMMI() { return false; }
bool T8VBase::getMMIMessage() { return false; }
bool T8VBase::sendMMIMenuOption(int) { return false; }
bool T8VBase::sendMMIListOption(int) { return false; }
bool T8VBase::sendMMICancel() { return false; }
bool T8VBase::sendMMIAnswer(const std::string&) { return false; }

