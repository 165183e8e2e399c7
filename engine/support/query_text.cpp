#include "engine/support/query_text.h"
