#include "engine/support/hash.h"

#include <gtest/gtest.h>
