/*
 * Opens and closes applications, and opens, resets and closes database handles. Each public call
 * takes the engine lock, has enter() clear the error record, then branches on the command. An
 * application is registered twice, once in the engine's registry and once with the user
 * dictionaries; the number from the second registration is kept in the first, where closing finds
 * it again. Opening or resetting a handle wakes it, works on the state shared by the database and
 * on the handle's own, and puts it back to sleep. Warnings stand in the record only, so a call can
 * answer 0 beside one.
 */
#include "reference/core/calls.h"

#include <cstdlib>
#include <cstring>

#include "engine/userdict/applications.h"
#include "reference/core/engine_lock.h"
#include "reference/core/registries.h"
#include "reference/core/toc.h"

using namespace lingu::reference;

namespace {

constexpr uint16_t kMaskAlways = 128;

void initREattribs(RE_app_blk* block) {
  block->attributes[0] = 0xFF;
  block->attributes[1] = 0x9F;
  block->attributes[2] = 0;
  block->attributes[3] = 0;
}

int32_t app_open(RE_app_blk* block) {
  RE_err_rec* err = block->err;
  block->applicationId = REOpenApplication(err);
  if (block->applicationId == -1) {
    REErrAPI(err, kReError, kErrRegisterApp, kModApp);
    return kReError;
  }
  memset(block->version, 0, sizeof block->version);
  // Three characters are copied without a terminator, so the bytes after them are zero only
  // because the memset ran first.
  memcpy(block->version, "2.3", 3);
  memset(block->attributes, 0, sizeof block->attributes);
  initREattribs(block);
  auto* request = static_cast<PdAppRequest*>(calloc(1, sizeof(PdAppRequest)));
  if (request == nullptr) {
    RECloseApplication(block->applicationId);
    REErrAPI(err, kReError, kErrMemory, kModApp);
    return kReError;
  }
  if (RDapp(request, kPdAppRegister) != 0) {
    free(request);
    RECloseApplication(block->applicationId);
    REErrAPI(err, kReError, kErrUserDictApp, kModApp);
    return kReError;
  }
  uint16_t* stored = nullptr;
  // The wake hands back a pointer into the application's own registry record. The number RDapp
  // assigned is stored through it, because the request that holds it is freed before returning and
  // app_close needs it later.
  if (REWakeApplication(block->applicationId, &stored, err) != 0) {
    RDapp(request, kPdAppRemove);
    free(request);
    REErrAPI(err, kReError, kErrNoApplication, kModApp);
    return kReError;
  }
  *stored = request->application;
  free(request);
  return kReOk;
}

int32_t app_close(RE_app_blk* block) {
  RE_err_rec* err = block->err;
  auto* request = static_cast<PdAppRequest*>(calloc(1, sizeof(PdAppRequest)));
  if (request == nullptr) {
    REErrAPI(err, kReError, kErrMemory, kModApp);
    return kReError;
  }
  uint16_t* stored = nullptr;
  if (REWakeApplication(block->applicationId, &stored, err) != 0) {
    free(request);
    REErrAPI(err, kReError, kErrNoApplication, kModApp);
    return kReError;
  }
  // The number has to be fetched while the application is still registered, so the user
  // dictionaries are told first, the application's databases are closed next and the registration
  // goes last. A step that fails returns at once and the later ones are not run.
  request->application = *stored;
  if (RDapp(request, kPdAppRemove) != 0) {
    free(request);
    REErrAPI(err, kReError, kErrUserDictApp, kModApp);
    return kReError;
  }
  free(request);
  if (RECloseDBApp(block) != 0) {
    REErrAPI(err, kReError, kErrCloseDatabase, kModDb);
    return kReError;
  }
  if (RECloseApplication(block->applicationId) != 0) {
    REErrAPI(err, kReError, kErrRemoveApp, kModApp);
    return kReError;
  }
  return kReOk;
}

// The fact flags of a database, from its shared state.
uint8_t fact_flags(RE_rdb* rdb, uint8_t* further) {
  uint8_t flags = 0;
  *further = 0;
  // Type 8 is forced to layout 2 in the shared state itself, not just in the flags: bit 0 is
  // cleared and bit 1 set, so a layout of 0x81 becomes 0x82. The tests below then see the
  // corrected value.
  if (rdb->databaseType == 8) rdb->layout = static_cast<uint16_t>((rdb->layout & ~0x01u) | 0x02);
  if (rdb->databaseType == 2 && (rdb->layout & 0x01)) {
    flags |= 0x01;
  } else if ((rdb->databaseType == 2 && (rdb->layout & 0x02)) || rdb->databaseType == 8) {
    flags |= 0x02;
  }
  // All three bits of 0x0D must be set; a byte of 0x09 does not raise the flag.
  if ((rdb->wordFlagByte & 0x0D) == 0x0D) flags |= 0x04;
  if (rdb->searchIndex) {
    flags |= 0x08;
    if (rdb->layout & 0x100) *further |= 0x01;
  }
  if ((rdb->tokenTable1.present && rdb->tokenTable2.present) || rdb->databaseType == 8)
    flags |= 0x10;
  if (rdb->tocCount != 0) flags |= 0x20;
  if (rdb->wordFlagByte & 0x20) flags |= 0x40;
  if (rdb->layout & 0x80) flags |= 0x80;
  return flags;
}

bool mask_allowed(uint16_t mask, uint16_t attributes) {
  // Bit 128 may be requested on any database. With attributes 0x03 the allowed set is 0x83: a
  // request of 0x81 passes, 0x84 fails because of its bit 0x04, and 0 fails because it asks for
  // nothing.
  uint16_t allowed = static_cast<uint16_t>(attributes | kMaskAlways);
  return (mask & allowed) != 0 && (mask & ~allowed) == 0;
}

void apply_settings(RE_db_blk* block, RE_vdb* vdb) {
  // Only the handle's own state is written here, so other handles on the same database keep their
  // settings.
  vdb->progress = block->progress;
  RESetIndexFilter(vdb->work->indexFilter, block->indexFilterCodes);
}

int32_t db_open(RE_db_blk* block) {
  RE_err_rec* err = block->err;
  int16_t handle = REOpenDatabase(block);
  if (handle == -1) {
    REErrAPI(err, kReError, kErrOpenDatabase, kModDb);
    return kReError;
  }
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(handle, kModeDb, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModDb);
    return kReError;
  }
  block->handleId = handle;
  block->databaseType = rdb->databaseType;
  block->language = rdb->language;
  block->stamp = rdb->stamp;
  block->entryCount = rdb->entryCount;
  block->entrySectionValue = rdb->entrySectionValue;
  block->entryChunkSize = rdb->entryChunkSize;
  block->longestIndexWord = rdb->longestIndexWord;
  block->longestHeadword = rdb->longestHeadword;
  block->entryListSize = rdb->entryListSize;
  block->wordIndexCount = rdb->wordIndexCount;
  block->stringTableSize = rdb->stringTableSize;
  block->tableBytes = rdb->tableBytes;
  block->identifier = rdb->identifier;
  block->factFlags = fact_flags(rdb, &block->furtherFlags);
  block->spare[0] = block->spare[1] = 0;
  block->attributes = rdb->attributes;
  // A refused mask does not fail the opening. The new handle has no earlier mask to keep, so it
  // falls back to the bit that is allowed everywhere.
  if (mask_allowed(block->requestedMask, rdb->attributes)) {
    vdb->work->accessMask = block->requestedMask;
  } else {
    REErrAPI(err, kReWarning, kWarnMask, kModDb);
    vdb->work->accessMask = kMaskAlways;
  }
  apply_settings(block, vdb);
  if (RESleepDatabase(handle, kHandleIdle, err) != 0) {
    REErrAPI(err, kReError, kErrSleep, kModDb);
    return kReError;
  }
  return kReOk;
}

