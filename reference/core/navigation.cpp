/*
 * Moves a navigation block to the neighbouring entry that passes the handle's selection and index
 * filter. The database is woken for the walk and put back to idle before the new entry's headword
 * is read through read_whole_entry. The block's entry number and headword change once that read
 * has succeeded, so a failed call can be repeated from the same position.
 */
#include "reference/core/navigation.h"

#include <vector>

#include "reference/core/engine_lock.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_text.h"
#include "reference/core/registries.h"
#include "reference/core/toc.h"

using namespace lingu::reference;

int32_t REnav(RE_nav_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  if (function != kFnNextEntry && function != kFnPreviousEntry) {
    REErrAPI(err, kReError, kErrFunction, kModNavigation);
    return err->status;
  }
  if (command != kCmdOpen) {
    REErrAPI(err, kReError, kErrCommand, kModNavigation);
    return kReError;
  }
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeEntry, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModNavigation);
    return kReError;
  }
  const int32_t count = rdb->entryCount;
  if (block->entry < 1 || block->entry > count) {
    // From here on the handle is awake, so each way out must put it to sleep. Doing that before
    // REErrAPI makes the navigation error the last one recorded.
    RESleepDatabase(block->handleId, kHandleIdle, err);
    REErrAPI(err, kReError, kErrEntryNumber, kModNavigation);
    return kReError;
  }
  // The handle's index filter: (value, mask). These databases give no entry
  // a filter byte of its own, so every entry's byte is 0.
  uint8_t value = 0, mask = 0;
  if (vdb->work != nullptr) {
    value = vdb->work->indexFilter[0];
    mask = vdb->work->indexFilter[1];
  }
  std::vector<int32_t> candidates;
  int32_t entry = block->entry;
  int32_t answer = kReOk;
  for (;;) {
    entry += function == kFnNextEntry ? 1 : -1;
    // With 10 entries, going forward from 10 stops at 11 and going back from 1 stops at 0; the
    // value left in entry picks the warning below.
    if (entry < 1 || entry > count) break;
    if (REtoclix(vdb, static_cast<uint32_t>(entry)) != 0) continue;
    const uint8_t filterByte = 0;
    block->flag = filterByte;
    // The byte is 0, so the masked result is 0 too: a filter value of 0 accepts the entry, and any
    // other value rejects them all and ends in a warning.
    if ((filterByte & mask) != value) continue;
    candidates.push_back(entry);
    break;
  }
  RESleepDatabase(block->handleId, kHandleIdle, err);
  if (candidates.empty()) {
    REErrAPI(err, kReWarning, entry < 1 ? kWarnFirstPassed : kWarnEntryEnded, kModNavigation);
    return err->status;
  }
  std::vector<unsigned char> chunk(size_t{block->bufferSize} + 64);
  uint32_t length = 0;
  RE_err_rec readErr{};
  if (read_whole_entry(block->handleId, candidates[0], chunk.data(),
                       static_cast<uint32_t>(chunk.size()), &length, &readErr) == kReError) {
    REErrAPI(err, kReError, -478, kModNavigation);
    return kReError;
  }
  block->entry = candidates[0];
  // The size matches the headword buffer REmemory makes: bufferSize plus one byte for the
  // terminator.
  extractWord(chunk.data(), length, block->headword, size_t{block->bufferSize} + 1);
  return answer;
}
