#include "t8/T8MCA.h"

T8MCA::~T8MCA() = default;
