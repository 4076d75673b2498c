/*
 * The D4IROVI destructor, defaulted; the class has no other code.
 */
#include "tplus/D4IROVI.h"

D4IROVI::~D4IROVI() = default;
