// `PRdb`: opening and closing language databases, and the database look-up
// of every other call.
#include <cstdlib>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/rule_profile.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/status.h"
#include "engine/proof/pass_words.h"
#include "engine/proof/word_answers.h"
#include "engine/proof/word_request.h"
#include "engine/support/charset.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace lingu::LINGU_INSTANCE_NS {
int32_t database_modify(PrAppElem* app, _PR_DB_IO* io, uint16_t sub);
}  // namespace lingu::LINGU_INSTANCE_NS

namespace {

constexpr uint16_t kOpen = 1;
constexpr uint16_t kClose = 2;
constexpr uint16_t kModify = 4;
constexpr uint16_t kLoadProfile = 1;

// PRDbTerm releases what the element holds but not the element, so both steps are needed. The
// caller still has to clear the slot.
void free_database(PrAppElem* app, PrDbElem* db) {
  PRDbTerm(app, db);
  std::free(db);
}

// Makes and fills one element; on failure everything made is ended again.
int32_t PRdbOpen(PrAppElem* app, _PR_DB_IO* io, PrDbElem** out) {
  // Zero-filling matters for the failure paths: PRDbTerm and free_sections tell by null pointers
  // what was never made.
  auto* db = static_cast<PrDbElem*>(std::calloc(1, sizeof(PrDbElem)));
  if (db == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidDb);
  // The reads in the data file layer refuse a negative handle, whereas the 0 left by calloc could
  // pass for an open file.
  db->file = -1;
  io->granted = io->request;
  db->flags = io->request;
  db->attributes = SLLngToA(io->language);
  if (db->attributes == nullptr) {
    std::free(db);
    return pr_fail(app, kPrErrNoAttributeTable, kPrBadCall, kPrFidDb);
  }
  db->request = static_cast<IcRequest*>(std::calloc(1, sizeof(IcRequest)));
  if (db->request == nullptr) {
    std::free(db);
    return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidDb);
  }
  int32_t rc = PRDbInit(io->language, io->optionsAsked, io->dialectAsked, app, db, io);
  if (rc != kPrDone) {
    // From PRDbInit on, the request and some sections may exist, so a plain free of the element
    // would leak them.
    free_database(app, db);
    return rc;
  }
  db->request->userDictApp = app->userDictApp;
  word_layer_set_user_dict_app(db->request, app->userDictApp);
  if ((io->request & kLoadProfile) != 0) {
    const _SLFSPEC* profile = io->profile;
    rc = PRinitProfile(app, db, 0, profile != nullptr ? profile->path : nullptr,
                       profile != nullptr ? profile->name : nullptr);
    if (rc != kPrDone) {
      free_database(app, db);
      return rc;
    }
  }
  // Comes after PRDbInit because the special characters replace classes in the character table,
  // which is loaded there.
  PRdbSpecial(app, db, io);
  *out = db;
  return kPrDone;
}

int32_t database_open(PrAppElem* app, _PR_DB_IO* io) {
  // The array grows only when every slot is taken. Ids are 8 bits wide, and kPrMaxSlots bounds the
  // growth.
  if (app->dbOpen >= app->dbSlotCount) {
    const int grown = app->dbSlotCount + kPrSlotStep;
    auto* slots = grown > kPrMaxSlots
                      ? nullptr
                      : static_cast<PrDbElem**>(std::realloc(app->dbSlots, grown * sizeof(PrDbElem*)));
    // After a failed realloc the old array is still valid and still in app->dbSlots, so the open
    // databases are not affected.
    if (slots == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidDb);
    // realloc leaves the added slots unset, and a null slot is what marks an id as free.
    for (int s = app->dbSlotCount; s < grown; ++s) slots[s] = nullptr;
    app->dbSlots = slots;
    app->dbSlotCount = static_cast<uint8_t>(grown);
  }
  // The lowest free slot is taken, so ids are reused: with 0, 1 and 2 open, closing 1 gives the
  // next open id 1. The check above guarantees that a free slot exists.
  uint8_t index = 0;
  while (index < app->dbSlotCount && app->dbSlots[index] != nullptr) ++index;
  PrDbElem* db = nullptr;
  const int32_t rc = PRdbOpen(app, io, &db);
  if (rc != kPrDone) return rc;
  // The slot and the count change only after success, so a failed open uses up no id.
  app->dbSlots[index] = db;
  ++app->dbOpen;
  // Set a second time because PRDbInit may have switched the hyphenation flag on or off since
  // PRdbOpen copied the request.
  io->granted = db->flags;
  io->dbId = index;
  // A warning of the open (narrowed options, hyphenation unavailable) stays.
  return io->status.statusClass == kPrWarning ? kPrWarning : kPrDone;
}

