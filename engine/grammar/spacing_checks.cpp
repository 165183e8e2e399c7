// The checks on a whole sentence: several blanks between words (52/81), a
// blank run before a sentence other than the expected one (52/82), a
// sentence longer than the caller's limit (175/1) and a sentence that begins
// with a small letter (3/6).
#include <cstdlib>
#include <cstring>

#include "engine/grammar/buffer_call.h"
#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/support/charset.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kSpaceFid = 680;
constexpr uint8_t kEnglish = 16;
constexpr uint8_t kGerman = 6;

// 0 when n is 0 or the first n bytes are all spaces.
int32_t PRallSpaces(const unsigned char* text, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (text[k] != ' ') return 1;
  return 0;
}

// Subtype 81 leaves one blank out of the third span: a run of 3 at offset 15 gets offset3 15 and
// length3 2. Subtype 82 spans the surplus, so 4 blanks where 1 is expected give length3 3. In
// English, or when the run is no longer than expected, the error carries a string of the expected
// blanks as its alternative instead.
int32_t PRspaceErr(PrAppElem* app, PrDbElem* db, TokenNode* token, uint8_t subtype, uint16_t start,
                   uint16_t length, uint8_t expected) {
  _PR_ERROR* e = nullptr;
  const int32_t rc = PRmkErr(app, db, &e, token, 0, 52, subtype);
  // A zero answer without a record counts as a failure too, since the lines below write through e.
  if (rc != 0 || e == nullptr) return rc != 0 ? rc : kPrResourceFailure;
  e->offset = start;
  e->length = length;
  if (subtype == 81) {
    e->offset3 = start;
    e->length3 = static_cast<uint16_t>(length - 1);
  } else if (db->language != kEnglish && expected < length) {
    e->offset3 = start;
    e->length3 = static_cast<uint16_t>(length - expected);
  } else {
    auto* blanks = static_cast<unsigned char*>(std::malloc(size_t{expected} + 1));
    if (blanks == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kSpaceFid);
    std::memset(blanks, ' ', expected);
    blanks[expected] = 0;
    const int32_t added = PRaddAlts(app, e, blanks, nullptr, 1, 0);
    std::free(blanks);
    if (added != 0) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kSpaceFid);
  }
  return 0;
}

// An error on the sentence as a whole goes to the front of the token's chain.
void put_front(TokenNode* token, _PR_ERROR* e) {
  e->next = token->errors;
  token->errors = e;
}

// Answers the class of the recorded status, or kPrResourceFailure when it has none, so a failed
// step cannot return 0 and pass for a sentence without findings.
int32_t failure_class(PrAppElem* app) {
  const _PR_STATUS* s = pr_status(app);
  return s != nullptr && s->statusClass != 0 ? s->statusClass : kPrResourceFailure;
}

int32_t PRsentLen(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io) {
  SentenceState* st = app->sentence;
  if (st->firstWord == nullptr || st->firstFull == nullptr || io->limits == nullptr) return 0;
  const int16_t limit = io->limits[3];
  // A limit of 0 or less sets no limit.
  if (limit <= 0) return 0;
  int32_t words = 0;
  // type is signed, so tokens with the top bit set, such as a hyphen's 0x80000004, are negative
  // and not counted. With a limit of 30, the 31st word brings the error.
  for (const TokenNode* t = st->firstWord; t != nullptr; t = t->next)
    if (t->type >= 0) ++words;
  if (words <= limit) return 0;
  // An answer of 4 ends the check quietly; another nonzero answer goes to the caller as it is.
  const int32_t live = PRliveRule(app, db, 0, 175, 1, 1, st->fragTokens == 0 ? 1 : 0);
  if (live == 4) return 0;
  if (live != 0) return live;
  _PR_ERROR* e = nullptr;
  // The record is made without a token here, so it is in no chain until put_front links it.
  if (PRmkErr(app, db, &e, nullptr, 0, 175, 1) != 0 || e == nullptr) return failure_class(app);
  e->offset = static_cast<uint16_t>(st->firstFull->offset);
  // The span runs to the end of the last token: a first token at offset 5 and a last one at 40
  // with 6 characters give length 41.
  e->length = static_cast<uint16_t>(st->last->offset + st->last->length - st->firstFull->offset);
  put_front(st->firstFull, e);
  st->mark = 210;
  return 210;
}

