// The main-lexicon file of a language: the 1024-byte header, the lexicon's
// blocks and the sections of its data area, loaded into memory when the
// language opens and handed to the spell functions through an SfContext.
//
// Every size and offset of the header is checked against the file before
// anything is read; a file that breaks the format fails the open with the
// language open's failure bits and leaves nothing allocated.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

namespace lingu::LINGU_INSTANCE_NS {

inline constexpr uint32_t kLexiconHeaderSize = 1024;

// Sections of the data area, in file order.
enum LexiconSection : int {
  kSectionPrefill,             // verified-word cache records (6 bytes each)
  kSectionCodeText,            // text of the literal codes
  kSectionCodeTable,           // two bytes per code
  kSectionCodeLengths,         // one byte per code
  kSectionBlockIndex,          // one key per block
  kSectionWordBeginnings,      // the word-beginning table
  kSectionAttributeRecords,    // 7-byte entry records
  kSectionClitics,             // hashed clitic table
  kSectionCompoundHash,        // compound first-part filter
  kSectionLinkingElements,     // compound linking elements
  kSectionLinkingJoins,        // compound linking joins
  kSectionAlternativeEndings,  // compound alternative endings
  kSectionFragments,           // 8-byte fragment records
  kSectionFixedCorrections,    // NUL-terminated key and replacement strings
  kSectionPasses,              // correction pass table, 13 rows
  kSectionExceptions,          // repeated-word exception list (text)
  kSectionCount
};

// Failure bits of the language open.
enum : uint32_t {
  kLexiconLanguageMismatch = 0x1,
  kLexiconCannotOpen = 0x4,
  kLexiconNoMemory = 0x8,
  kLexiconBadHeader = 0x10,
  kLexiconReadFailed = 0x20,
  kLexiconSeekFailed = 0x40,
  kLexiconOldFormat = 0x4000,  // format 305 or less, or no attribute table for the language
};

// The header values the open reads.
struct LexiconHeader {
  uint8_t language;             // 387; 0 read as 19
  uint16_t version;             // 388
  uint16_t blockSize;           // 392
  uint16_t firstIndexBlock;     // 394
  unsigned char mark[3];        // 405-407: "EN" followed by 'C' or 'M'
  uint16_t optionsSupported;    // 478
  uint8_t keyLength;            // 501
  uint16_t keyCount;            // 502
  uint16_t maxWordLength;       // 504
  uint16_t codeWidth;           // 524
  uint16_t format;              // 700
  uint16_t maxFirstLength;      // 712
  uint16_t minFirstLength;      // 714
  uint32_t dataStart;           // file offset of the data area
  uint32_t sectionSize[kSectionCount];  // as the header gives them
};

// A loaded lexicon. Sections of size 0 have a null pointer; the exception
// list and the fixed corrections carry a NUL behind their bytes.
struct LexiconFile {
  int32_t handle;                // the open file, -1 when closed
  LexiconHeader header;
  unsigned char* section[kSectionCount];
  uint32_t sectionSize[kSectionCount];
  unsigned char* blockIndex;     // blockCount keys of 4 bytes, blank padded
  int16_t literalLimit;
  uint32_t ownAttributes[256];   // the lexicon's own attribute table (format 308 and above)
  const uint32_t* attributeTable;
  unsigned char* blocks;         // the blocks, when held in memory
  uint32_t blocksSize;
  uint16_t fragmentCount;        // records of the fragment section
  const unsigned char** replacementText;
  const unsigned char** fragmentText;
  uint8_t* replacementLengths;
  uint8_t* fragmentLengths;
  uint8_t places[kSfPlaceBytes]; // place byte of fragment record r at r - 1
  SfExpandedCodes expanded;      // the codes' texts, for the decoder
  const SfBlockAnchors* anchors; // where the blocks' anchors lie, for verifications
};

// Opens dir + name and loads it. `language` is the language asked: 0 takes
// the lexicon's own, which is then stored there. With `holdBlocks` the blocks
// are read into memory too, so that lookups read no file. Answers 0, or 8
// with `failure` bits set (nothing stays open or allocated).
int32_t lexicon_open(const char* dir, const char* name, uint8_t* language, LexiconFile* lexicon,
                     uint32_t* failure, bool holdBlocks);

// Points a zero-filled context at the loaded lexicon (its language is kept
// when set).
void lexicon_fill_context(const LexiconFile* lexicon, SfContext* context);

// Sets the state's fields that come from the lexicon: the word-beginning
// table's fields, the fragment count, the held block and the clitic block's
// table (when the state has a clitic block).
void lexicon_prepare_state(const LexiconFile* lexicon, SfState* state);

// Closes the file and frees everything the open made.
void lexicon_close(LexiconFile* lexicon);

}  // namespace lingu::LINGU_INSTANCE_NS
