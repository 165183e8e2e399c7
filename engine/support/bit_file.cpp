#include "engine/support/bit_file.h"
