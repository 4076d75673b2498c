#include "t6v/T6VCA.h"

namespace {

// The key block of every T6VCA receiver, filled by the last login or password
// change of any of them.
pstruct s_keyBlock = {};

const T6VDeclaration kOwn[] = {
    {CAM_STATUS, 0x2213},  // readable enumerated status short
};

const T6VDescription kDescription = {130, 27, kOwn, sizeof kOwn / sizeof kOwn[0], &s_keyBlock, true};

}  // namespace

const T6VDescription& T6VCA::description() { return kDescription; }

T6VCA::T6VCA(const unsigned char* packet) : T6VBase(kDescription, packet) {}

T6VCA::~T6VCA() = default;