int32_t PRsentCap(PrAppElem* app, PrDbElem* db) {
  SentenceState* st = app->sentence;
  TokenNode* t = st->firstWord != nullptr ? st->firstWord : st->first;
  // A list item's marker ("a)", "iv.") is no word: the word after it is judged.
  if (t != nullptr && t->type == 16) t = t->next;
  if (t == nullptr || t->text == nullptr || t->text[0] == 0) return 0;
  const uint32_t* attributes = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  if (attributes == nullptr || (attributes[t->text[0]] & kAttrSmall) == 0) return 0;
  const int32_t live = PRliveRule(app, db, 0, 3, 6, 1, st->fragTokens == 0 ? 1 : 0);
  if (live == 4) return 0;
  if (live != 0) return live;
  _PR_ERROR* e = nullptr;
  if (PRmkErr(app, db, &e, nullptr, 0, 3, 6) != 0 || e == nullptr) return failure_class(app);
  e->offset = e->offset2 = static_cast<uint16_t>(t->offset);
  e->length = e->length2 = t->length;
  const unsigned char first = t->text[0];
  // The capital form is built in the token's own text: 'h' (104) becomes 'H' (72), which relies on
  // the kAttrSmall test above. The old letter is put back before the result is looked at, so no
  // return leaves the text changed and PRaddRefs gets the word as written.
  t->text[0] = static_cast<unsigned char>(first - 32);
  const int32_t added = PRaddAlts(app, e, t->text, nullptr, 1, 0);
  t->text[0] = first;
  if (added != 0 || PRaddRefs(app, e, t->text, 1, 0) != 0) {
    PRfreeErr(e);
    return failure_class(app);
  }
  put_front(t, e);
  st->mark = 210;
  return 210;
}

}  // namespace

// Findings are left on the tokens and not told by the answer: 0 means the check ran, with or
// without errors. io must not be null.
int32_t PRspace(_PR_BUF_IO* io, PrAppElem* app, PrDbElem* db) {
  if (app == nullptr || db == nullptr) return kPrBadCall;
  SentenceState* st = app->sentence;
  if (st == nullptr) return pr_fail(app, -119, kPrResourceFailure, kSpaceFid);
  if (db->extraByte == 0) db->extraByte = 1;
  const uint8_t expected = db->extraByte;
  const uint8_t indent = io->layout != nullptr ? io->layout[2] : 0;
  if (st->firstFull == nullptr) return 0;
  for (TokenNode* t = st->firstFull; t != nullptr; t = t->next) {
    if (t == st->firstFull && st->lead != nullptr) {
      const size_t kept = std::strlen(reinterpret_cast<const char*>(st->lead));
      const size_t length = kept + st->leadCut;
      // With an indent of 5, a run of 5 or more blanks counts as indentation and is passed over.
      // The bound by t->offset keeps the start computed below from falling under zero.
      const bool judged = length != expected && !(indent != 0 && length >= indent) &&
                          PRallSpaces(st->lead, kept) == 0 && t->offset >= 0 && length <= static_cast<size_t>(t->offset);
      if (judged && PRliveRule(app, db, 0, 52, 82, 0, 1) == 0) {
        const int32_t rc = PRspaceErr(app, db, t, 82, static_cast<uint16_t>(t->offset - length),
                                      static_cast<uint16_t>(length), expected);
        if (rc != 0) return rc;
      }
    }
    // A single blank is normal, and runs of 4 or more are left alone.
    if (t != st->last && t->trail != nullptr && t->trailCut == 0 &&
        (t->trailLength == 2 || t->trailLength == 3) && PRallSpaces(t->trail, t->trailLength) == 0 &&
        t->length > 0) {
      const unsigned char c = t->text[t->length - 1];
      const uint32_t type = static_cast<uint32_t>(t->type);
      // Wider spacing is accepted after an end mark. A period counts as one when neither of the
      // two type bits is set; otherwise the blanks are judged as after an ordinary word.
      if (c == '!' || c == '?' || (c == '.' && (type & 0x10000001u) == 0)) continue;
      if (PRliveRule(app, db, 0, 52, 81, 0, 1) == 0) {
        const int32_t rc = PRspaceErr(app, db, t, 81, static_cast<uint16_t>(t->offset + t->length),
                                      t->trailLength, expected);
        if (rc != 0) return rc;
      }
    }
  }
  return 0;
}

int32_t PRmisrul(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io) {
  if (app == nullptr || db == nullptr || app->sentence == nullptr) return kPrBadCall;
  const int32_t length = PRsentLen(app, db, io);
  // A length finding (210) does not stop the capital check, whose answer then replaces it;
  // st->mark still holds the 210. German text gets the length check alone.
  if (length == kPrResourceFailure || length == kPrBadCall || db->language == kGerman) return length;
  return PRsentCap(app, db);
}
