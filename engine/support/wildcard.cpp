#include "engine/support/wildcard.h"
