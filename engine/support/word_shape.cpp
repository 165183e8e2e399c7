#include "engine/support/word_shape.h"
