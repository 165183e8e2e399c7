/*
 * Builds, wakes and tears down the private state of one database handle, and keeps position caches
 * that let a reader resume from a stored state. REintvdb acquires its resources in stages; a stage
 * that fails goes through release, which copes with a half-built handle. REvlock points the work
 * context at the handle's own buffers and must run again whenever these may have moved. A cache
 * has a fixed number of slots: when positions outgrow it, RECacheAdd doubles the spacing and drops
 * every other slot.
 */
#include "reference/core/handle_state.h"

#include <cstdlib>
#include <cstring>

#include "reference/core/toc.h"

namespace lingu::reference {

namespace {

constexpr uint16_t kWordRecords = 20;
constexpr size_t kBuffer80 = 80;
constexpr size_t kRecordText = 65;

// The context comes from calloc, so pointers of stages not yet reached are null and a partly
// filled context can be freed too. readerBuffer1 and readerBuffer2 are borrowed from the handle's
// vectors and are not freed here.
void free_work(RE_work_context* work) {
  if (work == nullptr) return;
  if (work->workArea != nullptr) PDSFmemory(&work->workArea, 0, 0);
  free(work->buffer80);
  free(work->wordRecordText);
  free(work->wordRecord);
  free(work->resultTable);
  free(work->results);
  free(work);
}

// Everything REintvdb built, in reverse order.
void release(RE_vdb* vdb) {
  RECacheFreeObj(&vdb->cache2);
  RECacheFreeObj(&vdb->cache1);
  vdb->cache1 = vdb->cache2 = nullptr;
  SFFreeBFObj(&vdb->reader);
  vdb->reader = nullptr;
  free_work(vdb->work);
  vdb->work = nullptr;
  // REstpvdb has already closed the file and set -1 by now, so this closes it only after a failed
  // build.
  if (vdb->file >= 0) SLClose(vdb->file);
  vdb->file = -1;
  vdb->readerBuffer1.clear();
  vdb->readerBuffer2.clear();
  vdb->blockBuffer.clear();
}

}  // namespace

int32_t REintvdb(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block) {
  RE_err_rec* err = block->err;
  auto fail_api = [&](int16_t code) {
    REErrAPI(err, kReError, code, kModHandleState);
    REtocstp(nullptr, vdb, block, 0);
    release(vdb);
    return kReError;
  };
  auto fail_internal = [&](int16_t code) {
    REErrSet(err, kReError, code, kModHandleState);
    REtocstp(nullptr, vdb, block, 0);
    release(vdb);
    return kReError;
  };
  vdb->readerBuffer1.assign(rdb->entryListSize, 0);                     // stage 20
  vdb->readerBuffer2.assign(size_t{rdb->entryListSize} * 8, 0);         // stage 30
  vdb->work = static_cast<RE_work_context*>(calloc(1, sizeof(RE_work_context)));  // 40
  if (vdb->work == nullptr) return fail_api(kErrMemory);
  vdb->blockBuffer.assign(std::max<size_t>(rdb->handleBufferSize, 1), 0);  // 50
  if (SLOpen(rdb->directory, rdb->fileName, &vdb->file, 0) != 0) {          // 70
    vdb->file = -1;
    return fail_internal(kErrSeekFile);
  }
  if (REtocini(rdb, vdb, block) != 0) return fail_internal(kErrRegistry);  // 90
  memcpy(vdb->work->four, rdb->words.four, sizeof vdb->work->four);
  // The bit-code reader over the entry section (stage 110).
  uint32_t bufferBytes = rdb->textBlockBytes;
  // A declared size of 65534 is kept; 0, 1, 65535 and above become 4096.
  if (bufferBytes < 2 || bufferBytes > 65534) bufferBytes = 4096;
  if (SFAllocBFObj(&vdb->reader, vdb->file, rdb->codeWidth & 0xFF, bufferBytes,
                   rdb->entryRow.size, rdb->entryRow.offset) != 0)
    return fail_internal(kErrOpenFile);
  if (RECacheAllocObj(&vdb->cache1, 40, 6) != 0) return fail_api(kErrMemory);    // 115
  if (RECacheAllocObj(&vdb->cache2, 16, 294) != 0) return fail_api(kErrMemory);  // 117
  int16_t wordBytes = static_cast<int16_t>(rdb->longestIndexWord + 1);
  // Success is 1 here, unlike the neighbouring calls, where it is 0.
  if (PDSFmemory(&vdb->work->workArea, wordBytes, 1) != 1)                      // 120
    return fail_internal(kErrOpenFile);
  RE_work_context* w = vdb->work;
  w->buffer80 = static_cast<unsigned char*>(calloc(kBuffer80, 1));              // 125
  if (w->buffer80 == nullptr) return fail_api(kErrMemory);
  w->wordRecord = static_cast<PdWordRequest*>(calloc(1, sizeof(PdWordRequest)));  // 126
  if (w->wordRecord == nullptr) return fail_internal(kErrRegistry);
  w->wordRecordText = static_cast<unsigned char*>(calloc(kRecordText, 1));      // 127
  if (w->wordRecordText == nullptr) return fail_api(kErrMemory);
  w->resultCount = kWordRecords;
  w->resultTable = static_cast<PdWordEntry**>(calloc(kWordRecords, sizeof(PdWordEntry*)));  // 128
  if (w->resultTable == nullptr) return fail_api(kErrMemory);
  w->results = static_cast<PdWordEntry*>(calloc(kWordRecords, sizeof(PdWordEntry)));  // 129
  if (w->results == nullptr) return fail_api(kErrMemory);
  for (int i = 0; i < kWordRecords; ++i) w->resultTable[i] = &w->results[i];
  w->userDictApp = rdb->userDictApp;
  vdb->state16 = 0;
  REErrClear(err);
  // Comes last, since it stores the addresses of the vectors sized above and needs the work
  // context.
  REvlock(vdb);
  return kReOk;
}

int32_t REstpvdb(RE_vdb* vdb, RE_db_blk* block) {
  int32_t answer = kReOk;
  // Closed here and not left to release, which ignores the result of SLClose.
  if (vdb->file >= 0 && SLClose(vdb->file) != 0) answer = kReError;
  vdb->file = -1;
  // This changes only the answer; the teardown goes on. A second call on the same handle therefore
  // answers kReError.
  if (vdb->work == nullptr || vdb->work->workArea == nullptr) answer = kReError;
  REtocstp(nullptr, vdb, block, 0);
  if (vdb->tokenStream && vdb->releaseTokenStream) vdb->releaseTokenStream(vdb->tokenStream);
  if (vdb->formatState && vdb->releaseFormatState) vdb->releaseFormatState(vdb->formatState);
  vdb->tokenStream = vdb->formatState = nullptr;
  release(vdb);
  return answer;
}

int32_t REvlock(RE_vdb* vdb) {
  if (vdb->work == nullptr) return kReError;
  vdb->work->readerBuffer1 = vdb->readerBuffer1.data();
  vdb->work->readerBuffer2 = vdb->readerBuffer2.data();
  // The handle's records hold offsets and owned buffers, so nothing else
  // moves between calls; the current selection goes back to its own bitmap.
  if (vdb->selectionBitmap.empty()) {
    vdb->currentSelection = nullptr;
    vdb->allSelected = true;
  } else {
    vdb->currentSelection = vdb->selectionBitmap.data();
    vdb->allSelected = false;
  }
  return kReOk;
}

int32_t REvunlok(RE_vdb* vdb, RE_err_rec* err) {
  (void)vdb;
  return err != nullptr ? err->status : kReOk;
}

}  // namespace lingu::reference

