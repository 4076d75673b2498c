/*
 * The R6UVE destructor, defaulted; the class has no other code.
 */
#include "tplus/R6UVE.h"

R6UVE::~R6UVE() = default;
