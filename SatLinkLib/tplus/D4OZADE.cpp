/*
 * The D4OZADE destructor, defaulted; the class has no other code.
 */
#include "tplus/D4OZADE.h"

D4OZADE::~D4OZADE() = default;
