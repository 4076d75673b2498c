/*
 * Out-of-line defaulted destructor of the T6CA model class.
 */
#include "tplus/T6CA.h"

T6CA::~T6CA() = default;
