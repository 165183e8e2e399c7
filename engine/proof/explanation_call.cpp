// `PRerr`: the texts that explain one error. Kind 1 gives up to three message
// texts of the error's rule, built from templates; kind 2 up to three
// explanation entries chosen by the error's alternative tags.
#include <cstdlib>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/status.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kBuild = 16;
constexpr uint16_t kRelease = 17;
constexpr uint16_t kWhich = 18;
// The bit that asks for each of the three texts, in order: a wanted value of 20 (16 + 4) asks for
// the first and second.
constexpr uint8_t kWantedBits[3] = {16, 4, 1};
constexpr uint8_t kNorwegian = 13;
constexpr uint8_t kEnglish = 16;

// Only the bits 0xF0 count, so 0x25 is read as 32. That becomes 64 for language 16 and 128 for
// language 13, where 16 also becomes 64.
uint8_t variant_of(const _PR_ERR_IO* io) {
  uint8_t variant = static_cast<uint8_t>(io->variant & 0xF0);
  if (io->language == kEnglish && variant == 32) variant = 64;
  if (io->language == kNorwegian) {
    if (variant == 32)
      variant = 128;
    else if (variant == 16)
      variant = 64;
  }
  return variant;
}

// Checks the wanted bits and that their text pointers are empty.
int32_t check_wanted(PrAppElem* app, uint8_t wanted, unsigned char* const texts[3]) {
  // At least one text must be asked for. A wanted pointer must be null because a text stored over
  // it would lose the old one, and because finish takes null to mean missing.
  if ((wanted & (16 | 4 | 1)) == 0)
    return pr_fail(app, kPrErrNothingWanted, kPrBadCall, kPrFidErr);
  for (int k = 0; k < 3; ++k)
    if ((wanted & kWantedBits[k]) != 0 && texts[k] != nullptr)
      return pr_fail(app, kPrErrTextNotEmpty, kPrBadCall, kPrFidErr);
  return kPrDone;
}

// A warning for every wanted text that stayed missing.
int32_t finish(PrAppElem* app, uint8_t wanted, unsigned char* const texts[3]) {
  // The first missing text ends the loop, so two missing texts still give one warning. Texts that
  // were made stay in `io` for the caller.
  for (int k = 0; k < 3; ++k)
    if ((wanted & kWantedBits[k]) != 0 && texts[k] == nullptr)
      return pr_fail(app, kPrErrTextAbsent, kPrWarning, kPrFidErr);
  return kPrDone;
}

// Looks up the offsets of the rule's messages and builds each wanted one into texts1. If a later
// text fails, the earlier ones remain there until the release function frees them.
int32_t message_texts(PrAppElem* app, PrDbElem* db, _PR_ERR_IO* io, uint8_t position) {
  int32_t rc = check_wanted(app, io->wanted1, io->texts1);
  if (rc != kPrDone) return rc;
  const PrLangTables* tables = db->tables;
  uint32_t offsets[4];
  rc = PRmsgOffsets(tables, offsets, io->error->ruleClass, io->error->ruleSubtype, position, 4);
  if (rc != 0) return pr_fail(app, rc, kPrBadCall, kPrFidErr);
  for (int k = 0; k < 3; ++k) {
    // The text at k uses offsets[k + 1], so offsets[0] is not read here. An offset of 0 means that
    // the rule has no such message, which finish then reports.
    if ((io->wanted1 & kWantedBits[k]) == 0 || offsets[k + 1] == 0) continue;
    unsigned char* raw = nullptr;
    rc = PRgetmsg(&raw, offsets[k + 1], tables);
    if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kPrFidErr);
    if (k < 2) {
      rc = PRbldMsg(&io->texts1[k], io->error, &raw, static_cast<uint8_t>(k + 1), io->language,
                    db->attributes, app, db);
      // PRbldMsg stores its result in texts1, so the template is freed before the result code is
      // tested and no path keeps it.
      std::free(raw);
      if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kPrFidErr);
    } else {
      if (apply_letter_rules(&raw, app, db) != kPrDone) {
        std::free(raw);
        return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidErr);
      }
      text_to_host(raw, app, io->language);
      // The third text is changed in place instead of being built, so `raw` itself passes to `io`
      // and must not be freed here.
      io->texts1[k] = raw;
    }
    if (db->language == kEnglish) ConvertString(io->texts1[k], db);
  }
  return finish(app, io->wanted1, io->texts1);
}

