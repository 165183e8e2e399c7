#include "engine/support/files.h"
