// The application table. One mutex, "XXAPPMUTEX", guards the table and its
// slots; it is made on the first call and lives as long as the process, so no
// thread can ever lock a mutex that another is destroying. The table itself is
// freed when the last application closes and made again by the next open.
//
// Every word call looks its application up, so that look-up takes no lock:
// each element is also published, once it is whole, in a fixed array of
// atomic pointers that lives as long as the process (one per possible slot),
// and unpublished under the lock before it is destroyed. A reader sees either
// the element or null, as it would have under the lock.
#include "engine/proof/app_table.h"

#include <atomic>
#include <cstdlib>

#include "engine/proof/database.h"
#include "engine/proof/status.h"
#include "engine/proof/user_dict_apps.h"
#include "engine/support/files.h"
#include "engine/userdict/command_facade.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kOpen = 1;
constexpr uint16_t kClose = 2;
constexpr uint16_t kModify = 4;
constexpr uint16_t kModifyConversion = 2048;
constexpr uint32_t kKeptOptions = 0x10;

struct AppTable {
  uint8_t slotCount;
  uint8_t used;
  PrAppElem** slots;
};

AppTable* pSystem = nullptr;

// The elements by slot, for PRGetAppElem; written only under the mutex.
std::atomic<PrAppElem*> g_published[kPrMaxSlots] = {};

pthread_mutex_t* app_mutex() {
  static pthread_mutex_t mutex;
  static const bool ready = SLInitMutex("XXAPPMUTEX", &mutex) == 0;
  return ready ? &mutex : nullptr;
}

void free_system_if_empty() {
  if (pSystem == nullptr || pSystem->used != 0) return;
  std::free(pSystem->slots);
  std::free(pSystem);
  pSystem = nullptr;
}

PrAppElem* element_of(uint8_t id) {
  if (pSystem == nullptr || id >= pSystem->slotCount) return nullptr;
  return pSystem->slots[id];
}

// Destroys an element and empties its slot. The removal of the user-dictionary
// application may refuse; the element then stays in the table.
int32_t PRappDelElem(PrAppElem* app, uint8_t index) {
  for (int s = 0; s < kPrPersonalSlots && app->personalOpen > 0; ++s) {
    if (app->personal[s] == nullptr) continue;
    // The user-dictionary engine lets the dictionary go too; changes not
    // saved by the proofreader's close (sub-functions 16 and 32) are dropped.
    IcPdRequest* request = app->personal[s]->request;
    PrDbElem* first = nullptr;
    for (int d = 0; d < app->dbSlotCount && first == nullptr; ++d) first = app->dbSlots[d];
    if (request != nullptr && first != nullptr && first->request != nullptr) {
      request->command = 14;
      request->did = app->personal[s]->dictionaryId;
      ICpd(first->request, request);
    }
    std::free(app->personal[s]->request);
    std::free(app->personal[s]);
    app->personal[s] = nullptr;
    --app->personalOpen;
  }
  if (app->userDictRegistered) {
    if (user_dict_remove(app->userDictApp) == 8)
      return pr_fail(app, kPrErrUserDictApplication, kPrBadCall, kPrFidApp);
    app->userDictRegistered = 0;
  }
  // From here on the element goes: no new call finds it.
  if (index < kPrMaxSlots) g_published[index].store(nullptr, std::memory_order_release);
  if (app->sentence != nullptr) {
    PRssClr(app->sentence);
    std::free(app->sentence);
    app->sentence = nullptr;
  }
  for (int s = 0; s < app->dbSlotCount && app->dbOpen > 0; ++s) {
    PrDbElem* db = app->dbSlots[s];
    if (db == nullptr) continue;
    PRDbTerm(app, db);
    std::free(db);
    app->dbSlots[s] = nullptr;
    --app->dbOpen;
  }
  std::free(app->dbSlots);
  std::free(app->ignoreList);
  std::free(app);
  pSystem->slots[index] = nullptr;
  --pSystem->used;
  free_system_if_empty();
  return kPrDone;
}

