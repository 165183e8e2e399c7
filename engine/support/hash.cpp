#include "engine/support/hash.h"
