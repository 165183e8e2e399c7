// The buffer call: disposes of the previous answer (or turns the user's
// decisions into ignore entries on a recheck), cuts the next sentence and
// runs the sentence pipeline over it.
#include "engine/grammar/buffer_call.h"

#include <cstdlib>
#include <cstring>

#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kFid = kPrFidErrApp;  // 480
constexpr uint8_t kFresh = 0xFF;

bool ignorable_class(const PrDbElem* db, uint8_t ruleClass) {
  if (db->tables == nullptr || db->tables->table150.data == nullptr) return false;
  uint16_t index = 0;
  return BinarySearch(db->tables->table150.data, static_cast<int16_t>(db->tables->table150.size), 1,
                      ruleClass, 1, &index) == 1;
}

// The user's decisions of a recheck become ignore entries, merged by class
// with the entries already held; at most 16 are kept.
void take_decisions(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io) {
  _PR_ERROR* kept = nullptr;
  for (_PR_ERROR* e = io->errors; e != nullptr;) {
    _PR_ERROR* next = e->next;
    e->next = nullptr;
    bool keep = e->decision == 1;
    if (e->decision > 1 && ignorable_class(db, e->ruleClass)) {
      keep = true;
      e->ruleSubtype = 0;
    }
    if (!keep) {
      PRfreeErr(e);
    } else {
      _PR_ERROR** link = &kept;
      while (*link != nullptr && (*link)->ruleClass <= e->ruleClass) link = &(*link)->next;
      e->next = *link;
      *link = e;
    }
    e = next;
  }
  io->errors = nullptr;
  PrIgnoreEntry old[kPrIgnoreEntries];
  const uint8_t oldCount = app->ignoreCount < kPrIgnoreEntries ? app->ignoreCount : kPrIgnoreEntries;
  std::memcpy(old, app->ignoreList, sizeof(PrIgnoreEntry) * oldCount);
  uint8_t stored = 0;
  uint8_t i = 0;
  _PR_ERROR* e = kept;
  unsigned char* entries = app->ignoreList[0].bytes;
  while ((i < oldCount || e != nullptr) && stored < kPrIgnoreEntries) {
    if (i < oldCount && (e == nullptr || old[i].bytes[2] <= e->ruleClass)) {
      app->ignoreList[stored++] = old[i++];
    } else {
      PRignoreSet(entries, stored++, e->ruleClass, static_cast<uint8_t>(e->tokenNumber),
                  e->ruleSubtype, kFresh);
      e = e->next;
    }
  }
  app->ignoreCount = stored;
  PRfreeErrList(kept);
}

}  // namespace

void PRfreeErrList(_PR_ERROR* errors) {
  while (errors != nullptr) {
    _PR_ERROR* next = errors->next;
    PRfreeErr(errors);
    errors = next;
  }
}

void PRignoreSet(unsigned char* entries, uint8_t index, uint8_t ruleClass, uint8_t tokenNumber,
                 uint8_t subtype, uint8_t extent) {
  if (entries == nullptr || index >= kPrIgnoreEntries) return;
  unsigned char* e = entries + 6 * index;
  e[0] = e[2] = ruleClass;
  e[1] = 0;
  e[3] = subtype;
  e[4] = tokenNumber;
  e[5] = extent;
}

namespace {

int32_t buffer_call(_PR_BUF_IO* io, int16_t function, uint16_t mode) {
  status_clear(&io->status);
  PrAppElem* app = PRGetAppElem(io->appId);
  if (function == 17) {
    // Only a list this engine handed out is freed (without the application
    // it cannot be told apart and is taken as one).
    if (app == nullptr || io->errors == app->grammarErrors) PRfreeErrList(io->errors);
    if (app != nullptr && io->errors == app->grammarErrors) app->grammarErrors = nullptr;
    io->errors = nullptr;
    return kPrDone;
  }
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kFid);
  app->status = &io->status;
  app->errorCount = 0;
  switch (function) {
    case 12: app->checkLevel = 50; break;
    case 13: app->checkLevel = 150; break;
    case 14: app->checkLevel = 255; break;
    default: return pr_fail(app, kPrErrUnknownFunction, kPrBadCall, kFid);
  }
  app->severityFilter = static_cast<uint8_t>(io->severityFilter);
  PrDbElem* db = PRGetDbElem(io->appId, io->dbId);
  if (db == nullptr) return pr_fail(app, kPrErrNoDatabase, kPrBadCall, kFid);
  // The settings blocks are read by the splitter and the checks.
  if (io->text == nullptr || io->layout == nullptr || io->limits == nullptr)
    return pr_fail(app, kPrErrBatchSize, kPrBadCall, kFid);
  const bool spellOnly = function == 12 && (mode & kPrBufSpellOnlyMode) != 0;
  // A database opened for the spell-only pass alone would be refused other
  // calls here (-124); the database's flags give bit 5 another meaning (no
  // agreement data), so no database is marked so.
  const bool recheck = (io->options & kPrBufRecheck) != 0 && !spellOnly;
  // A list the caller made itself is neither read nor freed.
  if (io->errors != app->grammarErrors) io->errors = nullptr;
  app->grammarErrors = nullptr;
  if (!recheck) {
    PRfreeErrList(io->errors);
    io->errors = nullptr;
    app->ignoreCount = 0;
  } else {
    take_decisions(app, db, io);
  }
  if (db->special[4] == 0) db->special[4] = '=';
  if (spellOnly) {
    const int32_t answer = PRfastSpell(app, db, io);
    app->grammarErrors = io->errors;
    return answer;
  }

