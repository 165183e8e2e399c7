#include "engine/support/collation.h"
