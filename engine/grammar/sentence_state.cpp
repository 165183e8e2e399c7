// Releasing a sentence: its string block, its tokens with everything they own
// (alternatives, word parts, base forms, errors not handed over, the split
// nodes of the word list) and its position map.
#include <cstdlib>

#include "engine/grammar/grammar_api.h"
#include "engine/proof/error_record.h"
#include "engine/proof/sentence_state.h"

void FreeTokenAlts(TokenNode* node) {
  if (node == nullptr || node->alts == nullptr) return;
  const uint32_t slots = node->altCount + ((node->spellerFlags & kTokExtraAlt) != 0 ? 1u : 0u);
  for (uint32_t k = 0; k < slots; ++k) std::free(node->alts[k]);
  std::free(static_cast<void*>(node->alts));
  node->alts = nullptr;
  node->altCount = 0;
}

void FreeTokenNode(TokenNode** node) {
  if (node == nullptr || *node == nullptr) return;
  TokenNode* n = *node;
  FreeTokenAlts(n);
  std::free(n->firstPart);
  std::free(n->secondPart);
  std::free(n->changedText);
  n->firstPart = n->secondPart = n->changedText = nullptr;
  for (_PR_ERROR* e = n->errors; e != nullptr;) {
    _PR_ERROR* next = e->next;
    PRfreeErr(e);
    e = next;
  }
  n->errors = nullptr;
  if (n->base != n) std::free(n);
  *node = nullptr;
}

void FreeList(TokenNode** head) {
  if (head == nullptr || *head == nullptr) return;
  TokenNode* array = *head;
  for (TokenNode* n = array; n != nullptr;) {
    TokenNode* next = n->wordNext;
    FreeTokenNode(&n);
    n = next;
  }
  std::free(array);
  *head = nullptr;
}

int32_t PRssClr(SentenceState* state) {
  if (state == nullptr) return 220;
  std::free(state->block);
  state->block = nullptr;
  state->lead = nullptr;
  FreeList(&state->first);
  state->firstFull = state->firstWord = state->last = nullptr;
  std::free(state->posMap);
  state->posMap = nullptr;
  state->posMapSize = 0;
  state->tokenCount = 0;
  return 0;
}
