/*
 * Out-of-line destructor of T8S2; all behaviour comes from T8Model.
 */
#include "t8/T8S2.h"

T8S2::~T8S2() = default;
