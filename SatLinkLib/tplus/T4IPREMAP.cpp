/*
 * The T4IPREMAP destructor, defaulted; the class has no other code.
 */
#include "tplus/T4IPREMAP.h"

T4IPREMAP::~T4IPREMAP() = default;
