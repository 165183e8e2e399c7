// The Finnish module's working state: the records its analysis makes, the
// loaded sections of the morph file and the hyphenator's tables, all in one
// `MorfoContext` that the word layer allocates zero-filled beside the request
// and that the module never frees. Everything the module changes lives here
// or in the request, so contexts of different requests share nothing but the
// constant tables.
#pragma once

#include <cstdint>

#include "engine/proof/language_modules.h"
#include "modules/finnish/bit_sets.h"

namespace lingu::finnish {

inline constexpr int kMaxWord = 64;

// A word record: length, a reserved byte, the letters (NUL-terminated).
struct WordRecord {
  uint8_t length;
  uint8_t reserved;
  unsigned char text[kMaxWord + 2];
};

// A main-lexicon record: the ending text and the attribute bytes A0-A2.
struct LexiconRecord {
  unsigned char text[4];
  uint8_t length;
  uint8_t a[3];
};

// One entry of the trie found by a walk.
struct TrieHit {
  uint8_t keyEnded;
  uint16_t recordIndex;
  LexiconRecord record;
  uint8_t keyUsed;
  uint8_t keyUsedWithEnding;
  uint32_t capitalMap;
};

struct MatchRecord {
  uint8_t kind;      // 0 the whole stem matched, 1 a split
  uint8_t split;     // letters of the word before the matched part
  TrieHit* hit;
  uint32_t capClass;
  uint32_t capMap[2];
  MatchRecord* next;
};

// A lexical record: a word part found in a lexicon.
struct LexicalRecord {
  uint32_t kind;     // 1 main lexicon, 2 intermediate lexicon or rule fallback
  Set16 features;
  uint8_t split;
  uint16_t modifierIndex;
  uint32_t capClass;
  uint32_t capMap[2];
  uint32_t entryRef;
};

// The divider interpreter's state; divider records are copies of it.
struct JaotinState {
  Set18 positions;   // boundaries: positions of the first letter of each ending
  Set16 features;
  uint8_t slots[10];
  uint32_t stemClass;  // 0 none, 1 front, 2 back
  uint8_t hit;
};

// A candidate lexicon form made by the modifier rules.
struct ModifierRecord {
  WordRecord word;
  Set16 features;
  uint8_t stemLength;
  uint32_t ruleCode;
  uint32_t ruleMode;
  uint16_t jaotinIndex;
};

struct BlockDescriptor {
  uint8_t width[6];  // subtree size, inline count, string index, record index, suffix length, unused
  uint32_t unused1;
  uint32_t size;
  uint32_t unused2;
};

struct BlockEntry {
  uint32_t held;            // bytes held in memory
  uint32_t filePosition;    // file position of the first byte not in memory
  uint32_t blockStart;      // file position of the block's first byte
  uint32_t size;            // the block's size in bytes
  unsigned char* memory;    // the memory copy, or null
};

// Bit cursor of one trie walk.
struct BitCursor {
  uint8_t bit;
  const unsigned char* memory;
  const unsigned char* current;
  uint32_t filePosition;    // file position of the first byte after `memory`
  int32_t available;        // bytes available from `current`
  uint64_t consumed;        // bits read since the block's start
  uint64_t limit;           // the block's size in bits
  bool failed;              // a read past the block or a failed refill
};

struct IntermEntry {
  uint32_t packed;  // bits 31-21 next entry, 20-16 length, 15-0 body offset
  uint8_t classIndex;
};

struct DividerNode {
  uint8_t bytes[31];
};

struct DividerAction {
  uint8_t condition;
  uint8_t letters1;
  uint8_t letters2;
  uint8_t continuation;
  uint8_t features;
  uint32_t kind;
  uint8_t next;
};

struct ModifierKey {
  uint32_t key;
  uint16_t next;
  uint16_t firstRule;
};

struct ModifierRule {
  uint16_t next;
  uint16_t change;
};

struct ChangeRecord {
  int8_t drop;
  int8_t lengthCondition;
  int8_t stemOffset;
  uint8_t ruleCode;
  uint8_t ruleMode;
  uint8_t replacement;
  uint8_t condition;
  uint8_t modeSet;
};

inline constexpr int kHyphTable = 9300;
inline constexpr int kHyphWork = 124;

struct HyphenationState {
  unsigned char letters[kHyphWork + 2];
  uint16_t classes[kHyphWork + 2];
  uint16_t values[kHyphWork + 12];  // room for a pattern offset beyond the word
  uint16_t plusMarks[kHyphWork];
  uint16_t minusMarks[kHyphWork];
  uint16_t blankIndex;
  uint8_t option;
  uint8_t secondOption;
  uint8_t defaultsApplied;
  uint8_t margins[8];
  unsigned char* chars;
  uint16_t* links;
  uint16_t count;  // entries of the character table
};

struct MorfoContext {
  JaotinState* jaotinSlots[32];
  JaotinState** jaotinBase;
  ModifierRecord* muokkainSlots[64];
  ModifierRecord** muokkainBase;
  LexicalRecord* lexSlots[40];
  LexicalRecord** lexBase;
  uint16_t jaotinCount, muokkainCount, lexCount;
  uint16_t analysisCount;
  uint32_t searchMode;
  uint8_t stopSearch;
  uint8_t overflow;
  uint16_t wordFlags;
  uint8_t capClass;
  uint32_t capMap[2];
  const char* morphDir;
  uint32_t status;
  uint32_t hyphenMask[2];
  uint8_t hyphenate;
  uint8_t initialised;
  uint8_t options;
  WordRecord word;

