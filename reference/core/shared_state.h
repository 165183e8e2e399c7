// The shared state of one database file, loaded once per application and
// file and used by all its handles: header values, the section table, the
// tables of the entry and word sections, the table of contents and the word
// index's decoding context. Tables are owned byte copies of the file's
// sub-blocks; everything is addressed by offsets into them, never by
// structures laid over file bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/support/collation.h"
#include "engine/support/files.h"
#include "engine/spell/word_index.h"
#include "reference/core/blocks.h"

namespace lingu::reference {

inline constexpr uint16_t kEntrySection = 1;
inline constexpr uint16_t kWordSection = 2;

// Largest word and headword lengths a database may declare; a longer one is
// refused at load so that no buffer size derived from them can wrap.
inline constexpr uint16_t kMaxDeclaredWord = 4096;

struct SectionRow {
  uint16_t type;
  uint16_t subType;
  uint32_t offset;
  uint32_t size;
};

struct SubBlockRow {
  uint16_t id;
  uint32_t offset;      // from the section's beginning
  uint32_t parameter;
  uint16_t count;
  uint32_t size;
};

// A sub-block read into memory: its bytes and its directory row.
struct SubBlock {
  std::vector<unsigned char> bytes;
  SubBlockRow row{};
  bool present = false;
};

// Table-of-contents node.
struct TocNode {
  uint16_t id;
  uint8_t level;
  uint8_t flags;
  uint32_t first;
  uint32_t last;
  uint16_t next;        // index of the next node outside the subtree, 0 when not given
  uint32_t bitmapOffset;  // offset + 1 into sub-block 50, 0 for none
  uint32_t storedLength;  // bytes of its stored bitmap
};

struct CodePair {
  const unsigned char* second;
  const unsigned char* first;
  uint8_t secondLength;
  uint8_t firstLength;
};

// The word index (word section of sub-type 1 or 2) or the search index
// (sub-type 3).
struct WordIndex {
  bool present = false;
  uint16_t subType = 0;
  SectionRow row{};
  uint16_t decodingValue = 0;   // head 26
  uint8_t listFlags = 0;        // head 92, low byte
  uint16_t bufferSize = 0;      // head 140
  uint16_t readerSize = 0;      // head 148
  int16_t decoderKind = 0;      // head 28
  uint8_t indexKeyLength = 0;   // head 30
  int16_t codeWidth = 0;        // head 32
  int16_t literalLimit = 0;     // head 34
  SubBlock blocks, codeText, codeTable, keys, numbers, pairs, numbers250, clitics;
  SubBlock extra260, extra270, extra290, extra300, search330, search340;
  std::vector<uint32_t> firstNumbers;   // sub-block 310, expanded
  std::vector<CodePair> codePairs;      // sub-block 240
  // The same records as the correction driver reads them: per record its
  // fragment (first field) and replacement (second field) and their lengths.
  std::vector<const unsigned char*> fragmentTexts, replacementTexts;
  std::vector<uint8_t> fragmentLengths, replacementLengths;
  uint16_t four[4] = {};                // derived from sub-block 250
  std::vector<unsigned char> collation; // sub-block 320 as stored (or empty)
  ColTab collationTable{};              // points into `collation` or into identity
  std::vector<unsigned char> identity;  // the identity table's block
  std::vector<uint16_t> collationWords; // sub-block 320's values, host order
};

}  // namespace lingu::reference

