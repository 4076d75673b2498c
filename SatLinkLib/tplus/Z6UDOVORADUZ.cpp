/*
 * Gives Z6UDOVORADUZ its out-of-line, defaulted destructor.
 */
#include "tplus/Z6UDOVORADUZ.h"

Z6UDOVORADUZ::~Z6UDOVORADUZ() = default;
