/*
 * The D6ODURO destructor, defaulted; the class has no other code.
 */
#include "tplus/D6ODURO.h"

D6ODURO::~D6ODURO() = default;
