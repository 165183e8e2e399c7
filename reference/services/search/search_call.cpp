// REsearch and its page call REbolsch: a search lives in its database handle
// from command 470 (or 240) to the call that ends it, and between pages the
// handle stays reserved for it.
#include "reference/services/search/search_call.h"

#include <cstring>

#include "reference/core/engine_lock.h"
#include "reference/core/registries.h"
#include "reference/services/search/search_scan.h"

using namespace lingu::reference;
using namespace lingu::reference::search;

namespace {

// Runs a search as a small state machine on a database handle. Opening creates the scan state and
// fetches a page, continuing fetches another from the same state, and closing drops the state and
// releases the handle. Between these steps the handle is put to sleep, in state 2 while the search
// goes on and in state 0 when it is over, so a path that has woken it must also choose one of the
// two. Results and the final answer travel in the caller's block and its error record.
constexpr uint16_t kModSearchCall = 700;
constexpr int16_t kErrFunctionCode = -462;
constexpr int16_t kErrCommandCode = -464;
constexpr int16_t kErrPage = -457;
constexpr int16_t kErrCheck = -466;
constexpr int16_t kErrNoScan = -490;
constexpr int16_t kErrNoFullText = -213;
constexpr int16_t kErrNoCheckTable = -810;
constexpr int16_t kErrQueryChanged = -400;
constexpr int16_t kErrWindow = -405;
constexpr int16_t kWarnNoEntry = -350;
constexpr int16_t kErrWordCheck = -304;

int32_t fail(RE_err_rec* err, int16_t code, uint16_t module) {
  REErrSet(err, kReError, code, module);
  return kReError;
}

// Failing to put the handle to sleep outranks the answer the caller wanted to give.
int32_t sleep_and(int16_t handle, int16_t state, RE_err_rec* err, int32_t answer) {
  if (RESleepDatabase(handle, state, err) != 0) return kReError;
  return answer;
}

// Begins the scan state of a search on the handle (the full-text scan form
// of the entry reader).
int32_t begin_scan(RE_search_blk* block, uint16_t function) {
  RE_err_rec* err = block->err;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeScan, &rdb, &vdb, err) != 0)
    return fail(err, kErrWake, kModGetIniScan);
  // The handle is already awake here, so it is released with state 0 before the error goes back.
  if (!rdb->searchIndex) {
    fail(err, kErrNoFullText, kModGetIniScan);
    return sleep_and(block->handleId, 0, err, kReError);
  }
  begin_search_scan(block->handleId, rdb, block->query, function == kFnWholeWords ? 1 : 0,
                    block->caseMode);
  return sleep_and(block->handleId, 2, err, kReOk);
}

// The scan state goes first, so it is dropped even when the handle cannot be woken. The answer is
// the record's status, which lets a warning or error set by the last page survive the clean-up.
int32_t end_scan(RE_search_blk* block) {
  RE_err_rec* err = block->err;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  end_search_scan(block->handleId);
  if (REWakeDatabase(block->handleId, kModeScan, &rdb, &vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, kModGetStpScan);
    return kReError;
  }
  if (RESleepDatabase(block->handleId, 0, err) != 0) return kReError;
  return err->status;
}

}  // namespace

