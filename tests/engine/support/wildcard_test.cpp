#include "engine/support/wildcard.h"

#include <gtest/gtest.h>
