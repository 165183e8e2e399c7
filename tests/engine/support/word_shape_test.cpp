#include "engine/support/word_shape.h"

#include <gtest/gtest.h>
