/*
 * The D4OZEZEVI destructor, defaulted; the class has no other code.
 */
#include "tplus/D4OZEZEVI.h"

D4OZEZEVI::~D4OZEZEVI() = default;