// Makes the element in a free slot; on failure the slot is free again.
int32_t PRappNewElem(_PR_APP_IO* io, uint8_t index) {
  auto* app = static_cast<PrAppElem*>(std::calloc(1, sizeof(PrAppElem)));
  if (app == nullptr) return status_set(&io->status, kPrErrMemory, kPrResourceFailure, kPrFidApp);
  pSystem->slots[index] = app;
  ++pSystem->used;
  app->status = &io->status;
  if (user_dict_register(&app->userDictApp) == 8) {
    PRappDelElem(app, index);
    return status_set(&io->status, kPrErrUserDictApplication, kPrBadCall, kPrFidApp);
  }
  app->userDictRegistered = 1;
  app->dbSlots = static_cast<PrDbElem**>(std::calloc(kPrSlotStep, sizeof(PrDbElem*)));
  if (app->dbSlots != nullptr) app->dbSlotCount = kPrSlotStep;
  app->conversionOn = (io->flags & 1u) == 0 ? 1 : 0;
  app->sentence = static_cast<SentenceState*>(std::calloc(1, sizeof(SentenceState)));
  app->ignoreList = static_cast<PrIgnoreEntry*>(std::calloc(kPrIgnoreEntries, sizeof(PrIgnoreEntry)));
  if (app->dbSlots == nullptr || app->sentence == nullptr || app->ignoreList == nullptr) {
    // The removal cannot refuse for an application that was just registered;
    // should it, the element stays and the failure still is memory.
    PRappDelElem(app, index);
    return status_set(&io->status, kPrErrMemory, kPrResourceFailure, kPrFidApp);
  }
  return kPrDone;
}

int32_t app_open(_PR_APP_IO* io) {
  if (pSystem == nullptr) {
    pSystem = static_cast<AppTable*>(std::calloc(1, sizeof(AppTable)));
    PrAppElem** slots =
        pSystem != nullptr ? static_cast<PrAppElem**>(std::calloc(kPrSlotStep, sizeof(PrAppElem*)))
                           : nullptr;
    if (slots == nullptr) {
      std::free(pSystem);
      pSystem = nullptr;
      return status_set(&io->status, kPrErrMemory, kPrResourceFailure, kPrFidApp);
    }
    pSystem->slots = slots;
    pSystem->slotCount = kPrSlotStep;
  }
  if (pSystem->used >= pSystem->slotCount) {
    // The u8 slot count would wrap past 252: the table is full.
    const int grown = pSystem->slotCount + kPrSlotStep;
    auto* slots = grown > kPrMaxSlots ? nullptr
                                      : static_cast<PrAppElem**>(std::realloc(
                                            pSystem->slots, grown * sizeof(PrAppElem*)));
    if (slots == nullptr) return status_set(&io->status, kPrErrMemory, kPrResourceFailure, kPrFidApp);
    for (int s = pSystem->slotCount; s < grown; ++s) slots[s] = nullptr;
    pSystem->slots = slots;
    pSystem->slotCount = static_cast<uint8_t>(grown);
  }
  uint8_t index = 0;
  while (index < pSystem->slotCount && pSystem->slots[index] != nullptr) ++index;
  const int32_t rc = PRappNewElem(io, index);
  if (rc != kPrDone) {
    free_system_if_empty();
    return rc;
  }
  io->appId = index;
  io->options &= kKeptOptions;
  if (index < kPrMaxSlots) g_published[index].store(pSystem->slots[index], std::memory_order_release);
  return kPrDone;
}

int32_t app_close(_PR_APP_IO* io) {
  PrAppElem* app = element_of(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kPrFidApp);
  app->status = &io->status;
  return PRappDelElem(app, io->appId);
}

int32_t app_modify(_PR_APP_IO* io, uint16_t sub) {
  PrAppElem* app = element_of(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kPrFidApp);
  app->status = &io->status;
  if (sub != kModifyConversion)
    return status_set(&io->status, kPrErrBadSubFunction, kPrBadCall, kPrFidApp);
  app->conversionOn = (io->flags & 1u) == 0 ? 1 : 0;
  return kPrDone;
}

}  // namespace

int32_t PRapp(_PR_APP_IO* io, uint16_t function, uint16_t sub) {
  if (io == nullptr) return kPrBadCall;
  status_clear(&io->status);
  pthread_mutex_t* mutex = app_mutex();
  if (mutex == nullptr || SLLockMutex(mutex) != 0) return kPrResourceFailure;
  int32_t rc;
  switch (function) {
    case kOpen:
      rc = app_open(io);
      break;
    case kClose:
      rc = app_close(io);
      break;
    case kModify:
      rc = app_modify(io, sub);
      break;
    default:
      rc = status_set(&io->status, kPrErrUnknownFunction, kPrBadCall, kPrFidApp);
      break;
  }
  SLUnlockMutex(mutex);
  return rc;
}

PrAppElem* PRGetAppElem(uint8_t id) {
  return id < kPrMaxSlots ? g_published[id].load(std::memory_order_acquire) : nullptr;
}
