#include "engine/support/suggestions.h"

#include <gtest/gtest.h>
