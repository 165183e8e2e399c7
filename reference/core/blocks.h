// The reference engine's control blocks. A caller holds a pointer to each
// block it uses; only REmemory makes, resets and frees them. A block made for
// a database copies the database stamp and the buffer sizes from the database
// block it was made against, so a block of an older build is recognised.
//
// The fields listed here are those that REmemory and the core set; the calls
// that work on a block own the meaning of its state fields.
#pragma once

#include <cstdint>

#include "reference/core/error_record.h"

// Progress callback of a database: (position reached, end position); a
// nonzero answer asks a running scan to stop.
typedef uint32_t (*RE_progress_fn)(uint32_t done, uint32_t total);

// A database file named by its directory (ending with the path separator)
// and its file name; both texts belong to the caller.
struct RE_path_rec {
  char* directory;
  char* fileName;
};

// Structure ids of REmemory.
enum : uint16_t {
  kReAppBlock = 510,
  kReDbBlock = 520,
  kReIdxLstBlock = 530,
  kReEntLstBlock = 540,
  kReEntBlock = 550,
  kReTokenBlock = 555,
  kReSearchBlock = 560,
  kReStrTabBlock = 565,
  kReSelectMap = 575,
  kReEtParBlock = 590,
  kReNavBlock = 595,
  kReFormatBlock = 597,
  kReConceptBlock = 598,
  kReXrefBlock = 599,
  kRePdBlock = 600,
  kRePdEditBlock = 610,
};

struct RE_app_blk {
  int16_t applicationId;   // -1 when registration failed
  uint8_t attributes[4];
  char version[9];         // "2.3", NUL-padded
  RE_err_rec* err;
};

// A caller's selection map to intersect a selection with.
struct RE_select_map {
  uint32_t stamp;
  uint8_t* bitmap;         // bit n (LSB of byte n / 8 first) for entry n
};

// One selectable table-of-contents node as the caller sees it.
struct RE_toc_item {
  uint16_t nodeId;
  uint8_t level;
};

struct RE_db_blk {
  RE_path_rec* path;
  uint16_t requestedMask;
  RE_progress_fn progress;
  int16_t applicationId;
  uint16_t databaseType;
  uint8_t factFlags;
  uint8_t furtherFlags;
  uint8_t spare[2];
  uint16_t language;
  uint16_t attributes;
  uint32_t stamp;
  uint16_t identifier;
  int16_t handleId;
  int32_t entryCount;
  uint32_t entrySectionValue;
  uint16_t entryChunkSize;
  uint16_t longestIndexWord;
  uint16_t longestHeadword;
  uint16_t entryListSize;
  int32_t wordIndexCount;      // element count of word sub-block 230
  uint16_t stringTableSize;
  uint32_t tableBytes;
  // Selection (table of contents): filled at open, codes written by the caller.
  uint16_t selectableCount;
  const RE_toc_item* selectable;
  uint32_t codesStamp;
  uint8_t* codes;              // one byte per selectable node
  RE_select_map* callerMap;    // may be null
  const uint8_t* selection;    // out; null: every entry selected
  const uint8_t* indexFilterCodes;  // up to 8 bytes, may be null
  RE_err_rec* err;
  RE_path_rec* secondPath;     // companion database of the concept query
};

struct RE_idxlst_blk {
  unsigned char* word;         // longest index word + 1
  uint8_t* workArea;           // four bytes
  uint32_t stamp;
  uint16_t capacity;
  uint32_t resultSize;         // capacity * (longest index word + 1)
  unsigned char* results;
  RE_err_rec* err;
  uint16_t count;
  uint8_t flag;
  uint16_t state16[2];
  uint32_t state32;
  int16_t handleId;
  uint16_t wordSize;           // longest index word + 1 of the owner
  // The word lists' fields (REidxlst).
  int16_t anagramLength;       // 0: the word's own length
  uint8_t capitalMode;         // 2 the same class, 3 at least the word's, else none
  const uint8_t* indexFilterCodes;  // may be null
  int16_t blockNumber;         // 147: in; 180: out
  uint8_t exactFlag;           // 260: out
  uint8_t phraseFlag;          // 260: out
  uint8_t fullText;            // over the full-text word index
  // Function 150: the word's four part-of-speech bytes are in the work area.
  uint32_t inflection;         // handed to the word-index decoder unchanged
  uint8_t category;            // the word's category number
};

