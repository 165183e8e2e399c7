// The entry-order listing. Its state (the next entry to list, the last one
// and whether the end was reached) lives with the handle between pages; the
// handle stays reserved in the listing's mode until the listing ends.
#include "reference/core/toc_listing.h"

#include <cstring>
#include <new>

#include "reference/core/engine_lock.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_text.h"
#include "reference/core/error_record.h"
#include "reference/core/registries.h"
#include "reference/core/toc.h"

namespace lingu::reference {
namespace {

constexpr int16_t kErrNoCapacity = -305;
constexpr int16_t kErrListing = -490;
constexpr int16_t kWarnEnd = -352;
constexpr uint32_t kLineBytes = 256;  // an entry's beginning, as the listing decodes it
// Goes to the progress callback as both arguments, in place of a done count and a total.
constexpr uint32_t kListEnded = 0x7FFFFFFF;

// next is the first entry not yet examined, and last is fixed when the listing opens. ended is set
// only once next has passed last.
struct Listing {
  int32_t next = 1;
  int32_t last = 0;
  bool ended = false;
};

Listing* listing_of(RE_vdb* vdb) { return static_cast<Listing*>(vdb->listing); }

// Tests each entry in turn, so the cost grows with the database; it runs only on open. With no
// selection, or with everything selected, the scan is skipped.
uint32_t excluded_count(const RE_rdb* rdb, const RE_vdb* vdb) {
  uint32_t excluded = 0;
  if (vdb->currentSelection == nullptr || vdb->allSelected) return 0;
  for (int32_t e = 1; e <= rdb->entryCount; ++e) excluded += REtoclix(vdb, static_cast<uint32_t>(e)) != 0;
  return excluded;
}

}  // namespace

// Clearing the pointer makes a second call harmless, which matters because both a new open and the
// end of a listing come through here.
void REtoclstFree(RE_vdb* vdb) {
  if (vdb == nullptr) return;
  delete listing_of(vdb);
  vdb->listing = nullptr;
}

int32_t REtoclst(RE_entlst_blk* block, uint16_t command) {
  EngineGuard guard(engine_mutex());
  RE_err_rec* err = block->err;
  // The two block checks come before the handle is woken, so failing them leaves a listing in
  // progress as it was.
  if (block->items == nullptr) {
    REErrAPI(err, kReError, kErrNoBuffer, kModTocListing);
    return kReError;
  }
  if (block->capacity == 0) {
    REErrAPI(err, kReError, kErrNoCapacity, kModTocListing);
    return kReError;
  }
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeToc, &rdb, &vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, kModTocListing);
    REErrAPI(err, kReError, kErrListing, kModTocListing);
    return kReError;
  }
  // The listing ends: the callback hears of it and the handle is free again.
  auto end_list = [&](int32_t answer) {
    // This deletes the object that list points to below, so a caller must return at once and not
    // touch list again.
    REtoclstFree(vdb);
    if (vdb->progress != nullptr) vdb->progress(kListEnded, kListEnded);
    vdb->progressDone = 0;
    if (RESleepDatabase(block->handleId, kHandleIdle, err) != 0) {
      REErrSet(err, kReError, kErrSleep, kModTocListing);
      return kReError;
    }
    return answer == kReError ? kReError : err->status;
  };
  // Zeroed before the remaining checks, so a call they reject reports an empty page.
  block->count = 0;
  if (block->stamp != rdb->stamp) {
    REErrAPI(err, kReError, kErrStamp, kModTocListing);
    return end_list(kReError);
  }
  if (rdb->tocCount == 0 || (vdb->currentSelection == nullptr && !vdb->allSelected)) {
    REErrAPI(err, kReError, kWarnNoToc, kModTocListing);
    return end_list(kReError);
  }
  if (command == kCmdOpen) {
    REtoclstFree(vdb);
    vdb->listing = new (std::nothrow) Listing{};
    if (vdb->listing == nullptr) {
      REErrAPI(err, kReError, kErrMemory, kModTocListing);
      return end_list(kReError);
    }
  } else if ((command != kCmdContinue && command != kCmdClose) || vdb->listing == nullptr) {
    REErrAPI(err, kReError, kErrListing, kModTocListing);
    return end_list(kReError);
  }
  Listing* list = listing_of(vdb);
  // Tested before the close command, so closing a listing that has already run out also records
  // the end warning.
  if (list->ended) {
    REErrAPI(err, kReWarning, kWarnEnd, kModTocListing);
    return end_list(kReOk);
  }
  if (command == kCmdClose) return end_list(kReOk);
  if (command == kCmdOpen) {
    list->next = 1;
    list->last = rdb->entryCount;
    vdb->progressDone = 0;
    // The total counts selected entries only: 1000 entries with 200 excluded give 800.
    vdb->progressEnd = static_cast<uint32_t>(rdb->entryCount) - excluded_count(rdb, vdb);
  }
  unsigned char line[kLineBytes];
  // Each item's headword buffer must have room for wordSize + 1 bytes.
  const size_t headwordSize = size_t{block->wordSize} + 1;
  while (list->next <= list->last && block->count < block->capacity) {
    // next moves on before any check, so a skipped entry is not tried again. With capacity 2,
    // entries 1 to 5 and entry 2 excluded, the first page holds 1 and 3 and leaves next at 4.
    const int32_t entry = list->next++;
    if (REtoclix(vdb, static_cast<uint32_t>(entry)) != 0) continue;
    uint32_t length = 0;
    if (read_entry_beginning(rdb, vdb, entry, line, kLineBytes, &length, err) != kReOk) {
      REErrAPI(err, kReError, kErrReadFile, kModTocListing);
      return end_list(kReError);
    }
    RE_entlst_item& item = block->items[block->count];
    if (item.headword == nullptr) continue;
    extractWord(line, length, item.headword, headwordSize);
    // count has not moved, so the next entry reuses this slot. Such entries are missing from
    // progressDone, which can therefore finish below progressEnd.
    if (item.headword[0] == 0) continue;
    ++vdb->progressDone;
    // A nonzero answer ends the whole listing, not just the page. The current entry is left out of
    // count, while the items before it stay valid.
    if (vdb->progress != nullptr && vdb->progress(vdb->progressDone, vdb->progressEnd) != 0) {
      REErrAPI(err, kReWarning, kWarnStopped, kModTocListing);
      return end_list(kReOk);
    }
    item.entry = entry;
    std::memset(item.data, 0, sizeof item.data);
    ++block->count;
  }
  // A page that takes the last entry still returns normally; the end warning comes with the
  // following call.
  if (list->next > list->last) list->ended = true;
  // The page ends; the handle stays reserved for the next one.
  if (RESleepDatabase(block->handleId, kHandleReserved, err) != 0) {
    REErrSet(err, kReError, kErrSleep, kModTocListing);
    return kReError;
  }
  return err->status;
}

}  // namespace lingu::reference
