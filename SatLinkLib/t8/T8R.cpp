/*
 * Out-of-line destructor of T8R; all behaviour comes from T8Model.
 */
#include "t8/T8R.h"

T8R::~T8R() = default;