struct RE_entlst_item {
  int32_t entry;
  unsigned char* headword;
  uint8_t data[10];
};

struct RE_entlst_blk {
  unsigned char* word;         // longest headword + 1
  unsigned char* second;       // longest index word + 1
  RE_entlst_item* items;
  unsigned char* headwordText; // capacity * (longest headword + 1)
  uint32_t stamp;
  uint16_t capacity;
  RE_err_rec* err;
  uint16_t count;
  uint16_t stateA;
  uint8_t stateB;
  uint16_t stateC;
  uint32_t stateD;
  int16_t handleId;
  uint16_t variantFlags;
  uint16_t wordSize;           // longest headword + 1 of the owner
  uint16_t secondSize;         // longest index word + 1 of the owner
};

struct RE_ent_blk {
  int32_t entry;
  int16_t handleId;
  uint16_t savedPosition;
  uint32_t positionFree;
  uint32_t stamp;
  uint16_t chunkSize;
  uint16_t tocPosition;
  RE_err_rec* err;
  uint16_t textLength;
  unsigned char* text;
  uint16_t state16[3];
  uint32_t state32;
};

// One display token of an entry (REtoken): its text in the block's text
// area (not NUL-terminated), its class, group mark, flags and style bits.
struct RE_token {
  unsigned char* text;
  uint8_t length;
  uint8_t tokenClass;   // 0 to 36; 42 identifier anchor, 43 reference anchor
  uint8_t groupMark;
  uint8_t flags;        // 0x01 line break ... 0x80 hit (token_stream.h)
  uint8_t style;        // 0x01 bold ... 0x80 not shown
};

struct RE_token_blk {
  uint32_t entry;              // caller: 1 to the entry count
  int16_t handleId;            // caller
  uint16_t state16;            // cleared by REmemory
  uint32_t state32;
  uint8_t blockFlags;          // 0x02: the last batch held tokens back for NEAR
  uint8_t termCount;           // caller: 0 switches search-term marking off
  uint16_t textUsed;
  unsigned char** terms;       // caller: NUL-terminated search terms
  uint16_t matchFunction;      // caller: 145 whole words, 220 substrings
  uint8_t caseMode;            // caller: 2 exact, else letter case ignored
  uint32_t stamp;
  uint16_t capacity;           // token records; eight text bytes per record
  uint16_t position;           // token index of the next 490 batch's first token
  uint16_t tocPosition;        // function 160
  RE_err_rec* err;
  int16_t delivered;           // records filled by the last call
  unsigned char* textArea;     // capacity * 8 bytes
  RE_token* tokens;
  int16_t nearWindow;          // caller: words between a term and its partner
  uint8_t nearPartners[9];     // caller: byte k the partner of term k, 0 none
  uint8_t carriedMarks[8];     // NEAR marks of held-back tokens
};

struct RE_search_hit {
  uint32_t value;
  unsigned char* text;
};

struct RE_search_blk {
  unsigned char* query;        // 1024 bytes
  RE_search_hit* hits;
  unsigned char* hitText;
  uint32_t stamp;
  uint16_t capacity;
  RE_err_rec* err;
  uint32_t state32[2];
  uint16_t count;
  uint8_t state8;
  uint16_t state16;
  int16_t handleId;
  uint16_t textSize;
  // Boolean search (written by the caller before command 470 or 240).
  uint8_t caseMode;            // 1 letter case ignored; 2 and 3 exact
  uint16_t nearWindow;         // words within which NEAR holds; 0 means 8, at most 64
  // Set when a search begins: the database's stop list (32-byte rows).
  const unsigned char* stopList;
  uint16_t stopListSize;
};

struct RE_strtab_blk {
  unsigned char* buffer;       // string-table size + 1
  uint32_t stamp;
  RE_err_rec* err;
  uint16_t state16[5];
  int16_t handleId;
  uint16_t bufferSize;
};

