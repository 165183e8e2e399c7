/*
 * Checks the callers' requests on personal dictionaries and turns them into calls on the registry,
 * the container and the entry edits. Both public calls hold the engine lock, clear the caller's
 * error record and map failures to one error answer with a code in that record. Opening registers
 * a handle, wakes its state and record and lets the container fill them; a save writes the
 * container, closes it and opens it again under a new handle. Edits and closes work on the handle
 * left in the block, so an open has to come first.
 */
#include "reference/services/personal_calls.h"

#include <cstring>

#include "reference/core/engine_lock.h"
#include "reference/core/registries.h"
#include "reference/services/personal_container.h"
#include "reference/services/personal_edits.h"
#include "reference/services/personal_state.h"

using namespace lingu::reference;

namespace {

// Records the code and answers the error value, so a caller can refuse and return in one
// statement.
int32_t refuse(RE_err_rec* err, int16_t code, uint16_t module) {
  REErrAPI(err, kReError, code, module);
  return kReError;
}

int32_t open_dictionary(RE_pd_blk* block, uint16_t function) {
  RE_err_rec* err = block->err;
  if (block->handleId == 0 || block->fileName[0] == 0) return refuse(err, -2017, kModPdCalls);
  int16_t id = REPDadd(block);
  if (id < 0) return refuse(err, -272, kModPdCalls);
  PdState* state = nullptr;
  PdRecord* record = nullptr;
  // From here on the dictionary is registered, so each failing step below takes the registration
  // back before it refuses.
  if (REPDwake(id, 10, &state, &record, err) != 0) {
    REPDdelete(id);
    return refuse(err, kErrWake, kModPdCalls);
  }
  uint16_t* userDictApp = nullptr;
  if (REWakeApplication(block->applicationId, &userDictApp, err) != 0) {
    REPDdelete(id);
    return refuse(err, kErrWake, kModPdCalls);
  }
  // Function 720 starts without a file and 700 is the only one that can't be edited; 710 has both
  // a file and editing.
  const bool withFile = function != 720;
  const bool writable = function != 700;
  if (REPDMOpen(block, state, record, id, withFile, writable, false, nullptr) != kReOk) {
    REPDdelete(id);
    return refuse(err, kErrOpenDatabase, kModPdCalls);
  }
  // The handle reaches the caller only after everything succeeded.
  block->pdHandle = id;
  return kReOk;
}

int32_t save_dictionary(RE_pd_blk* block, uint16_t function) {
  RE_err_rec* err = block->err;
  PdState* state = nullptr;
  PdRecord* record = nullptr;
  if (REPDwake(block->pdHandle, 10, &state, &record, err) != 0)
    return refuse(err, kErrWake, kModPdCalls);
  if (state->openMode != 710) return refuse(err, -2018, kModPdCalls);
  // The ordinals must be read before the close, which empties the sections. Opening gives the
  // compressed headwords the first ordinal and the editable ones the next, present or not. With 41
  // and 42 the smaller is kept; with only the editable 42, one is taken off to get back to 41.
  uint16_t kept = 0;
  for (uint16_t o : {record->compHeadwords.ordinal, record->editHeadwords.ordinal})
    if (o != 0 && (kept == 0 || o < kept)) kept = o;
  // The kept ordinal is the part's first; the compressed one comes first.
  if (kept != 0 && record->compHeadwords.ordinal == 0) kept = static_cast<uint16_t>(kept - 1);
  if (REPDMSave(block, state, record, function == 730) != kReOk)
    return refuse(err, -270, kModPdCalls);
  // Closing with changes kept refuses while a change flag is set, so this relies on the save
  // having cleared them.
  if (REPDMClose(block, state, record, true) != kReOk) return refuse(err, -256, kModPdCalls);
  if (REPDdelete(block->pdHandle) != kReOk) return refuse(err, -271, kModPdCalls);
  // Cleared before the reopening, so that a failure there leaves no handle to a deleted
  // registration.
  block->pdHandle = 0;
  // The reopening below uses the directory and name in the block. Emptying the new name makes the
  // next save go to the file that is then open.
  if (block->newFileName[0] != 0) {
    memcpy(block->directory, block->newDirectory, sizeof block->directory);
    memcpy(block->fileName, block->newFileName, sizeof block->fileName);
    block->newFileName[0] = 0;
  }
  int16_t id = REPDadd(block);
  if (id < 0) return refuse(err, -272, kModPdCalls);
  if (REPDwake(id, 10, &state, &record, err) != 0) {
    REPDdelete(id);
    return refuse(err, kErrWake, kModPdCalls);
  }
  // Handing in the kept ordinal makes the reopened parts take the same ordinals as before the
  // save.
  if (REPDMOpen(block, state, record, id, true, true, kept != 0, &kept) != kReOk) {
    REPDdelete(id);
    return refuse(err, kErrOpenDatabase, kModPdCalls);
  }
  block->pdHandle = id;
  return kReOk;
}

int32_t close_dictionary(RE_pd_blk* block, uint16_t function) {
  RE_err_rec* err = block->err;
  PdState* state = nullptr;
  PdRecord* record = nullptr;
  if (REPDwake(block->pdHandle, 10, &state, &record, err) != 0)
    return refuse(err, kErrWake, kModPdCalls);
  // Function 750 refuses to close over unsaved changes and leaves the dictionary open; 760 closes
  // and drops them.
  if (REPDMClose(block, state, record, function == 750) != kReOk)
    return refuse(err, -256, kModPdCalls);
  if (REPDdelete(block->pdHandle) != kReOk) return refuse(err, -271, kModPdCalls);
  block->pdHandle = 0;
  return kReOk;
}

// The entry must belong to this dictionary when it is a personal one.
bool own_entry(const PdRecord* record, int32_t entry) {
  // Numbers below the base are not personal and pass. Above it the quotient names the
  // sub-dictionary: 7 times the base plus 3 gives 7, which must be one of the two headword
  // dictionaries of this record.
  if (entry < kPersonalBase) return true;
  const int32_t did = entry / kPersonalBase;
  return (record->editHeadwords.did != 0 && did == record->editHeadwords.did) ||
         (record->compHeadwords.did != 0 && did == record->compHeadwords.did);
}

}  // namespace

