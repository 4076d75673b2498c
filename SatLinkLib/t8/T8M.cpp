#include "t8/T8M.h"

T8M::~T8M() = default;