// The shared database state.
struct RE_rdb {
  _SLPATH directory;
  char fileName[256];
  std::vector<lingu::reference::SectionRow> sections;
  uint16_t userDictApp = 0;
  // Header values.
  uint32_t stamp = 0;
  uint16_t identifier = 0;
  uint16_t databaseType = 0;
  uint16_t formatLevel = 0;
  uint16_t language = 0;
  uint16_t attributes = 0;
  uint16_t headBlockSize = 0;   // bytes
  // Facts that REdb copies.
  int32_t entryCount = 0;
  uint32_t entrySectionValue = 0;
  uint16_t entryChunkSize = 0;
  uint16_t longestIndexWord = 64;
  uint16_t longestHeadword = 0;
  uint16_t entryListSize = 64;
  uint16_t stringTableSize = 0;
  int32_t wordIndexCount = 0;
  uint32_t tableBytes = 0;
  // Entry layout: bit 0x01 layout 1, 0x02 layout 2, 0x80 entry flag 0x02,
  // 0x100 the search index's flag 0x40.
  uint16_t layout = 0;
  uint8_t wordFlagByte = 0;
  bool searchIndex = false;
  // Entry section.
  bool entrySection = false;
  lingu::reference::SectionRow entryRow{};
  uint32_t textSectionSize = 0;
  uint16_t codeWidth = 0;
  uint32_t codeMask = 0;
  uint32_t textBlockBytes = 0;
  uint16_t groupShift = 0;       // log2 of the head value at 114
  uint32_t tocThreshold = 0;
  uint16_t bitmapLimitValue = 0; // head 128
  lingu::reference::SubBlock groups, stringOffsets, stringLengths, strings;
  lingu::reference::SubBlock tokenTable1, tokenTable2;
  uint32_t groupCount = 0;
  uint32_t stringCodeCount = 0;  // element count of sub-block 20
  uint32_t codesInUse = 0;
  uint32_t endCode = 0;
  // Table of contents.
  std::vector<lingu::reference::TocNode> tocNodes;  // plus one zero node
  uint16_t tocCount = 0;
  std::vector<RE_toc_item> selectable;
  bool selectableBuilt = false;
  uint32_t bitmapsFileOffset = 0;  // sub-block 50 in the file
  uint32_t bitmapsSize = 0;
  bool bitmapsPresent = false;
  std::vector<unsigned char> bitmaps;  // held in memory when within the limit
  uint32_t bitmapWindow = 0;           // 0: in memory; else the window's size
  // Word index and search index.
  lingu::reference::WordIndex words;
  lingu::reference::WordIndex search;
  RfContext context{};
  uint16_t handleBufferSize = 0;   // the larger head value at 140
};

namespace lingu::reference {

// Loads the file named by `path` into `rdb`: 0, or 8 with an internal code
// recorded (module 500 or the section loader's 445). Nothing stays loaded on
// failure.
int32_t REintrdb(const RE_path_rec* path, RE_rdb* rdb, RE_err_rec* err);
// Reads the section table and every section of an open file.
int32_t REhdrchk(const unsigned char* header, int32_t file, uint16_t language, RE_rdb* rdb,
                 RE_err_rec* err);
// Releases every table of the state (the state itself stays the caller's).
int32_t REstprdb(RE_rdb* rdb);
// 0 when the file can be opened, else 8.
int32_t verifyDBFiles(const RE_path_rec* path);
// Positions `file` at the section of (type, subType) plus offset.
int32_t RELFSeek(uint16_t type, uint16_t subType, int32_t file, const RE_rdb* rdb,
                 uint32_t offset, uint16_t whence);
// Points the decoding context at the tables the state holds (after a load
// and at every first wake).
void RErlock(RE_rdb* rdb);
void RErunlok();

// Section loaders (section_loaders.cpp).
int32_t load_entry_section(int32_t file, const SectionRow& row, const unsigned char* head,
                           uint16_t headSize, RE_rdb* rdb, RE_err_rec* err);
int32_t load_word_section(int32_t file, const SectionRow& row, const unsigned char* head,
                          uint16_t headSize, RE_rdb* rdb, RE_err_rec* err);
// Reads one sub-block by its directory row; false on a read failure.
bool read_sub_block(int32_t file, const SectionRow& section, const SubBlockRow& row,
                    SubBlock* out);

}  // namespace lingu::reference
