// Pipeline steps whose checks are built later (noun-phrase agreement): each
// answers 0, so a sentence goes on to the sentence and spacing checks.
#include "engine/grammar/grammar_api.h"

int32_t PRNpBuilder(PrAppElem*, PrDbElem*, SentenceState*) { return 0; }
