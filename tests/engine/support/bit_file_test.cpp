#include "engine/support/bit_file.h"

#include <gtest/gtest.h>
