#include "engine/support/text.h"