// One calloc holds the record and its slots, so a single free releases both, and used and shift
// start at 0. When memory runs out, *cache becomes null.
int32_t RECacheAllocObj(RE_cache** cache, uint16_t slots, uint16_t slotSize) {
  if (cache == nullptr) return 8;
  size_t bytes = sizeof(RE_cache) + size_t{slots} * slotSize;
  auto* made = static_cast<RE_cache*>(calloc(1, bytes));
  *cache = made;
  if (made == nullptr) return 8;
  made->capacity = slots;
  made->slotSize = slotSize;
  made->slots = reinterpret_cast<unsigned char*>(made + 1);
  return 0;
}

unsigned char* RECacheGet(RE_cache* cache, uint16_t* position) {
  if (cache == nullptr || cache->used == 0) return nullptr;
  uint32_t k = uint32_t{*position} >> cache->shift;
  // The position lies before the first checkpoint: *position stays as it was, so the whole
  // distance is still to be read.
  if (k == 0) return nullptr;
  // With shift 2 and used 5, position 11 gives k = 2: slot 1 (position 8), with 3 left to read.
  // Position 30 falls through to the last slot (position 20) and leaves 10.
  if (k < cache->used) {
    *position = static_cast<uint16_t>(*position - (k << cache->shift));
    return cache->slots + (k - 1) * cache->slotSize;
  }
  *position = static_cast<uint16_t>(*position - (uint32_t{cache->used} << cache->shift));
  return cache->slots + (cache->used - 1) * cache->slotSize;
}

int16_t RECacheAdd(RE_cache* cache, uint16_t position, const void* state) {
  uint32_t step = uint32_t{1} << cache->shift;
  uint32_t r = position & (step - 1);
  // Nothing is stored off a checkpoint. At shift 2, position 6 has r = 2 and answers 2; position 0
  // answers 4, as the start has no slot.
  if (position == 0 || r != 0) return static_cast<int16_t>(step - r);
  uint32_t k = uint32_t{position} >> cache->shift;
  if (k > cache->used) cache->used = static_cast<uint16_t>(k);
  while (k > cache->capacity && cache->shift < 15) {
    // Slot 2i + 1 stands for (2i + 2) << shift, which equals (i + 1) << (shift + 1), the place of
    // slot i after doubling. Slot 1 at shift 0 and slot 0 at shift 1 both mean position 2.
    for (uint16_t i = 0; 2 * i + 1 < cache->capacity; ++i)
      memmove(cache->slots + i * cache->slotSize, cache->slots + (2 * i + 1) * cache->slotSize,
              cache->slotSize);
    ++cache->shift;
    cache->used = static_cast<uint16_t>(cache->used / 2);
    k = (k >> 1) + 1;
  }
  if (k == 0 || k > cache->capacity) return static_cast<int16_t>(uint32_t{1} << cache->shift);
  memcpy(cache->slots + (k - 1) * cache->slotSize, state, cache->slotSize);
  return static_cast<int16_t>(uint32_t{1} << cache->shift);
}

unsigned char* RECacheLast(RE_cache* cache) {
  if (cache == nullptr || cache->used == 0) return nullptr;
  return cache->slots + (cache->used - 1) * cache->slotSize;
}

// The slot must point into this cache. The third slot at shift 2 gives 3 << 2 = 12.
uint16_t RECacheEntryToPos(const RE_cache* cache, const unsigned char* slot) {
  uint32_t index = static_cast<uint32_t>(slot - cache->slots) / cache->slotSize;
  return static_cast<uint16_t>((index + 1) << cache->shift);
}

void RECacheClear(RE_cache* cache) {
  if (cache == nullptr) return;
  cache->used = 0;
  cache->shift = 0;
}

// The caller's pointer keeps its old value, which is why release sets both to null itself.
void RECacheFreeObj(RE_cache** cache) {
  if (cache != nullptr && *cache != nullptr) free(*cache);
}