  // Divider rules.
  DividerNode* dividerNodes;
  DividerAction* dividerActions;
  Set16* dividerFeatures;
  Set8* dividerLetterSets;
  std::array<uint16_t, 5>* dividerContinuations;
  std::array<uint16_t, 5>* dividerNodeSets;
  uint8_t dividerCounts[6];
  uint8_t rootNode;
  JaotinState state;
  JaotinState* jaotinPool;
  uint8_t feature74;

  // Modifier rules.
  ModifierKey* modifierKeys;
  ModifierRule* modifierRules;
  ChangeRecord* changes;
  Set16* modifierFeatures;
  unsigned char* replacements;
  uint16_t* modifierBuckets;
  uint16_t modifierCounts[5];
  ModifierRecord* muokkainPool;

  // Matches and trie hits.
  int16_t matchCount;
  MatchRecord* matchSlots[20];
  uint8_t matchFirst, matchPending;
  TrieHit searchNodes[20];
  int searchNext;
  TrieHit* searchHits[20];
  MatchRecord* matchPool;
  LexicalRecord* lexPool;

  // Intermediate lexicon.
  unsigned char intermWindow[64];
  uint16_t intermWindowOffset;
  uint8_t intermWindowValid;
  uint32_t intermBodyPosition;
  uint16_t intermBodySize;
  IntermEntry* intermEntries;
  uint16_t intermEntryCount;
  std::array<uint16_t, 6>* intermClasses;
  uint16_t intermClassCount;
  uint8_t firstTable[29], middleTable[29], lastTable[29];
  uint16_t buckets[2888];

  // Main lexicon file.
  int32_t lexFile;
  int32_t windowFile;
  uint16_t windowSize;
  uint32_t windowPos;
  uint8_t windowValid;
  uint8_t filePositionKnown;   // the morph file stands at filePosition (no seek needed)
  uint32_t filePosition;
  uint32_t seeks, reads;       // on-demand seeks and reads of the morph file, for measurements
  unsigned char* windowBuffer;
  BlockEntry* blockTable;
  unsigned char* lexData;
  BlockDescriptor* descriptors;
  unsigned char** stringPointers;
  uint8_t* stringLengths;
  LexiconRecord* lexRecords;
  uint16_t dataBytes, stringCount, skippedTextBytes, textBytes, recordCount, reservedEntries;
  uint8_t blockCount;
  uint32_t totalSize;
  uint16_t frequencyFlag;
  uint8_t firstLetterBlock[256];

  // Alternatives written into the request.
  unsigned char* altStart;
  unsigned char* altNext;
  unsigned char* altEnd;
  uint8_t altCount;
  uint8_t altBytes;
  uint8_t harmonyTarget;  // 1 front, 2 back: the class a harmony alternative converts to

  uint16_t setArea[256];
  uint16_t* setNext;
  Set18 setSpare;

