/*
 * Gives Z4IZIZO its out-of-line, defaulted destructor.
 */
#include "tplus/Z4IZIZO.h"

Z4IZIZO::~Z4IZIZO() = default;
