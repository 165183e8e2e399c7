#include "engine/support/charset.h"

#include <gtest/gtest.h>