int32_t database_close(PrAppElem* app, _PR_DB_IO* io) {
  // The id is checked first: only the variant list of a database that is
  // really open is released, so a repeated close cannot free it twice.
  if (io->dbId >= app->dbSlotCount || app->dbSlots[io->dbId] == nullptr)
    return pr_fail(app, kPrErrNoDatabase, kPrBadCall, kPrFidDb);
  PrDbElem* db = app->dbSlots[io->dbId];
  // The list belongs to the database and is freed with it, so the block must not keep pointing to
  // it. A different list in the block is left alone.
  if (io->variantList == db->variantList) io->variantList = nullptr;
  free_database(app, db);
  app->dbSlots[io->dbId] = nullptr;
  --app->dbOpen;
  return kPrDone;
}

}  // namespace

int32_t PRdb(_PR_DB_IO* io, uint16_t function, uint16_t sub) {
  if (io == nullptr) return kPrBadCall;
  status_clear(&io->status);
  PrAppElem* app = PRGetAppElem(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kPrFidDb);
  // pr_fail gets only the application, so this is how an error or warning from any depth of the
  // call reaches the caller's block. Before this point status_set has to be used directly.
  app->status = &io->status;
  switch (function) {
    case kOpen:
      if (sub != 0) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidDb);
      return database_open(app, io);
    case kClose:
      if (sub != 0) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidDb);
      return database_close(app, io);
    case kModify:
      return database_modify(app, io, sub);
    default:
      return pr_fail(app, kPrErrUnknownFunction, kPrBadCall, kPrFidDb);
  }
}

// Null stands for an unknown application, an id past the slots, or a slot whose database is
// closed.
PrDbElem* PRGetDbElem(uint8_t appId, uint8_t dbId) {
  PrAppElem* app = PRGetAppElem(appId);
  if (app == nullptr || dbId >= app->dbSlotCount) return nullptr;
  return app->dbSlots[dbId];
}

void PRDbTerm(PrAppElem* app, PrDbElem* db) {
  if (db == nullptr) return;
  IcRequest* request = db->request;
  if (request != nullptr) {
    // Operation 2 closes the language in the word layer. It needs the request intact, so the
    // Finnish file names and the request are freed only afterwards.
    request->op = 2;
    ICspl(reinterpret_cast<const unsigned char*>(""), request);
    std::free(request->finnishSpec);
    std::free(request);
    db->request = nullptr;
  }
  PRloadProfile(app, db, 0, 0, 0);
  free_sections(db);
  // The block of the opening call was given this same pointer, so a copy kept by the caller is
  // invalid from here on.
  variant_list_free(db->variantList);
  db->variantList = nullptr;
  answers_free(db->answers);
  db->answers = nullptr;
  pass_words_free(db->passWords);
  db->passWords = nullptr;
}

namespace lingu::LINGU_INSTANCE_NS {

void free_sections(PrDbElem* db) {
  PRLangTerm(db);
  free_hashed(db->contractions);
  // The data hangs from the struct and has to go first. A section that was never loaded is null,
  // for which std::free does nothing, so a half-loaded database can be released here too.
  if (db->affix != nullptr) std::free(db->affix->data);
  std::free(db->affix);
  db->affix = nullptr;
  if (db->chars != nullptr) std::free(db->chars->data);
  std::free(db->chars);
  db->chars = nullptr;
  free_punctuation(db->punctuation);
  free_expressions(db->expressions);
  if (db->endings != nullptr) std::free(db->endings->data);
  std::free(db->endings);
  db->endings = nullptr;
  free_hashed(db->hashed);
}

}  // namespace lingu::LINGU_INSTANCE_NS
