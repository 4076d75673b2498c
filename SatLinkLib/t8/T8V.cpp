/*
 * Defines T8V's destructor out of line, adding nothing to T8Model.
 */
#include "t8/T8V.h"

T8V::~T8V() = default;
