/*
 * Defines the T8VS2 destructor, the model's one out-of-line member.
 */
#include "t8/T8VS2.h"

T8VS2::~T8VS2() = default;
