/*
 * Out-of-line defaulted destructor of the T6 model class.
 */
#include "tplus/T6.h"

T6::~T6() = default;
