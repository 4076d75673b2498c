#include "t8/T8D.h"

T8D::~T8D() = default;
