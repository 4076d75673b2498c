/*
 * Out-of-line defaulted destructor of the T6FK model class.
 */
#include "tplus/T6FK.h"

T6FK::~T6FK() = default;
