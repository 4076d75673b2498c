#include "core/ByteOrder.h"
