/*
 * The R6IDERO destructor, defaulted; the class has no other code.
 */
#include "tplus/R6IDERO.h"

R6IDERO::~R6IDERO() = default;
