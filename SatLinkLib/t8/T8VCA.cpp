/*
 * Defines the T8VCA destructor, the model's one out-of-line member.
 */
#include "t8/T8VCA.h"

T8VCA::~T8VCA() = default;
