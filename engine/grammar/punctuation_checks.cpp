// The punctuation check of a sentence: the tokens are cut into runs of
// adjacent marks; a run of 5 to 7 marks raises 52/99, a shorter one is judged
// pair by pair (or triple by triple) through the section's tables, and every
// mark goes through the bracket and quote matching.
#include <cstring>

#include "engine/grammar/grammar_api.h"
#include "engine/grammar/punctuation.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kPunctFid = 200;
constexpr uint8_t kGerman = 6;
constexpr uint32_t kSingleKinds = 0x0000FC00;  // kind bits of single quotes
constexpr uint32_t kDoubleKinds = 0x001F0000;  // kind bits of double quotes

// Marks have the top bit of the type set, which makes the signed value negative.
bool is_mark(const TokenNode* t) { return t->type < 0; }

uint32_t type_of(const TokenNode* t) { return static_cast<uint32_t>(t->type); }

// Marks i, i+1, i+2 of a run by the bits of a record's mask (bit 2 = mark i).
TokenNode* masked(TokenNode** run, int length, int i, int slot, unsigned mask) {
  // Mask 5 selects marks i and i+2; in a run that ends at i+1 only mark i is left.
  if ((mask & (4u >> slot)) == 0 || i + slot >= length) return nullptr;
  return run[i + slot];
}
// The leftmost selected mark that lies in the run, null when the mask selects none.
TokenNode* first_of(TokenNode** run, int length, int i, unsigned mask) {
  for (int s = 0; s < 3; ++s)
    if (TokenNode* t = masked(run, length, i, s, mask)) return t;
  return nullptr;
}
TokenNode* last_of(TokenNode** run, int length, int i, unsigned mask) {
  for (int s = 2; s >= 0; --s)
    if (TokenNode* t = masked(run, length, i, s, mask)) return t;
  return nullptr;
}

uint16_t end_of(const TokenNode* t) { return static_cast<uint16_t>(t->offset + t->length); }

// Appends `text` (n bytes) to the reference buffer, cut to its room.
void append(unsigned char* buffer, uint32_t* used, const unsigned char* text, size_t n) {
  // *used must not exceed 63 here, or this unsigned subtraction would wrap; PRpunPair stops
  // collecting before that.
  const uint32_t room = kPrPunTextRoom - 1 - *used;  // one byte stays for the NUL
  if (n > room) n = room;
  std::memcpy(buffer + *used, text, n);
  *used += static_cast<uint32_t>(n);
}

// The reference text of the marks from `first` to `last`, blanks between
// them as written; empty when `first` comes after `last`.
void reference_text(const TokenNode* first, const TokenNode* last, unsigned char* buffer,
                    uint32_t* used) {
  if (first != nullptr && last != nullptr && first->number <= last->number) {
    for (const TokenNode* t = first; t != nullptr; t = t->next) {
      if (t->text != nullptr) append(buffer, used, t->text, t->length);
      if (t == last) break;
      if (t->trail != nullptr) append(buffer, used, t->trail, t->trailLength);
    }
  }
  // The terminator is written for an empty text too and counted in *used, so the next reference
  // starts right behind it and the numbering stays in step.
  buffer[(*used)++] = 0;
}

// Falls back to a resource failure when no class was recorded, so a failed call is not reported as
// 0.
int32_t failure_class(PrAppElem* app) {
  const _PR_STATUS* s = pr_status(app);
  return s != nullptr && s->statusClass != 0 ? s->statusClass : kPrResourceFailure;
}

}  // namespace

int32_t PRpunClass(uint32_t type, uint8_t language) {
  // Bits 26 and 27 play no part in the class and are cleared first.
  const uint32_t t = type & ~0x0C000000u;
  const bool german = language == kGerman;
  // Quotes with a kind bit are classed by bits 24 and 25 alone: 0xC2000400 has role 2 and a single
  // kind, giving 13, and 0xE1010000 has role 1 and a double kind, giving 18. Role 0 gives no class
  // of its own.
  if ((t & 0xC0000000u) == 0xC0000000u && (t & (kSingleKinds | kDoubleKinds)) != 0) {
    const uint32_t role = (t >> 24) & 3u;
    const bool single = (t & kSingleKinds) != 0;
    if (role == 2) return single ? 13 : 14;
    if (role & 1u) return single ? 17 : 18;
    return kPrPunOther;
  }
  // The role bits are cleared as well, so the cases below match whatever role a mark carries.
  switch (t & ~0x03000000u) {
    case 0x80000020: return 0;
    case 0x80000002: return 1;
    case 0x80000080: return 2;
    case 0x80000040: return 3;
    case 0x80000010: return 4;
    case 0xE0000010: return 5;
    case 0xE0000020: return 6;
    case 0x80000004: case 0x80000008: return 7;
    case 0x80000100: return 8;
    case 0x80000200: return 9;
    case 0xC0000001: return 11;
    case 0xC0000004: case 0xC0000008: return 12;
    case 0xE0000001: return 15;
    case 0xE0000004: case 0xE0000008: return 16;
    case 0xC0000010: return 19;
    case 0xC0000020: return 20;
    // From here the language decides: 0xC0000040 is class 14 in German and 21 elsewhere, so the
    // same mark reads another row of the pair table.
    case 0xC0000002: return german ? 13 : kPrPunOther;
    case 0xE0000002: return german ? 17 : kPrPunOther;
    case 0xC0000040: case 0xC0000100: return german ? 14 : 21;
    case 0xE0000040: case 0xC0000200: return german ? 18 : 22;
    default: return kPrPunOther;
  }
}

