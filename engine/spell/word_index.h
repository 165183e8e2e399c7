// The reference (thesaurus) engine's word index: a sorted word list cut into
// blocks coded like the main lexicon's, whose entries carry entry numbers,
// usage bytes and, for some words, base forms with part-of-speech codes and
// related items. RFdecode walks its blocks for the request held in RfState.
//
// This decoder belongs to the reference instance only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/support/collation.h"
#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

#if LINGU_REFERENCE && !LINGU_DICTIONARY_FORM

// One open word index, filled by the reference engine from the database.
struct RfContext {
  uint16_t blockSize;               // bytes per block
  int16_t listVersion;              // 0 byte order; nonzero collation order
  uint8_t listFlags;                // bit 1: entry number 0xFFFFF resets to 0
  int16_t indexFlags;               // bit 2 part of speech, bit 3 item groups, bit 5 usage byte
  uint32_t blockBase;               // file offset of block 0
  const unsigned char* codeText;    // text of every literal code
  const unsigned char* codeTable;   // two bytes per code
  const unsigned char* codeLengths; // one byte per code
  const unsigned char* blockKeys;   // 4-byte key per block
  const uint32_t* blockFirstNumbers;  // per block: the entry number before its first entry
  int16_t blockCount;
  int16_t codeWidth;                // bits per code, 9 to 12
  int16_t literalLimit;             // highest literal code
  uint8_t indexKeyLength;           // key letters of the index search, 1 to 4
  uint8_t language;
  const uint32_t* attributeTable;
  int32_t indexFile;                // the open database
  uint16_t recordCapacity;          // result records the state offers
  uint8_t passCount;
  const ColTab* collationTable;
  int16_t doubleByteMode;
  // Sizes of the tables above, so no code or block reads past them.
  uint32_t codeTextSize;
  uint32_t codeCount;               // codes 0 to codeCount - 1 (two table bytes, one length each)
  // The blocks held in memory (block k at k * blockSize), or null: read from indexFile.
  const unsigned char* blockData;
  uint32_t blockDataSize;
  int16_t decoderKind;              // entry layout 0, 1 or 2 of the index
  uint16_t longestWord;             // longest index word
  uint16_t entryListSize;
  // The clitic table of the language (the lexicon's clitic-section form), or null.
  const unsigned char* cliticTable;
  uint16_t cliticTableSize;
  // The correction tables of the index, or null: the pass table (13 rows of
  // one byte per pass), the fragment records (8 bytes: fragment and
  // replacement, blank padded) with a pointer and a length per field, and
  // the word-beginning table of the index's words.
  const unsigned char* passTable;
  uint16_t passTableSize;
  const unsigned char* fragmentTable;
  uint16_t fragmentTableSize;
  uint16_t fragmentCount;
  const unsigned char** fragmentText;
  const unsigned char** replacementText;
  const uint8_t* fragmentLengths;
  const uint8_t* replacementLengths;
  const unsigned char* beginningTable;
  uint16_t beginningTableSize;
};

// One result record.
struct RfRecord {
  uint32_t entryNumber;
  unsigned char* text;              // caller's buffer, textSize bytes
  uint8_t baseCode;
  uint8_t engineBytes[5];
  uint8_t posSet[4];                // part-of-speech set, bit n of byte n / 8
  uint8_t engineByte;
  uint8_t usage;
};

inline constexpr int kRfBaseSlots = 4;
inline constexpr int kRfItemKeys = 4;
inline constexpr int kRfBatchPoints = 10;
inline constexpr int kRfMaxSenses = 99999;
inline constexpr int kRfWord = 65;        // a word of 64 letters and its NUL

struct RfSense {
  uint32_t value;                   // entry number * 16384 + sense number
  uint32_t tag;
};

struct RfBasePos {
  uint8_t count;                    // 0 to 6
  uint8_t codes[6];
};

