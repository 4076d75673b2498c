/*
 * The T4CA destructor, defaulted; the class has no other code.
 */
#include "tplus/T4CA.h"

T4CA::~T4CA() = default;
