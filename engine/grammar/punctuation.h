// The punctuation checks of a sentence: runs of marks, the pair and triple
// tables of the punctuation section, and the matching of brackets and quotes
// with a small stack governed by the section's nest table.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct PrPunctuation;
struct TokenNode;
struct _PR_ERROR;

inline constexpr int kPrPunRunSlots = 4;
inline constexpr int kPrPunStackSize = 4;
inline constexpr int kPrPunClasses = 23;   // classes with a pair-table row
inline constexpr int kPrPunOther = 23;     // "anything else", and "no third mark"
inline constexpr int kPrPunKinds = 10;
inline constexpr uint32_t kPrPunTextRoom = 64;  // a reference or filled template buffer

// The open marks of one sentence's matching.
struct PrPunStack {
  TokenNode* token[kPrPunStackSize];
  uint8_t kind[kPrPunStackSize];
  uint16_t state[kPrPunStackSize];
  TokenNode* apostrophe[kPrPunStackSize];
  uint16_t count;
  uint8_t stopped;  // set by the matching's first error
};

// The mark class 0-23 of a token type in an engine language.
LINGU_API int32_t PRpunClass(uint32_t type, uint8_t language);
// Checks the marks of the application's current sentence: 0, 220 or 230.
LINGU_API int32_t PRPunct(PrAppElem* app, PrDbElem* db);
// Judges marks i, i+1 (and i+2) of a run; *kind becomes 2, or 3 when a
// triple row was consulted. 0 or a failure class.
LINGU_API int32_t PRpunPair(PrAppElem* app, PrDbElem* db, TokenNode** run, int length, int i,
                            int* kind, uint16_t fragTokens);
// Fills a template: "REF" + d becomes reference d of `refs` (count texts,
// NUL-separated). The output (room bytes) is cut to fit and terminated.
LINGU_API void PRpunFill(const unsigned char* refs, int count, const unsigned char* templ,
                         unsigned char* out, uint32_t room);

// Bracket and quote matching.
LINGU_API int32_t PRpunRole(PrDbElem* db, TokenNode* token);
LINGU_API int32_t PRpunAmbig(PrAppElem* app, TokenNode** run, int length);
LINGU_API int32_t PRpunMark(PrAppElem* app, PrDbElem* db, PrPunStack* stack, TokenNode* token,
                            uint16_t fragTokens);
// A word that holds the quote character of the open quote on top closes it.
LINGU_API void PRpunWord(PrPunStack* stack, const TokenNode* word);
LINGU_API int32_t PRpunUnclosed(PrAppElem* app, PrDbElem* db, PrPunStack* stack,
                                uint16_t fragTokens);

namespace lingu::LINGU_INSTANCE_NS {
// Reads of the punctuation section, each checked against its array: false
// for an index outside it.
bool pun_pair(const PrPunctuation* p, int a, int b, uint16_t* entry);
bool pun_triple(const PrPunctuation* p, uint32_t row, int column, uint16_t* entry);
bool pun_record(const PrPunctuation* p, uint32_t record, uint16_t out[3]);
bool pun_nest(const PrPunctuation* p, uint32_t state, uint32_t kind, uint16_t* entry);
// The mark list: false when the type is not listed.
bool pun_listed(const PrPunctuation* p, uint32_t type, uint8_t* action, uint8_t* kind);
// A rule record's alternative and filler templates: false when the record's
// texts run outside the template area. `texts` points at the first template.
bool pun_texts(const PrPunctuation* p, uint16_t offset, uint8_t* alternatives, uint8_t* fillers,
               const unsigned char** texts, const unsigned char** end);
// Makes an error of rule class.subtype on a token (both first span pairs over
// it) when the rule may fire: 0 with *out null when it may not.
int32_t pun_error(PrAppElem* app, PrDbElem* db, TokenNode* token, uint8_t ruleClass,
                  uint8_t subtype, uint16_t fragTokens, _PR_ERROR** out);
// Adds a record's alternatives and fillers, filled with the references.
int32_t pun_add_texts(PrAppElem* app, const PrPunctuation* p, _PR_ERROR* e, uint16_t offset,
                      const unsigned char* refs, int refCount);
}  // namespace lingu::LINGU_INSTANCE_NS