// One request through the word index.
struct RfState {
  uint16_t requestCode;
  int16_t decoderKind;              // entry layout: 0, 1 or 2
  uint8_t capitalMode;              // 0, 2 or 3
  unsigned char* blockBuffer;       // blockSize bytes
  int16_t heldBlock;                // -1 for none
  // The suggestion list.
  int16_t listWords;
  int16_t listMax;
  int16_t listUsed;
  unsigned char* listText;
  uint16_t listSize;
  uint16_t* listOffsets;
  // Slots: one per result record.
  uint8_t* slotCaseCodes;           // recordCapacity
  uint32_t (*slotCapitalMaps)[2];   // recordCapacity
  int16_t slotCount;
  uint8_t wordCaseClass;
  uint32_t wordCapitalMap[2];
  uint8_t found;                    // kinds 0 and 2: the word was met
  // Base forms.
  unsigned char baseText[kRfWord * 2];
  unsigned char baseSlots[kRfBaseSlots][kRfWord];
  unsigned char firstBase[kRfWord];
  RfBasePos basePos[kRfBaseSlots];
  uint8_t baseSlot;
  uint32_t basePosSets[kRfBaseSlots];
  RfRecord* records;                // recordCapacity records
  uint16_t recordTextSize;          // bytes of each record's text buffer
  // Requests 5 and 6.
  uint8_t anagramLetterCounts[256];
  int16_t anagramMinLength;
  int16_t wildMinLength;
  int16_t wildMaxLength;
  uint16_t batchBlocks[kRfBatchPoints];
  uint16_t batchPositions[kRfBatchPoints];
  int16_t batchTop;                 // -1: no history
  uint8_t lastBlockDone;
  // Paging of a wildcard list (RFwild).
  int16_t wildContinuation;         // 0 or 470 new search, 430 next batch, 420 previous batch
  int16_t wildFirstBlock;
  int16_t wildBlockCount;
  // Entry marks (kind 1) and senses.
  uint8_t* entryMarks;              // a byte per entry number
  uint32_t entryMarksSize;          // bytes of entryMarks
  uint8_t markValue;
  uint32_t markCount;
  RfSense* senseList;               // room for senseCapacity records
  uint32_t senseCapacity;
  uint32_t senseTag;
  uint32_t senseCount;
  // Exclusion.
  uint8_t excludeOn;
  const uint8_t* excludeMap;
  uint32_t excludeMapSize;          // bytes of excludeMap
  int32_t entryIndex;               // -1 before the first
  uint8_t usageValue;
  uint8_t usageMask;
  int16_t listFrom;
  int16_t listUntil;
  uint32_t numberFilter;
  uint8_t wordFound;
  uint8_t wordBegins;
  int16_t takeFrom;
  int16_t takeRecord;
  uint8_t posValue;
  uint32_t posSet;
  uint8_t currentPos;
  uint8_t itemKeys[kRfItemKeys][4];
  uint8_t itemKeyCount;
  uint32_t (*progress)(uint32_t done, uint32_t total);
  int16_t progressTotal;
  int16_t progressDone;
  int8_t cancelled;
  uint8_t readFailed;               // 1 when a block could not be read
  // Last position of request 13.
  int16_t lastBlock;
  // Corrections (RFcorrec). While a correction call runs, the spell
  // functions' records of the request, which the decoder's correction
  // request reads; null otherwise.
  SfState* spell;
  SfContext* spellContext;
  // What a correction request keeps between its calls: the pass reached
  // (-1 before the first call: the caller sets it to begin a request), the
  // pass limit, whether proposals were handed out, the fragment matches.
  int8_t correctionPass;
  int8_t correctionLastPass;
  int8_t correctionFirstDelivered;
  uint8_t correctionFragments[kSfFragmentMatchBytes];
  // The flat expansions of the context's codes, when a caller made them for
  // a run of many decodes (RfExpansions); null otherwise.
  const struct RfExpansions* expansions;
};

// The expansion of every code of a context's code table into its bytes,
// made once for a run of many decodes (the correction search decodes the
// index pass after pass). A code whose expansion is not sound, or longer
// than 255 bytes, is left to the decoder's own expansion.
struct RfExpansions {
  const unsigned char* codeTable = nullptr;  // the table they were made from
  uint16_t codeCount = 0;
  std::vector<uint32_t> begin;               // codeCount + 1 offsets into bytes
  std::vector<uint8_t> flat;                 // 1: code k's bytes are bytes[begin[k] .. begin[k + 1])
  std::vector<unsigned char> bytes;
};
LINGU_API void RFmakeExpansions(const RfContext* context, RfExpansions* out);

// Decodes `count` + 1 blocks from `block` for the state's request: 10, 11,
// 0 or 8 (the request's answer). 11 when the request is not 17 and the
// length is below 1.
LINGU_API int32_t RFdecode(const unsigned char* word, int16_t length, int16_t block, int16_t count,
                           RfContext* context, RfState* state);
LINGU_API int32_t RFredecode(const unsigned char* word, int16_t length, int16_t block,
                             int16_t count, RfContext* context, RfState* state);
// Block and 0-based position of index entry `number`: 0, or 8 with both
// 65535 when the number lies at or before the first block's start.
LINGU_API int32_t RFnbis(uint32_t number, uint16_t* block, uint16_t* position,
                         const RfContext* context);
// Empties the part-of-speech lists of the four base slots.
LINGU_API void RFClrPOS(RfState* state);
// Adds state->baseText with a part-of-speech code to the base slots.
LINGU_API void re_addBase(RfState* state, uint8_t code);
// 1 when entry `number` is excluded, else 0 (a number beyond the map counts
// as excluded).
LINGU_API int32_t RFtoclix(const RfState* state, uint32_t number);
// Pushes a continuation point of a wildcard list.
LINGU_API void re_storeBatch(RfState* state, uint16_t block, uint16_t position);
// The wildcard list of a pattern prepared by RLWildPro, paged by the state's
// wildContinuation: 10 words listed, 11 none (or no earlier batch), 8 a
// pattern longer than the longest index word or a continuation point beyond
// the range. The caller sets the list's storage and the length window.
LINGU_API int32_t RFwild(const unsigned char* pattern, int16_t length, RfContext* context,
                         RfState* state);
// The words spelled with letters of `word` (each as often as it holds it):
// the blocks from its smallest to its largest letter are decoded. 10, 11, or
// 8 for a word longer than the longest index word.
LINGU_API int32_t RFanagrm(const unsigned char* word, int16_t length, RfState* state,
                           RfContext* context);
// The block to begin with for word[first..last] and, in `count`, the number
// of further blocks whose key equals the word's; keys compare as bytes, or in
// collation order when the context's listVersion is nonzero.
LINGU_API int16_t RFbisrch(const unsigned char* word, int16_t first, int16_t last,
                           uint16_t* count, const RfContext* context);
// The forms of a query word without its elided article and without each
// clitic ending the context's clitic table knows: written one after another
// into `out`, each NUL-terminated; a form that does not fit `outSize` bytes
// is left out. Answers the number of forms written; `strippedArticle` is set
// to 1 when an article was removed.
LINGU_API int16_t RFcltstp(const unsigned char* word, unsigned char* out, uint32_t outSize,
                           uint8_t* strippedArticle, const RfContext* context);
// Common beginning of two texts and the difference of the first differing bytes.
LINGU_API void re_CMsimtst(const unsigned char* a, const unsigned char* b, int16_t* position,
                           int16_t* difference);

#endif
