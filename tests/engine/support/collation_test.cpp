#include "engine/support/collation.h"

#include <gtest/gtest.h>