int32_t REPDdb(RE_pd_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  // Without an error record there is nowhere to put a code, so only the answer tells of the
  // failure.
  if (block == nullptr || block->err == nullptr) return kReError;
  REErrClear(block->err);
  if (command != 100 && command != 800) return refuse(block->err, kErrCommand, kModPdCalls);
  if (function < 700 || function > 760 || function % 10 != 0)
    return refuse(block->err, kErrFunction, kModPdCalls);
  install_personal_hooks();
  int32_t answer = kReOk;
  if (function <= 720)
    answer = open_dictionary(block, function);
  else if (function <= 740)
    answer = save_dictionary(block, function);
  else
    answer = close_dictionary(block, function);
  return answer == kReOk ? kReOk : kReError;
}

int32_t REPDedit(RE_pdedit_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  if (command != 100 && (command < 1100 || command > 1140 || command % 10 != 0))
    return refuse(err, kErrCommand, kModPdEdit);
  PdState* state = nullptr;
  PdRecord* record = nullptr;
  if (REPDwake(block->pdHandle, 10, &state, &record, err) != 0)
    return refuse(err, kErrWake, kModPdEdit);
  // Reset first, so that the level handed back at the end comes from this edit and not from an
  // earlier one.
  record->fillLevel = 0;
  switch (function) {
    case 900:
      if (block->headword[0] == 0 || block->labelCode == 0) return refuse(err, -2017, kModPdEdit);
      if (REPDMAdd(block, state, record, true) != kReOk) return refuse(err, -272, kModPdEdit);
      break;
    case 910:
      // A missing entry number has its own code, apart from a negative or foreign one.
      if (block->entryNumber == 0) return refuse(err, -350, kModPdEdit);
      if (block->entryNumber < 0 || !own_entry(record, block->entryNumber))
        return refuse(err, -2017, kModPdEdit);
      if (REPDMAdd(block, state, record, false) != kReOk) return refuse(err, -271, kModPdEdit);
      break;
    case 920:
      if (block->commandText == nullptr || block->commandText[0] == 0 || block->entryNumber == 0)
        return refuse(err, -2017, kModPdEdit);
      if (block->entryNumber < 0 || !own_entry(record, block->entryNumber))
        return refuse(err, -2017, kModPdEdit);
      if (REPDMModify(block, state, record, command) != kReOk) return refuse(err, -254, kModPdEdit);
      break;
    default:
      return refuse(err, kErrFunction, kModPdEdit);
  }
  block->fillLevel = record->fillLevel;
  return kReOk;
}