// The block and its error record must be set: REsearch checks both, a direct caller has to do so
// itself. The lock is taken again under REsearch, so one thread must be able to hold it twice.
int32_t REbolsch(RE_search_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  RE_err_rec* err = block->err;
  // Cleared before the checks, so a refused call does not leave the previous page's count behind.
  block->count = 0;
  if (block->query == nullptr || block->hits == nullptr) return fail(err, kErrNoBuffer, kModSearchEval);
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  const int16_t handle = block->handleId;
  if (REWakeDatabase(handle, kModeScan, &rdb, &vdb, err) != 0) return fail(err, kErrWake, kModSearchEval);
  ScanState* scan = search_scan_of(handle);
  // A state made for another database than the one now behind the handle must not be continued.
  if (scan == nullptr || scan->rdb != rdb) {
    fail(err, kErrNoScan, kModSearchEval);
    return sleep_and(handle, 0, err, kReError);
  }
  if (block->stamp != rdb->stamp) {
    fail(err, kErrStamp, kModSearchEval);
    return sleep_and(handle, 0, err, kReError);
  }
  if (!rdb->searchIndex) {
    fail(err, kErrNoFullText, kModSearchEval);
    return sleep_and(handle, 0, err, kReError);
  }
  if (command == kCmdCheck) {
    // Marks the scan as a word check, which also makes it count as fresh below, so the query
    // comparison does not apply.
    scan->counter = kCounterWordCheck;
    if (!rdb->search.numbers250.present) {
      fail(err, kErrNoCheckTable, kModSearchEval);
      return sleep_and(handle, 0, err, kReError);
    }
  }
  if (scan->counter == kCounterEnded) {
    REErrAPI(err, kReWarning, kWarnEnd, kModSearchEval);
    RESleepDatabase(handle, 0, err);
    return kReError;
  }
  const bool fresh = scan->counter == kCounterNew || scan->counter == kCounterWordCheck;
  if (command != kCmdCheck && !fresh) {
    // A search goes on only with the query that began it.
    const std::size_t n = strnlen(reinterpret_cast<const char*>(block->query), kQueryArea);
    // The stored query is the rewritten form. It matches on later pages because the first page
    // wrote that form back into the block; a caller that restores the original "a AND b" over "a &
    // b" is refused.
    if (scan->storedQuery.compare(0, std::string::npos, reinterpret_cast<const char*>(block->query), n) != 0 ||
        scan->wholeWord != (function == kFnWholeWords ? 1 : 0) || scan->caseMode != block->caseMode) {
      fail(err, kErrQueryChanged, kModSearchEval);
      return sleep_and(handle, 0, err, kReError);
    }
  }
  // 0 stands for a window of 8, and 64 is the largest accepted. The value is set again on each
  // page, not compared with the first page's.
  uint16_t window = block->nearWindow == 0 ? 8 : block->nearWindow;
  if (window > 64) {
    fail(err, kErrWindow, kModSearchEval);
    return sleep_and(handle, 0, err, kReError);
  }
  scan->nearWindow = static_cast<uint8_t>(window);
  if (fresh && command != kCmdCheck) {
    std::string rewritten;
    if (preparse(block->query, kQueryArea, block->caseMode, &rewritten, err) != 0)
      return sleep_and(handle, 0, err, kReError);
    // The rewritten text can be longer than what was passed, as "(a)(b)" becomes "(a) (b)". The
    // caller's buffer therefore needs kQueryArea bytes, which preparse guarantees are enough, end
    // mark included.
    std::memcpy(block->query, rewritten.c_str(), rewritten.size() + 1);
    scan->storedQuery = rewritten;
  }
  int32_t status = REbsrch(rdb, vdb, scan, block, function);
  if (command == kCmdCheck) {
    if (status != kReOk) REErrAPI(err, kReError, kErrWordCheck, kModSearchEval);
    RESleepDatabase(handle, 0, err);
    return err->status;
  }
  // Only a first page without hits means that there is no entry. A later empty page, or a scan
  // that was stopped, keeps the status it has.
  if (block->count == 0 && fresh && status != kReError && err->warningCode != kWarnStopped) {
    REErrAPI(err, kReWarning, kWarnNoEntry, kModSearchEval);
    RESleepDatabase(handle, 0, err);
    return err->status;
  }
  // State 2 keeps the handle for the next page.
  RESleepDatabase(handle, 2, err);
  return err->status;
}

// The block is checked before the record is cleared, since without a record there is nowhere to
// put an error code.
int32_t REsearch(RE_search_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  if (function != kFnWholeWords && function != kFnSubstrings) {
    REErrAPI(err, kReError, kErrFunctionCode, kModSearchCall);
    return err->status;
  }
  int32_t answer = kReOk;
  switch (command) {
    case kCmdOpen:
      if (block->query == nullptr) return fail(err, kErrNoBuffer, kModSearchEval);
      if (begin_scan(block, function) != 0) {
        REErrAPI(err, kReError, kErrNoScan, kModSearchCall);
        return kReError;
      }
      if (REbolsch(block, function, command) == kReError) REErrAPI(err, kReError, kErrPage, kModSearchCall);
      break;
    case kCmdCheck:
      if (block->query == nullptr) return fail(err, kErrNoBuffer, kModSearchEval);
      if (begin_scan(block, function) != 0) {
        REErrAPI(err, kReError, kErrNoScan, kModSearchCall);
        return kReError;
      }
      // The scan has begun by now, so refusing the substring function here has to end it first.
      if (function == kFnSubstrings) {
        REErrAPI(err, kReError, kErrCommandCode, kModSearchCall);
        end_scan(block);
        return kReError;
      }
      if (REbolsch(block, function, command) == kReError) REErrAPI(err, kReError, kErrCheck, kModSearchCall);
      break;
    // No scan is begun here; REbolsch refuses the call when the handle has none.
    case kCmdContinue:
      if (REbolsch(block, function, command) == kReError) REErrAPI(err, kReError, kErrPage, kModSearchCall);
      break;
    case kCmdClose:
      return end_scan(block);
    default:
      REErrAPI(err, kReError, kErrCommandCode, kModSearchCall);
      return kReError;
  }
  answer = err->status;
  // A search stays open only after a clean page of an open or continue command. A warning, an
  // error or a word check ends it here, so the caller need not send the close command after those.
  if ((command == kCmdOpen || command == kCmdContinue) && answer == kReOk) return kReOk;
  int32_t stop = end_scan(block);
  return stop;
}
