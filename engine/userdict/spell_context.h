// The spell functions' records: the context of one open main lexicon
// (`SfContext`), the state of one request (`SfState`), the clitic block the
// state points to (`CltState`) and the work area (`SfWorkArea`). The caller
// owns all of them and hands them in on every call; the spell functions
// allocate only the work area.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

inline constexpr int kSfSlots = 6;          // result slots of one lookup
inline constexpr int kSfMethodKeys = 500;   // keys a correction or anagram request lists
inline constexpr int kSfPlaceBytes = 1000;  // place bytes of the fragment records
// 500 fragment matches of two bytes and the two end bytes behind them.
inline constexpr int kSfFragmentMatchBytes = 1002;
inline constexpr int kSfWordBuffer = 65;    // a word of 64 letters and its NUL
inline constexpr int kSfMaxWord = 64;

// The clitic block of a state. The spell functions fill the classes and the
// entry's clitic code; the word layer fills the texts, the masks and the
// capitalisation of the parts it split off.
struct CltState {
  uint16_t tableSize;           // bytes of the lexicon's clitic section; 0: no clitic rules
  const unsigned char* table;   // the clitic section (4-byte big-endian entries)
  unsigned char procliticText[10];  // proclitic found in front of the word, NUL-terminated
  unsigned char encliticText[14];   // enclitic found behind the word, NUL-terminated
  int16_t procliticClasses;     // proclitic classes the entries found admit
  int16_t encliticClasses;      // enclitic classes the entries found admit
  int16_t entryCliticCode;      // clitic code of the entry just decoded
  int16_t slotCliticWords[3];   // Spanish: per list position 0 to 2, code and classes
  uint16_t procliticMask;       // class mask of the proclitic (its table entry)
  uint16_t encliticMask;        // class mask of the enclitic; bit 15 letter rules, bit 5 stem in r
  int8_t spanishCliticCode;     // Spanish: bits 0-3 of the last entry's clitic code
  // Capitalisation of the split parts, as the word layer found them.
  uint8_t procliticCase;        // case class of the proclitic as written
  uint8_t encliticCase;         // case class of the enclitic as written
  uint8_t stemCaseClass;        // case class of the stem as written
  uint32_t stemCapitalMap[2];   // capital map of the stem as written
  unsigned char oldEnclitic[14];  // the enclitic as written, kept when a rule replaces it
  uint16_t oldEncliticClass;    // its class bits
  int8_t baseLength;            // Spanish: length of the verb form before its enclitics
};

// Seven buffers of one allocation (SFmemory).
struct SfWorkArea {
  unsigned char* decodeBuffer;     // the word being decoded
  unsigned char* candidateBuffer;  // a candidate handed to SFchkwrd
  unsigned char* wordBuffer;       // the driver's copy of the word; anagram keys
  unsigned char* compareBuffer;    // the ranking's compare text; Czech "ne" + word
  unsigned char* resultBuffer;     // the recapitalised word
  unsigned char* cliticBuffer;     // proclitic + word
  unsigned char* encliticBuffer;   // the enclitic text
  int16_t bufferSize;              // bytes of each buffer
};

// The texts of a lexicon's codes, each expanded once, the first time the
// decoder reads it; the decoder reads codes through it when a context has
// one. A lexicon's context serves one thread at a time, so the texts are
// filled in as it reads, without a lock.
inline constexpr uint16_t kSfDamagedCode = 0xFFFF;  // the code cannot be expanded
struct SfCodeTextStore;
struct SfExpandedCodes {
  uint32_t count;                // codes 0 to count - 1
  const unsigned char** texts;   // per code: its text, null until it is first read
  uint16_t* lengths;             // per code read: its length, or kSfDamagedCode
  SfCodeTextStore* store;        // the code tables and the room for the texts
};

// Anchor facts of a lexicon's blocks, worked out by the block decoder.
struct SfBlockAnchors;

// One open main lexicon. Section pointers are null (and their sizes 0) for
// sections the lexicon does not have.
struct SfContext {
  uint16_t ready;                   // 1 once the word layer made the record
  uint16_t blockSize;               // bytes per lexicon block
  uint16_t quadTableSize;           // bytes of the word-beginning table
  int16_t lexiconVersion;           // format version; 6 and 7 matter to the decoder
  uint8_t lexiconFlags;             // bit 0: blocks carry a skip directory (version 7 and above)
  uint32_t blockBase;               // file offset of block 0 (1024)
  const unsigned char* codeText;    // text of every literal code
  const unsigned char* codeTable;   // two bytes per code
  const unsigned char* codeLengths; // one byte per code
  const unsigned char* blockKeys;   // blockCount keys of 4 bytes
  int16_t blockCount;
  int16_t codeWidth;                // bits per code, 9 to 12
  int16_t literalLimit;             // highest literal code
  uint8_t indexKeyLength;           // key letters of the index search, 1 to 4
  uint8_t language;                 // engine language number
  const uint32_t* attributeTable;   // 256 attribute words
  int32_t lexiconFile;              // the open lexicon file
  uint16_t maxWordLength;           // longest word of the lexicon
  uint16_t attributeRecordsSize;    // bytes of the attribute records
  const unsigned char* attributeRecords;  // 7-byte records
  uint16_t compoundHashSize;        // 0 when the language has none
  const unsigned char* compoundHash;
  uint16_t fragmentBlockSize;       // bytes of the fragment table (8-byte records)
  const unsigned char* fragmentTable;
  uint16_t passTableSize;
  const unsigned char* passTable;   // 13 rows of passCount bytes
  uint8_t passCount;
  uint16_t fixedCorrectionsSize;
  uint8_t closeWordStep;         // 1: the driver looks for close words when the passes found none
  const unsigned char* fixedCorrections;
  const unsigned char** replacementText;  // per fragment record: its replacement field
  const unsigned char** fragmentText;     // per fragment record: its fragment field
  const uint8_t* replacementLengths;      // per record: letters of the replacement, 0 to 4
  const uint8_t* fragmentLengths;         // per record: letters of the fragment, 0 to 4
  uint8_t fragmentPlaces[kSfPlaceBytes];  // place byte of record r at r - 1
  const unsigned char* quadTable;         // the word-beginning table
  int16_t doubleByteMode;                 // 2: double-byte character set
  // Sizes of the three code sections, so that no code reads past them.
  uint16_t codeTextSize;
  uint16_t codeTableSize;
  uint16_t codeLengthsSize;
  // The lexicon's blocks held in memory (block k at k * blockSize), or null:
  // blocks are then read from lexiconFile at blockBase.
  const unsigned char* blockData;
  uint32_t blockDataSize;
  const SfExpandedCodes* expandedCodes;  // null: codes are expanded as they are read
  const SfBlockAnchors* blockAnchors;     // null: blocks are walked anchor by anchor
};

