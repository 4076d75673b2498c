/*
 * Out-of-line defaulted destructor of the T6J model class.
 */
#include "tplus/T6J.h"

T6J::~T6J() = default;
