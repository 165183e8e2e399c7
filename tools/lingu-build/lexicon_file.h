// A language data file's main lexicon: the 1024-byte header, the blocks and
// the data area behind them. All integers are big-endian except the literal
// offsets inside the code table.
//
// Data area, directly behind the blocks at (first block + block count) *
// block size, each section as long as the header says: verified-word cache
// pre-fill (u32 at 526), code text (518), code table (520), code lengths
// (522), block index (490), word-beginning table (512), attribute records
// (492), clitic table (494), compound filter (496), linking elements (498),
// linking joins (508), alternative endings (506), fragment pairs (510), fixed
// corrections (514), correction passes (516), repeated-word exceptions (488).
// Format 306 carries no attribute table and no fragment weights of its own;
// format 307 (a lexicon with correction data) has the fragments' place bytes
// behind the last section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/code_table.h"
#include "tools/lingu-build/correction_tables.h"
#include "tools/lingu-build/lexicon_blocks.h"
#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

inline constexpr std::size_t kHeaderSize = 1024;
inline constexpr uint16_t kKindMainLexicon = 6;
inline constexpr uint16_t kLexiconFormat = 306;
inline constexpr uint16_t kLexiconFormatPlaces = 307;
inline constexpr uint16_t kVersionPlain = 5;
inline constexpr uint16_t kVersionSkipDirectories = 6;

// Header offsets.
namespace header {
inline constexpr std::size_t kText = 0, kTextSize = 36;
inline constexpr std::size_t kKind = 384, kLanguage = 386, kVersion = 388, kVersionMinor = 390;
inline constexpr std::size_t kBlockSize = 392, kFirstBlock = 394, kMark = 405;
inline constexpr std::size_t kOptions = 478;
inline constexpr std::size_t kExceptions = 488, kBlockIndex = 490, kRecords = 492, kClitics = 494;
inline constexpr std::size_t kCompoundFilter = 496, kLinkElements = 498, kKeyLength = 500;
inline constexpr std::size_t kBlockCount = 502, kMaxWordLength = 504, kAltEndings = 506;
inline constexpr std::size_t kLinkJoins = 508, kFragments = 510, kWordBeginnings = 512;
inline constexpr std::size_t kFixedCorrections = 514, kPasses = 516;
inline constexpr std::size_t kCodeText = 518, kCodeTable = 520, kCodeLengths = 522;
inline constexpr std::size_t kCodeWidth = 524, kPrefill = 526;
inline constexpr std::size_t kFormat = 700, kCompoundMax = 712, kCompoundMin = 714;
}  // namespace header

struct LexiconOptions {
  int16_t language = kEnglish;
  bool skipDirectories = true;     // lexicon version 6; else 5
  int codeWidth = 0;               // 9 to 12; 0 picks the width that gives the smallest file
  std::size_t blockSize = 1024;
  std::size_t anchorLimit = 4;      // T of the skip directories (4 to 8)
  uint16_t supportedOptions = 128;  // header 478
  std::string mark;                 // 'C' or 'M' after "EN" at 405; empty for none
  // The correction sections (word beginnings, fragments with their place
  // bytes, fixed corrections, passes), or null for none; with them the file
  // has format 307.
  const CorrectionSections* corrections = nullptr;
  // The clitic section (make_clitic_section), or null for none.
  const std::vector<unsigned char>* clitics = nullptr;
  // The compound sections (make_compound_sections), or null for none.
  const struct CompoundSections* compounds = nullptr;
};

struct HeaderValues {
  int16_t language = 0;
  uint16_t version = kVersionSkipDirectories;
  std::size_t blockSize = 1024;
  std::size_t blockCount = 0;
  std::size_t maxWordLength = 0;
  uint16_t supportedOptions = 128;
  std::string mark;
  int codeWidth = 12;
  std::size_t codeTextSize = 0, codeTableSize = 0, codeLengthsSize = 0;
  std::size_t blockIndexSize = 0, recordsSize = 0, cliticsSize = 0;
  std::size_t compoundFilterSize = 0, linkElementsSize = 0, linkJoinsSize = 0, altEndingsSize = 0;
  uint16_t firstPartMax = 0, firstPartMin = 0;
  std::size_t wordBeginningsSize = 0, fragmentsSize = 0, fixedCorrectionsSize = 0, passesSize = 0;
  uint16_t format = kLexiconFormat;
};

// The first block of the file's block numbering (header 394): the blocks
// begin right behind the header at 1024, the data area at (this + block
// count) * block size.
std::size_t first_block_number(std::size_t blockSize);

// Fills the 1024-byte header. Throws when a value does not fit its field.
void write_header(const HeaderValues& values, unsigned char* header);

struct BuiltLexicon {
  std::vector<unsigned char> bytes;  // the whole file
  int codeWidth = 0;
  std::size_t literals = 0, pairs = 0;
  std::size_t blocks = 0, codes = 0, anchors = 0, streamBytes = 0;
  std::size_t entries = 0, records = 0, maxWordLength = 0;
  std::size_t dataAreaOffset = 0;
};

// Builds the file from sorted entries and their records. Throws
// std::runtime_error when the lexicon does not fit the format.
BuiltLexicon build_lexicon(const std::vector<LexiconEntry>& entries,
                           const std::vector<AttributeRecord>& records,
                           const LexiconOptions& options);

// Lays out the file from finished parts (used by build_lexicon).
BuiltLexicon assemble_lexicon(const std::vector<LexiconEntry>& entries,
                              const std::vector<AttributeRecord>& records,
                              const CodeTable& table, const PackedBlocks& blocks,
                              const LexiconOptions& options);

}  // namespace lingu::build
