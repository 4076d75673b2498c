// Temporary definitions of the two virtual link operations so that receiver
// classes link before the link itself is in; removed with its arrival.
#include "core/Receiver.h"

bool Receiver::getStatus() { return false; }

bool Receiver::acceptStatus(const std::string& /*address*/, const unsigned char* /*packet*/) { return false; }
