#include "t6v/T6V.h"

namespace {

// The key block of every T6V receiver, filled by the last login or password
// change of any of them.
pstruct s_keyBlock = {};

const T6VDescription kDescription = {128, 26, nullptr, 0, &s_keyBlock, false};

}  // namespace

const T6VDescription& T6V::description() { return kDescription; }

T6V::T6V(const unsigned char* packet) : T6VBase(kDescription, packet) {}

T6V::~T6V() = default;
