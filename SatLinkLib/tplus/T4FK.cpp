/*
 * The T4FK destructor, defaulted; the class has no other code.
 */
#include "tplus/T4FK.h"

T4FK::~T4FK() = default;
