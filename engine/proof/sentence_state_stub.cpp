// Until the grammar engine is built, a sentence state holds no lists or tokens
// of its own: clearing it forgets the two token marks.
#include "engine/proof/sentence_state.h"

void PRssClr(SentenceState* state) {
  if (state == nullptr) return;
  state->first = nullptr;
  state->second = nullptr;
}
