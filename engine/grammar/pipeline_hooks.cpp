// Pipeline steps whose checks are built later (noun-phrase agreement,
// ending agreement): each
// answers 0, so a sentence goes on to the sentence and spacing checks.
#include "engine/grammar/grammar_api.h"

int32_t PRNpBuilder(PrAppElem*, PrDbElem*, SentenceState*) { return 0; }
int32_t PRPostAgree(SentenceState*, PrAppElem*, PrDbElem*) { return 0; }
