// The grammar engine's exported calls besides the buffer call (rule control
// and proofreader dictionaries), and the steps of the sentence pipeline.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct SentenceState;
struct TokenNode;
struct _PR_BUF_IO;

// Cuts the sentence at `pos` into the application's sentence state; 0 (a
// sentence, maybe without tokens), 200 (the text ended first), 220 or 230.
LINGU_API int32_t PRss(const unsigned char* text, uint16_t pos, PrAppElem* app, PrDbElem* db,
                       const uint8_t* layout, int8_t recheck, uint8_t endIsSentence,
                       uint16_t length);
// The type of a token's text (or of `text` when token is null).
LINGU_API uint32_t PRtoktyp(uint8_t language, const TokenNode* token, const unsigned char* text,
                            uint8_t hyphenChar, uint8_t nextChar);
// Frees a word list from its head, the nodes inserted into it and the token
// array; nulls the head.
LINGU_API void FreeList(TokenNode** head);
LINGU_API void FreeTokenNode(TokenNode** node);
LINGU_API void FreeTokenAlts(TokenNode* node);

// The spelling walk over the sentence's tokens; 0 or 220.
LINGU_API int32_t PRLumTokWalk(TokenNode* first, PrAppElem* app, PrDbElem* db, uint8_t hyphenate);
// The spell-only pass; 0, 200, 220 or 230.
LINGU_API int32_t PRfastSpell(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io);
// Spacing (every level) and the sentence checks (grammar levels).
LINGU_API int32_t PRspace(_PR_BUF_IO* io, PrAppElem* app, PrDbElem* db);
LINGU_API int32_t PRmisrul(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io);
// Applies the ignore lists, drops no-op and duplicate errors and hands the
// sentence's errors over in the block.
LINGU_API int32_t PRprune(_PR_BUF_IO* io, SentenceState* state);
// Turns sentence offsets into buffer offsets when markup is in use.
LINGU_API int32_t PRfixSpan(PrAppElem* app, PrDbElem* db, _PR_ERROR* list, _PR_BUF_IO* io);
LINGU_API int32_t PRfixPars(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io);

// Pipeline steps 4 to 8: noun phrases, punctuation, expressions, ending
// agreement and triggered rules.
LINGU_API int32_t PRNpBuilder(PrAppElem* app, PrDbElem* db, SentenceState* state);
LINGU_API int32_t PRPunct(PrAppElem* app, PrDbElem* db);
LINGU_API int32_t PRExprMatch(SentenceState* state, PrAppElem* app, PrDbElem* db);
LINGU_API int32_t PRPostAgree(SentenceState* state, PrAppElem* app, PrDbElem* db);
LINGU_API int32_t PRmatchr(PrAppElem* app, PrDbElem* db);
