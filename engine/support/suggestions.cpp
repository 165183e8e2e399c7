#include "engine/support/suggestions.h"