void PRpunFill(const unsigned char* refs, int count, const unsigned char* templ,
               unsigned char* out, uint32_t room) {
  if (room == 0) return;
  uint32_t used = 0;
  auto put = [&](unsigned char c) {
    // Bytes beyond the room are dropped one by one, with the last place kept for the terminator.
    if (used + 1 < room) out[used++] = c;
  };
  for (const unsigned char* s = templ; *s != 0;) {
    // The tests run left to right and stop at the first mismatch, so a template ending in "RE" is
    // not read past its NUL. A digit above count fails the last test and is copied as plain text.
    if (s[0] == 'R' && s[1] == 'E' && s[2] == 'F' && s[3] >= '1' && s[3] <= '9' &&
        s[3] - '0' <= count) {
      const unsigned char* r = refs;
      // Skips the texts before the wanted one: for REF2 it steps once, over the first text and its
      // NUL.
      for (int k = 1; k < s[3] - '0'; ++k) r += std::strlen(reinterpret_cast<const char*>(r)) + 1;
      for (; *r != 0; ++r) put(*r);
      s += 4;
      continue;
    }
    put(*s++);
  }
  out[used] = 0;
}

// Looks up the pair's entry, follows it to a triple row if it says so, and then to a rule record
// that names the error, its span, its references and its templates. An entry of 0 at either stage
// means there is nothing to report.
int32_t PRpunPair(PrAppElem* app, PrDbElem* db, TokenNode** run, int length, int i, int* kind,
                  uint16_t fragTokens) {
  if (i < 0 || i > length - 2) return pr_fail(app, 104, kPrResourceFailure, kPunctFid);
  *kind = 2;
  const PrPunctuation* p = db->punctuation;
  const int a = PRpunClass(type_of(run[i]), db->language);
  const int b = PRpunClass(type_of(run[i + 1]), db->language);
  // The pair table has no row or column for this class.
  if (a == kPrPunOther || b == kPrPunOther) return 0;
  uint16_t e = 0;
  if (!pun_pair(p, a, b, &e)) return pr_fail(app, 123, kPrResourceFailure, kPunctFid);
  if (e == 0) return 0;
  // The top bit sends the lookup to the triple table, with a row number counted from 1: 0x8003
  // reads row index 2, in the column of the third mark's class. Without a third mark the column is
  // 23.
  if (e & 0x8000u) {
    *kind = 3;
    const int c = i + 2 < length ? PRpunClass(type_of(run[i + 2]), db->language) : kPrPunOther;
    const uint16_t row = e & 0x7FFFu;
    if (row == 0 || !pun_triple(p, row - 1u, c, &e))
      return pr_fail(app, 123, kPrResourceFailure, kPunctFid);
    if (e == 0) return 0;
  }
  uint16_t record[3];
  // Record numbers count from 1 too, so 0 here cannot name a record.
  if ((e & 0x7FFFu) == 0 || !pun_record(p, (e & 0x7FFFu) - 1u, record))
    return pr_fail(app, 123, kPrResourceFailure, kPunctFid);
  // The first word holds the rule, class in the high byte: 0x3405 is 52/5.
  const uint8_t ruleClass = static_cast<uint8_t>(record[0] >> 8);
  const uint8_t subtype = static_cast<uint8_t>(record[0] & 0xFF);
  // The second word holds masks of three bits: bits 0-2 the marks to flag, 3-5 the third span, and
  // three references from bit 6 up. 0x0186 flags marks i and i+1, has no third span and one
  // reference covering the same two marks.
  const unsigned flagged = record[1] & 7u;
  TokenNode* flag = first_of(run, length, i, flagged);
  if (flag == nullptr) return pr_fail(app, 123, kPrResourceFailure, kPunctFid);
  _PR_ERROR* err = nullptr;
  int32_t rc = pun_error(app, db, flag, ruleClass, subtype, fragTokens, &err);
  // A null error with rc 0 means the rule may not fire, which is no failure.
  if (rc != 0 || err == nullptr) return rc;

  unsigned char refs[kPrPunTextRoom];
  uint32_t used = 0;
  int refCount = 0;
  for (int r = 0; r < 3; ++r) {
    const unsigned mask = (record[1] >> (6 + 3 * r)) & 7u;
    // References are numbered without gaps, so the first empty mask ends them.
    if (mask == 0) break;
    if (used + 1 >= kPrPunTextRoom) break;  // no room left for even an empty text
    reference_text(first_of(run, length, i, mask), last_of(run, length, i, mask), refs, &used);
    ++refCount;
  }
  if (refCount != 0 && (rc = PRaddRefs(app, err, refs, static_cast<uint16_t>(refCount), 0)) != 0)
    return rc;
  if ((rc = pun_add_texts(app, p, err, record[2], refs, refCount)) != 0) return rc;

  // This cannot be null, since the same mask already gave flag. With flag at offset 10 and a last
  // mark of length 1 at offset 12, the span length is 3.
  const TokenNode* last = last_of(run, length, i, flagged);
  err->offset = err->offset2 = static_cast<uint16_t>(flag->offset);
  err->length = err->length2 = static_cast<uint16_t>(end_of(last) - flag->offset);
  const unsigned third = (record[1] >> 3) & 7u;
  if (third != 0) {
    const TokenNode* from = first_of(run, length, i, third);
    const TokenNode* to = last_of(run, length, i, third);
    if (from != nullptr && to != nullptr && end_of(to) >= from->offset) {
      err->offset3 = static_cast<uint16_t>(from->offset);
      err->length3 = static_cast<uint16_t>(end_of(to) - from->offset);
    }
  }
  return 0;
}

