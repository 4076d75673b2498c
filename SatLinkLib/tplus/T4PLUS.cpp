/*
 * The T4PLUS destructor, defaulted; the class has no other code.
 */
#include "tplus/T4PLUS.h"

T4PLUS::~T4PLUS() = default;