  SentenceState* st = app->sentence;
  const uint16_t before = st != nullptr ? st->tokenCount : 0;
  PRssClr(st);
  if (io->pos > io->length) return pr_fail(app, kPrErrBatchSize, kPrBadCall, kFid);
  io->consumed = 0;
  if (io->pos == io->length || io->text[io->pos] == 0) return kPrEndOfBuffer;
  int32_t rc = PRss(io->text, io->pos, app, db, io->layout, recheck ? 1 : 0,
                    (io->options & kPrBufEndIsSentence) != 0 ? 1 : 0, io->length);
  if (rc == kPrEndOfBuffer) {
    PRssClr(st);
    return kPrEndOfBuffer;
  }
  if (rc != 0) {
    PRssClr(st);
    return rc;
  }
  if (recheck && app->ignoreCount != 0) {
    // Every entry's extent becomes the change in the token count, so an
    // entry for token n covers n alone when nothing changed.
    const int8_t d = static_cast<int8_t>(st->tokenCount - before);
    for (uint8_t k = 0; k < app->ignoreCount && k < kPrIgnoreEntries; ++k)
      app->ignoreList[k].bytes[5] = static_cast<unsigned char>(d);
  }
  io->consumed = st->length;
  if (st->tokenCount == 0) {
    // Nothing but markup (and blanks inside it) was left: all of it is taken.
    if (st->length == 0) io->consumed = static_cast<uint16_t>(io->length - io->pos);
    else if (db->chars != nullptr && db->chars->specialsSet != 0 && (rc = PRfixPars(app, db, io)) != 0)
      return rc;
    return kPrDone;
  }

  const bool grammar = function == 13 || function == 14;
  auto stop = [&](int32_t answer) {
    PRssClr(st);
    return answer;
  };
  if ((rc = PRLumTokWalk(st->first, app, db, static_cast<uint8_t>(io->hyphenate))) != 0) return stop(rc);
  const uint8_t l = db->language;
  if (grammar && st->kind == 2 && (l == 5 || l == 8 || l == 9 || l == 12) &&
      (rc = PRNpBuilder(app, db, st)) != 0)
    return stop(rc);
  if (grammar && db->punctuation != nullptr && (rc = PRPunct(app, db)) != 0) return stop(rc);
  if (grammar && db->expressions != nullptr && (rc = PRExprMatch(st, app, db)) != 0) return stop(rc);
  if (db->endings != nullptr && (rc = PRPostAgree(st, app, db)) != 0) return stop(rc);
  if (db->tables != nullptr && (rc = PRmatchr(app, db)) != 0 && (rc == 220 || rc == 230))
    return stop(rc);
  if (grammar && (rc = PRmisrul(app, db, io)) != 0 && (rc == 220 || rc == 230)) return stop(rc);
  if ((rc = PRspace(io, app, db)) != 0) return rc;
  PRprune(io, st);
  app->grammarErrors = io->errors;
  if (db->chars != nullptr && db->chars->specialsSet != 0) {
    if ((rc = PRfixSpan(app, db, app->errorCount != 0 ? io->errors : nullptr, io)) != 0) return rc;
    if ((rc = PRfixPars(app, db, io)) != 0) return rc;
  }
  return kPrDone;
}

}  // namespace

int32_t PRbuf(_PR_BUF_IO* io, int16_t function, uint16_t mode) {
  if (io == nullptr) return kPrBadCall;
  const int32_t answer = buffer_call(io, function, mode);
  // A step that failed without saying why (an inner step gave up with a bare
  // answer) still hands the caller a status naming the call.
  if ((answer == kPrResourceFailure || answer == kPrBadCall) && io->status.errorNumber == 0)
    status_set(&io->status, kPrErrWordLayer, answer, static_cast<uint16_t>(kFid + function));
  return answer;
}
