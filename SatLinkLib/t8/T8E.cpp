#include "t8/T8E.h"

T8E::~T8E() = default;
