/*
 * Gives Z6IRODAZU its out-of-line, defaulted destructor.
 */
#include "tplus/Z6IRODAZU.h"

Z6IRODAZU::~Z6IRODAZU() = default;
