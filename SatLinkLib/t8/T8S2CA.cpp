/*
 * Out-of-line destructor of T8S2CA; all behaviour comes from T8Model.
 */
#include "t8/T8S2CA.h"

T8S2CA::~T8S2CA() = default;