// Makes one pass over the tokens. Words go to the matching between runs, so the stack sees words
// and marks in sentence order; each short run is matched first and then judged by pairs.
int32_t PRPunct(PrAppElem* app, PrDbElem* db) {
  if (app == nullptr || db == nullptr || app->sentence == nullptr) return kPrResourceFailure;
  SentenceState* st = app->sentence;
  if (st->first == nullptr) return pr_fail(app, -119, kPrBadCall, kPunctFid);
  const uint16_t m = st->fragTokens;
  PrPunStack stack{};
  TokenNode* t = st->first;
  while (t != nullptr) {
    if (!is_mark(t)) {
      if (stack.stopped == 0) PRpunWord(&stack, t);
      t = t->next;
      continue;
    }
    TokenNode* run[kPrPunRunSlots] = {nullptr, nullptr, nullptr, nullptr};
    int length = 0;
    TokenNode* first = t;
    TokenNode* last = t;
    // length goes on counting past the four stored marks, so that a long run is recognised and t
    // ends up behind it.
    for (; t != nullptr && is_mark(t); t = t->next) {
      PRpunRole(db, t);
      if (length < kPrPunRunSlots) run[length] = t;
      ++length;
      last = t;
    }
    if (length > kPrPunRunSlots) {
      // A run of 8 or more raises nothing here, yet its marks are still taken out below.
      if (length <= 7 && PRliveRule(app, db, 0, 52, 99, 1, first->number >= m ? 1 : 0) == 0) {
        _PR_ERROR* e = nullptr;
        if (PRmkErr(app, db, &e, first, 0, 52, 99) != 0 || e == nullptr) return failure_class(app);
        e->offset = e->offset2 = static_cast<uint16_t>(first->offset);
        e->length = e->length2 = static_cast<uint16_t>(end_of(last) - first->offset);
      }
      // The run's marks take no part in the later checks.
      for (TokenNode* k = first; k != nullptr; k = k->next) {
        // The new type is positive, so is_mark no longer holds for the token.
        k->type = 0x400;
        if (k == last) break;
      }
      continue;
    }
    PRpunAmbig(app, run, length);
    int32_t rc = 0;
    // Once the matching has stopped, later marks skip it, but the pair checks go on.
    for (int k = 0; k < length && stack.stopped == 0; ++k)
      if ((rc = PRpunMark(app, db, &stack, run[k], m)) != 0) return rc;
    for (int i = 0; i < length - 1;) {
      int kind = 2;
      if ((rc = PRpunPair(app, db, run, length, i, &kind, m)) != 0) return rc;
      // After a triple the third mark starts the next step: in a run of four, a triple at 0 is
      // followed by the pair 2 and 3. This holds even if the triple raised nothing.
      i += kind == 3 ? 2 : 1;
    }
  }
  // Marks still open can be judged only after the last token, and not at all once the matching has
  // stopped.
  if (stack.stopped == 0) return PRpunUnclosed(app, db, &stack, m);
  return 0;
}
