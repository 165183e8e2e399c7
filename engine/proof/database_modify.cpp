// `PRdb` function 4: changing an open database's options and dialect,
// opening and closing its hyphenation, reading its expressions again and
// applying new special characters.
#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/hyphen_request.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/pass_words.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/status.h"
#include "engine/proof/word_answers.h"
#include "engine/proof/word_request.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// These are the values of `sub` that database_modify accepts. Its switch compares the whole value,
// so they cannot be combined: 384 (128 + 256) ends in the default case and is refused.
constexpr uint16_t kOptions = 128;
constexpr uint16_t kHyphenationOn = 256;
constexpr uint16_t kHyphenationOff = 512;
constexpr uint16_t kExpressions = 1024;
constexpr uint16_t kSpecials = 4096;

// The new options are stored first, then punctuation, expressions and the variant record of the
// dialect are loaded again, each from the updated `db`. A load that fails returns at once, and the
// options are the new ones by then.
int32_t modify_options(PrAppElem* app, PrDbElem* db, _PR_DB_IO* io) {
  IcRequest* request = db->request;
  const int16_t asked = io->optionsAsked;
  // One unsupported bit refuses the whole request: with 0x30 supported, asking for 0x50 leaves
  // 0x40 over. Nothing has changed at this point, and the caller gets the options still in force
  // back in optionsAsked.
  if ((asked & ~db->optionsSupported) != 0) {
    io->optionsAsked = static_cast<int16_t>(db->options);
    return pr_fail(app, kPrErrOptionsNarrowed, kPrWarning, kPrFidDb);
  }
  db->options = static_cast<uint16_t>(asked);
  request->optAsked = asked;
  free_punctuation(db->punctuation);
  int32_t rc = PRPunLoad(app, db);
  if (rc != kPrDone) return rc;
  free_expressions(db->expressions);
  rc = PRExprLoad(app, db, db->numberFormat, 0);
  if (rc != kPrDone) return rc;
  if (db->tables != nullptr) {
    uint8_t position = 0;
    // variant_of_options keeps only the bits 0xF0 and turns 32 into 64 for language 16. Options
    // 0x123 therefore look up variant 64 in that language and 32 in the others.
    PRLangDialPos(db->tables, &position, 1, db->language,
                  static_cast<uint8_t>(variant_of_options(db->language, asked)));
    rc = PRdbDialect(app, db, position);
    if (rc != kPrDone) return rc;
  }
  int32_t answer = kPrDone;
  // The dialects are judged last, so this warning can come back although the new options have
  // already taken effect. Only the two dialect fields keep their old values then.
  if ((io->dialectAsked & ~db->dialectsSupported) != 0) {
    answer = pr_fail(app, kPrErrDialectUnsupported, kPrWarning, kPrFidDb);
  } else {
    db->dialects = static_cast<uint16_t>(io->dialectAsked);
    request->dialectAsked = io->dialectAsked;
  }
  return answer;
}

// Attaches a new IhRequest to the word request and starts it with IHhyp. The block stays attached
// while hyphenation is open; hyphenation_off or the failure path below detaches and frees it.
int32_t hyphenation_on(PrAppElem* app, PrDbElem* db, _PR_DB_IO* io) {
  IcRequest* request = db->request;
  if (word_layer_hyphenation(request) != nullptr)
    return pr_fail(app, kPrErrHyphenationOpen, kPrWarning, kPrFidDb);
  auto* ih = static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)));
  if (ih == nullptr) return pr_fail(app, kPrErrNoHyphenationMemory, kPrBadCall, kPrFidDb);
  ih->op = 0;
  ih->language = io->language;
  if (io->hyphenation != nullptr) {
    const char* name = io->hyphenation->name != nullptr ? io->hyphenation->name : "";
    // The comparison is `<` to leave room for the terminating NUL: a field of 16 bytes takes 15
    // characters. If either string is too long, neither is copied, and the directory and name
    // already in the request are used.
    if (std::strlen(name) < sizeof request->hyphName &&
        std::strlen(io->hyphenation->path) < sizeof request->hyphDir) {
      std::strcpy(request->hyphName, name);
      std::strcpy(request->hyphDir, io->hyphenation->path);
    }
  }
  std::memcpy(ih->dir, request->hyphDir, sizeof ih->dir);
  std::memcpy(ih->name, request->hyphName, sizeof ih->name);
  word_layer_attach_hyphenation(request, ih);
  if (IHhyp(reinterpret_cast<const unsigned char*>(""), ih) == 0) {
    db->flags |= kPrDbHyphenation;
    request->state = static_cast<int16_t>(request->state | kIcStateHyphenationReady);
    return kPrDone;
  }
  request->state = static_cast<int16_t>(request->state | kIcStateHyphenationFailed);
  // Detaching returns the block for freeing and keeps the word request from pointing to freed
  // memory.
  std::free(word_layer_detach_hyphenation(request));
  request->hyphenate = 0;
  db->flags &= static_cast<uint16_t>(~kPrDbHyphenation);
  return pr_fail(app, kPrErrHyphenationUnavailable, kPrWarning, kPrFidDb);
}

