/*
 * Defines the T8CA destructor out of line, as a plain default.
 */
#include "t8/T8CA.h"

T8CA::~T8CA() = default;
