// The state of one database handle beside the shared state: its own open
// file, the bit-code reader over the entry text, the word-index work context,
// its part of the table of contents and selection, two position caches and
// the caller's progress callback.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/support/bit_file.h"
#include "engine/userdict/spell_context.h"
#include "reference/core/shared_state.h"

// A position cache: slot i holds a reader's state at position (i + 1) << shift.
struct RE_cache {
  uint16_t used;
  uint16_t shift;
  uint16_t capacity;
  uint16_t slotSize;
  unsigned char* slots;   // the slots behind the record, same allocation
};

// The word-index work context of a handle.
struct RE_work_context {
  uint16_t accessMask;
  SfWorkArea* workArea;          // words of longest index word + 1 bytes
  unsigned char* readerBuffer1;  // copies of the handle's two reader buffers
  unsigned char* readerBuffer2;
  unsigned char* buffer80;
  PdWordRequest* wordRecord;     // with a 65-byte buffer
  unsigned char* wordRecordText;
  uint16_t resultCount;          // 20
  PdWordEntry** resultTable;     // 20 pointers
  PdWordEntry* results;          // 20 entries
  uint16_t four[4];              // derived from word sub-block 250
  uint16_t userDictApp;
  uint8_t indexFilter[2];        // first and second mask
  uint8_t personalMark;
};

struct RE_vdb {
  RE_err_rec* err = nullptr;     // the record of the call that woke the handle
  int32_t file = -1;
  std::vector<unsigned char> readerBuffer1;  // entry-list size
  std::vector<unsigned char> readerBuffer2;  // entry-list size * 8
  // Table of contents part.
  std::vector<uint8_t> codes;          // one byte per selectable node
  std::vector<uint8_t> selectionBitmap;  // entry count / 8 + 1 bytes; empty when none
  const uint8_t* currentSelection = nullptr;
  bool allSelected = true;
  void* listing = nullptr;             // the listing state of the entry-order list
  std::vector<unsigned char> window;   // bitmap window when the bitmaps stay on disk
  uint32_t windowOffset = 0;
  uint32_t windowFill = 0;
  bool windowValid = false;
  uint32_t progressDone = 0;
  uint32_t progressEnd = 0;
  RE_work_context* work = nullptr;
  BitFile* reader = nullptr;
  RE_cache* cache1 = nullptr;          // 40 slots of 6 bytes
  RE_cache* cache2 = nullptr;          // 16 slots of 294 bytes
  std::vector<unsigned char> blockBuffer;
  uint16_t state16 = 0;
  int16_t personalOrdinal = 0;
  unsigned char personalSlots[24][32] = {};
  RE_progress_fn progress = nullptr;
  // The token stream of the handle and the entry formatter's saved page
  // state, each released by the function stored with it.
  void* tokenStream = nullptr;
  void (*releaseTokenStream)(void*) = nullptr;
  void* formatState = nullptr;
  void (*releaseFormatState)(void*) = nullptr;
};

namespace lingu::reference {

// Builds the handle state; 0, or 8 with the stage's code recorded (module
// 510) and nothing left built.
int32_t REintvdb(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block);
// Releases it; 8 when the file could not be closed or the work area was absent.
int32_t REstpvdb(RE_vdb* vdb, RE_db_blk* block);
// Re-derives what the handle points into its own buffers (at every wake).
int32_t REvlock(RE_vdb* vdb);
int32_t REvunlok(RE_vdb* vdb, RE_err_rec* err);

}  // namespace lingu::reference

LINGU_API int32_t RECacheAllocObj(RE_cache** cache, uint16_t slots, uint16_t slotSize);
// The slot of the nearest checkpoint at or below *position (the distance
// still to read left in *position), or null.
LINGU_API unsigned char* RECacheGet(RE_cache* cache, uint16_t* position);
// Stores `state` at a checkpoint position; the distance to the next one.
LINGU_API int16_t RECacheAdd(RE_cache* cache, uint16_t position, const void* state);
LINGU_API unsigned char* RECacheLast(RE_cache* cache);
LINGU_API uint16_t RECacheEntryToPos(const RE_cache* cache, const unsigned char* slot);
LINGU_API void RECacheClear(RE_cache* cache);
LINGU_API void RECacheFreeObj(RE_cache** cache);
