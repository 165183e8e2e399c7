#include "engine/support/files.h"

#include <gtest/gtest.h>
