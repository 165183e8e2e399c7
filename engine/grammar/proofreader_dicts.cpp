/*
 * Opens a user dictionary into one of the application's slots and closes it again, with or without
 * saving. Both ways run through ICpd on the request of the application's first database, so a
 * database must be open at close time as well as at open time. The open builds a record and a
 * command block; the slot owns the record and the record points at the block, which the close
 * reuses and then frees. The index handed back by the open is what the close needs to find them.
 */
#include "engine/grammar/proofreader_dicts.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/status.h"
#include "engine/userdict/command_facade.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kFid = 700;
constexpr uint8_t kOpen = 10;
constexpr uint8_t kSaveSorted = 11;
constexpr uint8_t kSaveAsIs = 12;
constexpr uint8_t kClose = 13;
constexpr uint8_t kCloseDiscarding = 14;
constexpr unsigned char kSoftHyphen = 173;

// Copies a name into a field, cut to the field's size.
void copy_name(char* target, size_t size, const char* source) {
  // A null source leaves the target as it was, which in a record fresh from calloc is an empty
  // string.
  if (source == nullptr) return;
  // Stopping at size - 1 leaves room for the terminator: a field of 8 bytes takes at most 7 of the
  // name.
  const size_t n = strnlen(source, size - 1);
  std::memcpy(target, source, n);
  target[n] = 0;
}

PrDbElem* first_database(PrAppElem* app) {
  for (int s = 0; s < app->dbSlotCount; ++s)
    if (app->dbSlots[s] != nullptr) return app->dbSlots[s];
  return nullptr;
}

int32_t init_or_load(_PR_PD_IO* io, int16_t function, int16_t sub, PrAppElem* app) {
  if (app->dbOpen == 0) return pr_fail(app, kPrErrNoPersonalDictionary, kPrBadCall, kFid);
  if (app->personalOpen >= kPrPersonalSlots) return pr_fail(app, 707, kPrBadCall, kFid);
  // The loop ends at the first empty slot, because its condition also requires slot to be still
  // negative.
  int slot = -1;
  for (int s = 0; s < kPrPersonalSlots && slot < 0; ++s)
    if (app->personal[s] == nullptr) slot = s;
  if (slot < 0) return pr_fail(app, kPrErrListing, kPrResourceFailure, kFid);
  if (function != 1 || (sub != 0 && sub != 1)) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kFid);
  auto* record = static_cast<PrPersonalDict*>(std::calloc(1, sizeof(PrPersonalDict)));
  auto* block = static_cast<IcPdRequest*>(std::calloc(1, sizeof(IcPdRequest)));
  // Either allocation may have failed; free accepts null, so both can be released without asking
  // which.
  if (record == nullptr || block == nullptr) {
    std::free(record);
    std::free(block);
    return pr_fail(app, kPrErrMemory, kPrResourceFailure, kFid);
  }
  record->type = io->dictType;
  record->saveForm = io->saveForm;
  record->language = io->language;
  if (io->file != nullptr) {
    copy_name(record->name, sizeof record->name, io->file->name);
    copy_name(record->dir, sizeof record->dir, io->file->path);
  }
  block->type = record->type;
  block->saveForm = record->saveForm;
  block->language = record->language;
  block->application = app->userDictApp;
  std::memcpy(block->name, record->name, sizeof block->name);
  std::memcpy(block->dir, record->dir, sizeof block->dir);
  std::memcpy(block->tempDir, record->dir, sizeof record->dir);  // work files beside the dictionary
  // From here on each failure must release both allocations, since no slot owns them yet.
  PrDbElem* first = first_database(app);
  if (first == nullptr || first->request == nullptr) {
    std::free(record);
    std::free(block);
    return pr_fail(app, kPrErrNoPersonalDictionary, kPrBadCall, kFid);
  }
  // Language 0 takes the soft hyphen. Another language takes special[4] of an open database in
  // that language, the last one if several match, and keeps calloc's 0 if none does.
  if (io->language == 0) {
    block->hyphenChar = kSoftHyphen;
  } else {
    for (int s = 0; s < app->dbSlotCount; ++s) {
      const PrDbElem* db = app->dbSlots[s];
      if (db != nullptr && db->language == io->language) block->hyphenChar = db->special[4];
    }
  }
  block->command = kOpen;
  if (ICpd(first->request, block) != 0) {
    std::free(record);
    std::free(block);
    return pr_fail(app, kPrErrNoPersonalDictionary, kPrBadCall, kFid);
  }
  // The values are read back from the block after the open, so the later close sends what the
  // block held then and not what the caller asked for.
  record->dictionaryId = block->did;
  record->type = block->type;
  record->saveForm = block->saveForm;
  record->language = block->language;
  record->request = block;
  // The slot and the count change only after the open succeeded, so a failed open leaves the table
  // as it was.
  app->personal[slot] = record;
  ++app->personalOpen;
  io->dictIndex = static_cast<uint8_t>(slot);
  return 0;
}

}  // namespace

int32_t PRpd(_PR_PD_IO* io, int16_t function, int16_t sub) {
  if (io == nullptr) return kPrBadCall;
  status_clear(&io->status);
  PrAppElem* app = PRGetAppElem(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kFid);
  // Set before the first pr_fail on this application, so that failures are recorded in the
  // caller's own block.
  app->status = &io->status;
  if (function == 1) return init_or_load(io, function, sub, app);
  // The index comes from the caller and is checked against the slot count before it is used.
  PrPersonalDict* record = io->dictIndex < kPrPersonalSlots ? app->personal[io->dictIndex] : nullptr;
  if (record == nullptr) return pr_fail(app, 706, kPrBadCall, kFid);
  if (function != 2) return pr_fail(app, kPrErrUnknownFunction, kPrBadCall, kFid);
  if (sub != 0 && sub != 16 && sub != 32) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kFid);
  PrDbElem* first = first_database(app);
  IcPdRequest* block = record->request;
  if (first == nullptr || first->request == nullptr || block == nullptr)
    return pr_fail(app, kPrErrNoPersonalDictionary, kPrBadCall, kFid);
  block->did = record->dictionaryId;
  block->application = app->userDictApp;
  block->type = record->type;
  block->saveForm = record->saveForm;
  if (sub != 0) {
    std::memcpy(block->outName, record->name, sizeof block->outName);
    std::memcpy(block->outDir, record->dir, sizeof block->outDir);
    block->command = sub == 16 ? kSaveSorted : kSaveAsIs;
    // A failed save keeps the dictionary open with its changes.
    if (ICpd(first->request, block) != 0) return pr_fail(app, 712, kPrBadCall, kFid);
    block->command = kClose;
    // A failed close is recorded but does not return: the slot is emptied all the same, and the
    // class reaches the caller through io->status at the end.
    if (ICpd(first->request, block) != 0) pr_fail(app, 711, kPrBadCall, kFid);
  } else {
    block->command = kCloseDiscarding;
    if (ICpd(first->request, block) != 0) pr_fail(app, 712, kPrBadCall, kFid);
  }
  std::free(block);
  std::free(record);
  app->personal[io->dictIndex] = nullptr;
  --app->personalOpen;
  return io->status.statusClass;
}
