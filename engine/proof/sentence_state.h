// The grammar engine's sentence state of one application. Until the grammar
// engine exists the state holds what the word call reads of it: the two token
// pointers that mark the token a sentence begins at.
#pragma once

#include "engine/proof/token_node.h"
#include "engine/support/instance.h"

struct SentenceState {
  TokenNode* first;
  TokenNode* second;
};

// Clears the state's lists and tokens (the application close calls it before
// it frees the state).
LINGU_API void PRssClr(SentenceState* state);