struct RE_etpar_blk {
  unsigned char* buffer;       // longest headword + 1
  RE_err_rec* err;
  RE_db_blk* database;
  unsigned char* listWord;
  RE_entlst_item* listItems;
  uint16_t itemCount;
  int16_t entryIndex;
  uint8_t flag;
  void* parsed;                // the parsed entry, kept across resets
};

struct RE_nav_blk {
  unsigned char* headword;     // longest headword + 1
  uint32_t stamp;
  RE_err_rec* err;
  int32_t entry;
  uint32_t state32[2];
  uint8_t flag;
  int16_t handleId;
  uint16_t bufferSize;
};

struct RE_format_blk {
  RE_token_blk* tokens;        // caller: the entry's token stream
  uint16_t pagePosition;       // token position of the next page
  const char* groupTemplate;   // caller, HTML: "&IFNO" and "&IFCR" placeholders
  const char* fontEntries[10]; // caller, RTF: further font-table entries
  const char* styleTexts[47];  // caller, RTF: replacements of style rows
  uint16_t pageWidth;          // caller, RTF: table width in twips, 0 for 10800
  uint16_t outputSize;
  uint8_t flags;               // 0x01 a table tag skipped, 0x02 a special character
  RE_err_rec* err;
  uint16_t outputLength;
  unsigned char* output;       // the page, NUL-terminated
};

struct RE_concept_blk {
  unsigned char* buffers[5];   // 4096, 2048, 2048, 4096 and 4096 bytes
  RE_err_rec* err;
  int16_t handleId;
  // Concept query (written by the caller before function 570): the search
  // block whose query is the question, the open database, the application
  // in which the companion database of related words is opened, and whether
  // related words are added.
  RE_search_blk* search;
  RE_db_blk* database;
  RE_app_blk* application;
  uint8_t relatedWords;
  // Results of function 580, best first.
  uint32_t results[50];
  uint16_t resultCount;
  // The prepared terms (function 570 to the end of 580): their number and
  // their weights, one per term in text order.
  uint16_t termCount;
  const float* termWeights;
  const float* queryWeights;
};

struct RE_xref_blk {
  char reference[64];
  unsigned char* result;
  uint16_t resultSize;
  RE_err_rec* err;
  int16_t handleId;
  // Cross-reference resolution (written by the caller): the application in
  // which the search opens its own handle and the database to search; the
  // entry found comes back in `entry` (0 for none).
  RE_app_blk* application;
  RE_path_rec* path;
  uint32_t entry;
};

// A personal thesaurus dictionary: what the caller names before an open and
// what the open reports.
struct RE_pd_blk {
  int16_t applicationId;
  int16_t handleId;            // the database handle
  char fileName[256];
  char directory[261];         // ending with the path separator
  char newFileName[256];       // not empty: a save writes under this name
  char newDirectory[261];
  char workDirectory[261];     // temporary files; empty: the file's directory
  char description1[68];
  char description2[12];
  char description3[68];
  char description4[68];
  char shortText[12];
  uint16_t shortValue;
  int16_t pdHandle;            // out: the personal-dictionary handle
  uint16_t identifier;         // out: the database's (the file's after -2046)
  uint32_t stamp;
  uint16_t language;
  uint16_t openMode;           // 700 read-only, 710 editable
  uint16_t headerValue;
  uint32_t counts[4];          // headword changes, text additions, compressed headwords, texts
  uint16_t longestHeadword;
  uint16_t carried1;
  uint16_t carried2;
  uint32_t carried3;
  RE_err_rec* err;
};

// An edit of a personal thesaurus dictionary.
struct RE_pdedit_blk {
  int16_t pdHandle;
  int32_t entryNumber;
  char headword[68];
  uint16_t labelCode;
  char* commandText;           // the caller's; function 920
  int32_t fillLevel;
  RE_err_rec* err;
};

// Makes (470), resets (460) or frees (480) the block of `id` at *slot; owner
// is the application block (for 520) or the database block (for the blocks
// made for a database). Answers 0 or 8; records nothing.
LINGU_API int32_t REmemory(void** slot, void* owner, uint16_t id, uint16_t command,
                           uint16_t count);
