#include "engine/support/query_text.h"

#include <gtest/gtest.h>