int32_t db_reset(RE_db_blk* block) {
  RE_err_rec* err = block->err;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeDb, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModDb);
    return kReError;
  }
  // Unlike at opening, a refused mask leaves the handle's present one in force and adds only the
  // warning.
  if (mask_allowed(block->requestedMask, rdb->attributes)) {
    vdb->work->accessMask = block->requestedMask;
  } else {
    REErrAPI(err, kReWarning, kWarnMask, kModDb);
  }
  apply_settings(block, vdb);
  bool selectionFailed = false;
  // A count of 0 skips the selection step, so the selection the handle already has is not touched
  // by this call.
  if (block->selectableCount != 0 && REtocsel(rdb, vdb, block) == kReError) {
    REErrAPI(err, kReWarning, kErrSelection, kModDb);
    selectionFailed = true;
  }
  // A failed selection leaves the handle with every entry selected and is
  // reported beside a successful call: the sleep must not take its error for
  // a failed call.
  RE_err_rec kept = *err;
  if (selectionFailed) err->status = kReWarning;
  int32_t slept = RESleepDatabase(block->handleId, kHandleIdle, err);
  // The saved record, with the selection's own error, comes back only after a good sleep; when the
  // sleep fails, its error is the one to report.
  if (selectionFailed && slept == 0) *err = kept;
  if (slept != 0) {
    REErrAPI(err, kReError, kErrSleep, kModDb);
    return kReError;
  }
  return kReOk;
}

// The frame of the two calls: a null block answers 8, the record is cleared,
// a function other than 100 only warns.
template <typename Block>
bool enter(Block* block, uint16_t function, uint16_t module) {
  // Without a block or a record there is nowhere to write an error, so the return value alone
  // tells the caller.
  if (block == nullptr || block->err == nullptr) return false;
  REErrClear(block->err);
  if (function != kFunctionDefault) REErrAPI(block->err, kReWarning, kErrFunction, module);
  return true;
}

}  // namespace

int32_t REapp(RE_app_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (!enter(block, function, kModApp)) return kReError;
  switch (command) {
    case kCmdOpen: return app_open(block);
    case kCmdClose: return app_close(block);
    default:
      REErrAPI(block->err, kReError, kErrCommand, kModApp);
      return kReError;
  }
}

int32_t REdb(RE_db_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (!enter(block, function, kModDb)) return kReError;
  switch (command) {
    case kCmdOpen: return db_open(block);
    case kCmdReset: return db_reset(block);
    case kCmdClose:
      if (RECloseDatabase(block) == kReError) {
        REErrAPI(block->err, kReError, kErrCloseDatabase, kModDb);
        return kReError;
      }
      // The number is cleared only after a successful close; a failed one leaves it in the block.
      block->handleId = 0;
      return kReOk;
    default:
      REErrAPI(block->err, kReError, kErrCommand, kModDb);
      return kReError;
  }
}