// One request through the spell functions.
struct SfState {
  uint16_t requestCode;          // 3 verify, 5 wildcard, 6 anagram, 100 and up corrections
  int16_t listAll;               // nonzero: accept every word without language rules
  unsigned char* blockBuffer;    // one block (blockSize bytes)
  int16_t heldBlock;             // block held in blockBuffer, -1 for none
  int16_t entryFlags;            // flag word of the slot the last lookup settled on
  uint16_t* slotEntryNumbers;    // six: the entry's attribute number
  SfWorkArea* work;
  // The result list.
  int16_t listWords;
  int16_t listMax;
  int16_t listUsed;
  unsigned char* listText;
  uint16_t listSize;
  uint16_t* listOffsets;
  uint8_t* slotCaseCodes;        // six case codes, 0 to 4
  uint32_t (*slotCapitalMaps)[2];  // six capital maps
  uint8_t wordCaseClass;         // class of the word asked
  uint32_t wordCapitalMap[2];    // capital map of the word asked
  int16_t slotCount;             // slots filled by the last lookup, 0 to 6
  CltState* cliticSplit;         // null when the language has no clitic block
  unsigned char* lastKey;        // cursor into the key list being decoded
  // 0-terminated list of 4-byte keys (one spare key holds the terminator).
  unsigned char methodKeys[kSfMethodKeys + 1][4];
  int16_t methodKeyCount;
  uint16_t quadCount;
  uint16_t quadOffsetBase;
  uint16_t quadBase;
  uint16_t quadPairBase;
  int16_t bruteLimits[5];        // pass-table rows 6, 2, 3, 4, 5
  int16_t endingLevel;           // pass-table row 0
  int16_t method;                // pass-table row 1
  int8_t passNumber;
  int8_t lastPass;
  int16_t candidateLength;
  int16_t wordLength;
  int16_t keyBudgets[4];         // pass-table rows 7 to 10
  int16_t fragmentCount;
  uint8_t fragmentMatches[kSfFragmentMatchBytes];
  int8_t firstDelivered;
  uint8_t closeWordsDone;        // the close-word step ran for this request
  uint8_t soundAlikesDone;       // the sound-alike step ran for this request
  int16_t* scores;               // twenty ranking scores
  uint8_t userDictionaryCheck;   // 1: test accepted words against negative entries
  PdWordRequest* userDictionaryRequest;
  uint16_t searchDid;
  uint8_t userDictionaryMode;    // 1: blocks come from a compressed user dictionary
  uint16_t userDictionaryApplication;
  uint8_t negativesPresent;
  uint8_t anagramLetterCounts[256];
  int16_t anagramMinLength;
  uint32_t compoundCheck;
  HyphenMask hyphenMask;         // hyphenation points of the accepted entry
  int16_t dialectBits;
  int16_t optionBits;
  int16_t wordFlags;             // 0x200: do not reassemble clitics
  uint8_t* slotMarks;            // six: mark position or clitic bits
  uint8_t* slotUsage;            // six: usage bits that admitted the entry
  uint8_t neStripped;            // Czech: the word is handled without its leading "ne"
  uint16_t* slotFlags;           // six flag words
  uint8_t* slotClasses;          // six 6-bit class numbers
  uint8_t* slotExtras;           // six bytes of further bits
  uint32_t blocksDecoded;        // blocks the decoder has walked (a running count)
  // Non-null while a correction pass may make room in a full list: the
  // word as typed, against which the list is ranked before the costlier
  // proposals go (edit_cost_ranking.h).
  const unsigned char* roomWord;
};

// Makes (flag nonzero) or frees (flag 0) the work area at *area: seven
// buffers of `size` bytes in one zeroed allocation. Answers 1 done, 0 when
// memory ran out (null stored) or there was nothing to free. The reference
// instance's lexicon form has a work area of its own, made with its word
// index; its user-dictionary form is this one.
#if !LINGU_REFERENCE
LINGU_API int32_t SFmemory(SfWorkArea** area, int16_t size, uint8_t flag);
#endif
LINGU_API int32_t PDSFmemory(SfWorkArea** area, int16_t size, uint8_t flag);

// Adds `length` bytes of `word` and a NUL to the state's result list. mode 0
// no duplicate check, 1 against every listed word, 2 against the last one.
// Answers 10 added, 11 duplicate, 8 full.
LINGU_API int32_t SFadd1(const unsigned char* word, int16_t length, SfState* state, uint8_t mode);
LINGU_API int32_t PDSFadd1(const unsigned char* word, int16_t length, SfState* state,
                           uint8_t mode);
