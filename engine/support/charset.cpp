#include "engine/support/charset.h"