// Detaching first gives this function the block, or null when none is open. IHterm still works on
// the block, so it must come before the free.
int32_t hyphenation_off(PrAppElem* app, PrDbElem* db) {
  IhRequest* ih = word_layer_detach_hyphenation(db->request);
  if (ih == nullptr) return pr_fail(app, kPrErrHyphenationNotOpen, kPrWarning, kPrFidDb);
  IHterm(ih);
  std::free(ih);
  db->flags &= static_cast<uint16_t>(~kPrDbHyphenation);
  return kPrDone;
}

int32_t reload_expressions(PrAppElem* app, PrDbElem* db, const _PR_DB_IO* io) {
  unsigned char number[2];
  int32_t rc = data_read(db->file, kPrBlockNumberAt, 2, number);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kPrFidDb);
  auto* directory = static_cast<unsigned char*>(std::malloc(kPrDirectorySize));
  if (directory == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidDb);
  // The block number is two bytes, high byte first: 0x01 0x02 means block 258. The product is
  // taken in 64 bits so that a large block number cannot overflow it.
  rc = data_read(db->file, uint64_t{kPrBlockSize} * read_be16(number), kPrDirectorySize, directory);
  if (rc != 0) {
    std::free(directory);
    return pr_fail(app, rc, kPrResourceFailure, kPrFidDb);
  }
  // The count and offset are copied into `db` so that the directory can be freed before the
  // expressions are loaded.
  db->expressionVariants = read_be16(directory + kDirExpressionCount);
  db->expressionOffset = read_be32(directory + kDirExpressionAt);
  std::free(directory);
  if (PRExprLoad(app, db, io->numberFormat, 1) != kPrDone)
    return pr_fail(app, kPrErrExpressionReload, kPrBadCall, kPrFidDb);
  return kPrDone;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

// Checks the slot and the word request before choosing a step, because the helpers use db->request
// without testing it.
int32_t database_modify(PrAppElem* app, _PR_DB_IO* io, uint16_t sub) {
  if (io->dbId >= app->dbSlotCount || app->dbSlots[io->dbId] == nullptr)
    return pr_fail(app, kPrErrNoDatabase, kPrBadCall, kPrFidDb);
  PrDbElem* db = app->dbSlots[io->dbId];
  if (db->request == nullptr) return pr_fail(app, kPrErrNoWordRequest, kPrBadCall, kPrFidDb);
  int32_t rc;
  switch (sub) {
    case kOptions:
      rc = modify_options(app, db, io);
      break;
    case kHyphenationOn:
      rc = hyphenation_on(app, db, io);
      break;
    case kHyphenationOff:
      rc = hyphenation_off(app, db);
      break;
    case kExpressions:
      rc = reload_expressions(app, db, io);
      break;
    case kSpecials:
      PRdbSpecial(app, db, io);
      rc = kPrDone;
      break;
    default:
      return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidDb);
  }
  // This part also runs when a step returned a warning or an error, since modify_options can fail
  // after it has changed something. An unknown `sub` returns earlier and leaves `granted` and the
  // remembered answers as they were.
  io->granted = db->flags;
  // Whatever changed, answers given before may no longer hold.
  answers_forget(db->answers);
  pass_words_forget(db->passWords);
  return rc;
}

}  // namespace lingu::LINGU_INSTANCE_NS