  const uint32_t* attributes;
  struct {
    uint32_t map[2];
    uint8_t capClass;
  } capIn;
  struct {
    uint32_t map1[3];
    uint32_t map2[3];
    uint8_t capClass[3];
    uint8_t count;
  } capOut;
  uint8_t apostrophePos;
  uint8_t tripleVowelPos;
  HyphenationState hyph;
  uint32_t cacheBudget;
};

// The message sink: nothing is shown, logged or returned.
void MorfoError(const char* text);

// Loading (morph file sections) and release.
int MorfoInit(int op, const char* name, const char* dir, MorfoContext* c);
int MorfoEnd(MorfoContext* c);
int GetLexicon(const char* name, MorfoContext* c);
void CloseLex(MorfoContext* c);
int Skipheader(int32_t file);
int ReadLexiconHeader(const char* name, MorfoContext* c);
int ReadLexiconBlocks(uint32_t budget, MorfoContext* c);
int GetFrqLex(int32_t file);
void StartBits(BitCursor* k, const BlockEntry* b);
int CheckPtr(BitCursor* k, MorfoContext* c);
uint8_t UCGetNBits(int n, BitCursor* k, MorfoContext* c);
uint16_t UI2BGetNBits(int n, BitCursor* k, MorfoContext* c);
uint32_t UI4BGetNBits(int n, BitCursor* k, MorfoContext* c);
void IncrNBits(uint64_t n, BitCursor* k);
int GetIntermLex(uint16_t* count, MorfoContext* c);
void CloseIntermLex(MorfoContext* c);
int GetJaotin(uint8_t* nodes, uint8_t* actions, MorfoContext* c);
void CloseJaotin(MorfoContext* c);
int GetMuokkain(uint16_t* keys, uint16_t* rules, MorfoContext* c);
void CloseMuokkain(MorfoContext* c);

// Reads `n` bytes of a section in pieces behind a 1024-byte buffer.
struct SectionReader {
  int32_t file;
  unsigned char buffer[1024];
  uint32_t have;       // bytes in the buffer
  uint32_t used;       // bytes of the buffer consumed
  uint32_t unread;     // bytes of the section not yet read from the file
  bool failed;
};
bool section_begin(SectionReader* r, int32_t file, uint32_t length);
// The next n bytes (n <= 1024), or null when the section or the file ends.
const unsigned char* section_take(SectionReader* r, uint32_t n);

// Analysis.
int Morfo_Interpretation(MorfoContext* c, const unsigned char* text, int length, int* count);
int AnalyseWord(WordRecord* word, LexicalRecord* parent, MorfoContext* c);
int SplitCompound(WordRecord* word, WordRecord* plain, LexicalRecord* parent, int subPart,
                  MorfoContext* c);
void ConversionInit();
void CnvInput(const WordRecord* word, WordRecord* converted, uint32_t* codes, WordRecord* plain,
              uint32_t* harmony, uint8_t* triple, MorfoContext* c);
void VowelCodeVariant(int mode, uint32_t* code);
void SetCharflags(WordRecord* word, uint8_t* apostrophe, MorfoContext* c);
void ReverseWord(unsigned char* text);
uint32_t letter_code(unsigned char c);

// Main lexicon.
void InitSearch(MorfoContext* c);
int SearchFromLexicon(const unsigned char* key, const unsigned char* ending, int endingLength,
                      int exact, MorfoContext* c);
int MakeWordSearch(const WordRecord* word, int mode, LexicalRecord* parent, int modifier,
                   MorfoContext* c);
int MakeLexRecord(MorfoContext* c);
int MakeAlternative(int position, unsigned char ch, int mode, MorfoContext* c);
void MakeCapRecord(const uint8_t a[3], MatchRecord* out, const LexicalRecord* parent, int split,
                   int length, const unsigned char* text, MorfoContext* c);

// Intermediate lexicon, divider and modifier rules, interpreters.
int IntermLexSearch(int mode, JaotinState* state, const WordRecord* word, uint32_t harmony,
                    LexicalRecord* parent, int subPart, uint8_t* found, MorfoContext* c);
int MorfoBestAlternative(MorfoContext* c);
int MakeJaotinRecord(MorfoContext* c);
uint8_t FindStemBoundary(const Set* positions, int length);
int MakeMuokkainRecord(MorfoContext* c);
void Muokkain(const WordRecord* word, LexicalRecord* parent, MorfoContext* c);
void Interpret(const WordRecord* converted, const uint32_t* codes, const WordRecord* plain,
               LexicalRecord* parent, uint32_t harmony, int subPart, MorfoContext* c);

// Hyphenation.
int inithyphen(const char* dir, const char* name, HyphenationState* h);
void EndHyphen(HyphenationState* h);
int Hyphenate(const unsigned char* text, unsigned char* out, uint32_t mask[2], int16_t offset,
              HyphenationState* h, uint8_t left, uint8_t right);
uint8_t LMargin(const uint8_t margins[8], uint8_t subPart, int length);
uint8_t RMargin(const uint8_t margins[8], uint8_t subPart, int length);

// The context's fixed parts: the record pools' slot bases.
inline bool is_vowel(const MorfoContext* c, unsigned char ch) {
  return (c->attributes[ch] & 0x10000000u) != 0;
}

}  // namespace lingu::finnish
