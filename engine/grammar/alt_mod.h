// Alternative modification for French, Spanish, Italian and Portuguese: a
// rule's alternative may need the word before it, the two words before it
// or its own first words in another form, looked up level by level in the
// language's modification table (the further hashed table of the rule
// sections). The driver and its levels are in alt_mod_levels.cpp, the scan,
// the table probe, the rebuilt texts and the widened spans in
// alt_mod_steps.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "engine/grammar/grammar_api.h"
#include "engine/grammar/rule_engine.h"

struct _PR_ERROR;

// What the scan of one alternative found.
struct PrAltScan {
  uint16_t firstLength = 0;     // L1
  uint16_t firstFeatures = 0;   // F1
  bool second = false;
  uint16_t secondAt = 0, secondLength = 0;
  uint16_t secondFeatures = 0;  // F2: the second word's, or the following word's
  bool third = false;           // Portuguese
  uint16_t thirdAt = 0, thirdLength = 0;
  bool usable = false, lettersOnly = false, changed = false;
};

// The words around the flagged text: P before it, Q before P, R after it.
struct PrAltNeighbours {
  TokenNode* p = nullptr;
  TokenNode* q = nullptr;
  TokenNode* r = nullptr;
};

// One alternative as rebuilt: its new text and mode (0 its own words, 1 the
// previous word, 2 the two previous words changed).
struct PrAltRebuilt {
  bool rewritten = false;
  std::string text;
  uint8_t mode = 0;
};

LINGU_API int32_t PRAltMod(PrAppElem* app, PrDbElem* db, _PR_ERROR* error, const PrSpanInfo* info);

namespace lingu::LINGU_INSTANCE_NS {

// The feature word of a word from its lexicon attribute word.
uint16_t alt_features(uint8_t language, uint16_t attributes, const unsigned char* word,
                      const uint32_t* attr);
int32_t PRAltModScan(const unsigned char* text, PrAppElem* app, PrDbElem* db, const TokenNode* r,
                     PrAltScan* out);
// The payload of the record with the key and level code; *found false when
// there is none. `payload` holds up to 128 bytes; *size tells how many.
int32_t PRAltModProbe(uint16_t hash, uint16_t fold, uint16_t keyLength, uint8_t level, PrAppElem* app,
                      PrDbElem* db, unsigned char* payload, uint16_t* size, bool* found);
int32_t PRAltModBuild(const PrAltScan& scan, const std::string& alternative,
                      const std::string& replacement, uint8_t level, const PrAltNeighbours& n,
                      const uint32_t* attr, PrAltRebuilt* out, uint8_t* largestMode);
int32_t PRAltModSpan(const PrAltNeighbours& n, PrAltRebuilt* alts, int count,
                     const std::string* originals, uint8_t largestMode, _PR_ERROR* error,
                     PrAppElem* app);

}  // namespace lingu::LINGU_INSTANCE_NS
