/*
 * Gives Z6ARUVAVE2 its out-of-line, defaulted destructor.
 */
#include "tplus/Z6ARUVAVE2.h"

Z6ARUVAVE2::~Z6ARUVAVE2() = default;