int32_t explanation_entries(PrAppElem* app, PrDbElem* db, _PR_ERR_IO* io, uint8_t variant) {
  int32_t rc = check_wanted(app, io->wanted2, io->texts2);
  if (rc != kPrDone) return rc;
  const PrLangTables* tables = db->tables;
  for (int k = 0; k < 3; ++k) {
    const uint8_t tag = io->error->altTags[k];
    // With no language tables every wanted entry is skipped, so the call ends with the warning
    // from finish and not with an error.
    if ((io->wanted2 & kWantedBits[k]) == 0 || tag == 0 || tables == nullptr) continue;
    // Entries are numbered from 1; one the table does not hold is missing.
    if (tables->explanations.size < 4u * tag) continue;
    // Each entry is a 4-byte offset. Tag 3 needs a table of at least 12 bytes and reads bytes 8 to
    // 11.
    const uint32_t offset = read_be32(tables->explanations.data + 4 * (tag - 1));
    rc = PRgetExpl(&io->texts2[k], offset, tables, io->language, variant, db->attributes, app, db);
    // A warning concerns this entry alone: the loop goes on, and a text still null is reported at
    // the end.
    if (rc == kPrWarning) continue;
    if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kPrFidErr);
  }
  return finish(app, io->wanted2, io->texts2);
}

// Frees both sets of texts, whatever the wanted bits say. The pointers are nulled, so releasing
// twice frees nothing twice; the second call finds all six null and is answered as a bad call.
int32_t release(PrAppElem* app, _PR_ERR_IO* io) {
  bool any = false;
  for (int k = 0; k < 3; ++k) {
    if (io->texts1[k] != nullptr) any = true;
    if (io->texts2[k] != nullptr) any = true;
    std::free(io->texts1[k]);
    std::free(io->texts2[k]);
    io->texts1[k] = nullptr;
    io->texts2[k] = nullptr;
  }
  return any ? kPrDone : pr_fail(app, kPrErrNothingWanted, kPrBadCall, kPrFidErr);
}

// Builds no text but narrows wanted1 to the messages that exist: a wanted value of 21 becomes 17
// when the second message has offset 0. The caller's original bits are overwritten.
int32_t which_exist(PrAppElem* app, PrDbElem* db, _PR_ERR_IO* io, uint8_t position) {
  uint32_t offsets[4];
  const int32_t rc = PRmsgOffsets(db->tables, offsets, io->error->ruleClass,
                                  io->error->ruleSubtype, position, 4);
  if (rc != 0) return pr_fail(app, rc, kPrBadCall, kPrFidErr);
  uint8_t kept = 0;
  for (int k = 0; k < 3; ++k)
    if ((io->wanted1 & kWantedBits[k]) != 0 && offsets[k + 1] != 0) kept |= kWantedBits[k];
  io->wanted1 = kept;
  return kPrDone;
}

}  // namespace

// Clears the status, finds the application and database, works out variant and position once, and
// then picks the step by `function` and `sub`.
int32_t PRerr(_PR_ERR_IO* io, uint16_t function, uint16_t sub) {
  if (io == nullptr) return kPrBadCall;
  status_clear(&io->status);
  if (io->error == nullptr)
    return status_set(&io->status, kPrErrNoErrorRecord, kPrBadCall, kPrFidErr);
  PrAppElem* app = PRGetAppElem(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kPrFidErrApp);
  // Must come before the first pr_fail, which is given only `app` and has no other way to this
  // call's status. Until here failures are written with status_set.
  app->status = &io->status;
  PrDbElem* db = PRGetDbElem(io->appId, io->dbId);
  if (db == nullptr) return pr_fail(app, kPrErrNoDatabase, kPrBadCall, kPrFidErr);
  const uint8_t variant = variant_of(io);
  uint8_t position = 0;
  PRLangDialPos(db->tables, &position, 1, io->language, variant);
  switch (function) {
    case kBuild:
      if (sub == 1) return message_texts(app, db, io, position);
      if (sub == 2) return explanation_entries(app, db, io, variant);
      return pr_fail(app, kPrErrNothingWanted, kPrBadCall, kPrFidErr);
    case kRelease:
      if (sub != 0) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidErr);
      return release(app, io);
    case kWhich:
      if (sub != 0) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidErr);
      return which_exist(app, db, io, position);
    default:
      return pr_fail(app, kPrErrUnknownFunction, kPrBadCall, kPrFidErr);
  }
}
