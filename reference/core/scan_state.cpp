/*
 * Holds the full-text scan state of each handle in one process-wide map keyed by handle id.
 * Beginning and ending a scan both take the engine mutex and wake the handle in scan mode, then
 * put it back to idle. Between the two calls the state is reached through scan_state_of.
 */
#include "reference/core/scan_state.h"

#include <cstring>
#include <map>
#include <new>

#include "reference/core/engine_lock.h"
#include "reference/core/entry_text.h"
#include "reference/core/error_record.h"
#include "reference/core/registries.h"

namespace lingu::reference {
namespace {

std::map<int16_t, ScanState>& scan_states() {
  static std::map<int16_t, ScanState> states;
  return states;
}

}  // namespace

// Handle ids are reused after a close, so a state counts only if it was begun on the same
// database. The pointer leads into the map and ends with the entry.
ScanState* scan_state_of(int16_t handle, const RE_rdb* rdb) {
  auto it = scan_states().find(handle);
  if (it == scan_states().end() || it->second.database != rdb) return nullptr;
  return &it->second;
}

int32_t scan_begin(int16_t handle, uint16_t size, const char* query, uint8_t option1,
                   uint8_t option2, RE_err_rec* err) {
  EngineGuard guard(engine_mutex());
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(handle, kModeScan, &rdb, &vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, kModGetIni);
    return kReError;
  }
  int32_t answer = kReOk;
  if (!rdb->searchIndex) {
    REErrSet(err, kReError, kErrNoFullText, kModGetIni);
    answer = kReError;
  } else {
    ScanState* state = scan_state_of(handle, rdb);
    if (state == nullptr) {
      try {
        // Built in a local first, so running out of memory cannot leave half-sized buffers in the
        // map.
        ScanState made;
        made.database = rdb;
        made.groupMarks.assign(rdb->groupCount, 0);
        made.work.assign(1025, 0);
        // One byte per possible code: a width of 12 gives 4096.
        made.codeMarks.assign(size_t{1} << rdb->codeWidth, 0);
        made.text.assign(size, 0);
        made.headword.assign(size_t{rdb->longestHeadword} + 1, 0);
        state = &(scan_states()[handle] = std::move(made));
      } catch (const std::bad_alloc&) {
        scan_states().erase(handle);
        REErrAPI(err, kReError, kErrMemory, kModGetIni);
        answer = kReError;
      }
    }
    if (state != nullptr) {
      state->counter = 1;
      // Zeroing first and copying at most 1023 bytes keeps the query NUL-terminated; longer ones
      // are cut, and null gives an empty one.
      std::memset(state->query, 0, sizeof state->query);
      if (query != nullptr) std::strncpy(state->query, query, kScanQueryBytes - 1);
      state->option1 = option1;
      state->option2 = option2;
    }
  }
  RESleepDatabase(handle, kHandleIdle, err);
  return answer;
}

int32_t scan_end(int16_t handle, RE_err_rec* err) {
  EngineGuard guard(engine_mutex());
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(handle, kModeScan, &rdb, &vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, kModGetStp);
    return kReError;
  }
  scan_states().erase(handle);
  if (err->status != kReError && vdb->progress != nullptr) vdb->progress(0x7FFFFFFF, 0x7FFFFFFF);
  RESleepDatabase(handle, kHandleIdle, err);
  return err->status;
}

}  // namespace lingu::reference
