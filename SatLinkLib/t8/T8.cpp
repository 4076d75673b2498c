/*
 * Defines the T8 destructor out of line, as a plain default.
 */
#include "t8/T8.h"

T8::~T8() = default;
