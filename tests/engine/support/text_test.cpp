#include "engine/support/text.h"

#include <gtest/gtest.h>
