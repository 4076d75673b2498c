/*
 * Defines the T8VS2CA destructor, the model's one out-of-line member.
 */
#include "t8/T8VS2CA.h"

T8VS2CA::~T8VS2CA() = default;
