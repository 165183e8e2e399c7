// Bracket and quote matching within one sentence: quotes get the roles they
// can play in the language (opening, closing or either), ambiguous ones are
// settled from the tokens around them, and every mark runs through a stack of
// at most 4 open marks under the section's nest table. What is left open at
// the end of the sentence is reported; an apostrophe after a word can stand
// in for a closing single quote. The first error stops the matching.
#include <cstring>

#include "engine/grammar/punctuation.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kMatchFid = 580;
// The two role bits of a mark's type. With both set the role is undecided. Settling it means
// clearing one of them, which PRpunAmbig does from the neighbours and the stack functions do from
// what is open.
constexpr uint32_t kOpens = 0x02000000;
constexpr uint32_t kCloses = 0x01000000;
constexpr uint32_t kRoles = kOpens | kCloses;
// Kind bits 10 to 20. Bits 8 and 9 also get roles from kRoleTable, but is_quote does not count
// them as quotes.
constexpr uint32_t kQuoteKinds = 0x001FFC00;

// Roles per kind bit (bits 8-20): bits 2l-2 (closes) and 2l-1 (opens) for
// engine language l from 1 to 16.
constexpr uint32_t kRoleTable[13] = {
    0x008A8A00, 0x00454500, 0xAAAAAAAA, 0xFFFFFFFF, 0x80868600, 0x4C427100, 0x00080800,
    0x00080800, 0xFFFFFFFF, 0x808E8600, 0x4C417500, 0x00080800, 0x00080800,
};

// The block of the subtype tables per engine language (0-37).
uint8_t language_offset(uint8_t language) {
  // The result is added to a mark's kind to index the two subtype tables, which hold five blocks
  // of ten. Spanish with kind 7 reads entry 37, so an unmatched closer gets subtype 129. A further
  // block has to be added to both tables.
  switch (language) {
    case 5: case 9: return 10;   // French, Italian
    case 7: return 40;           // Swedish
    case 8: return 30;           // Spanish
    case 12: return 20;          // Portuguese
    default: return 0;
  }
}

// A 0 here or in kUnclosedOpener means that nothing is reported for that kind in that language.
constexpr uint8_t kUnmatchedCloser[50] = {
    104, 103, 101, 102, 104, 103, 104, 103, 0, 0, 105, 103, 101, 102, 105, 103, 104, 0, 0, 0,
    154, 152, 150, 151, 154, 152, 153, 0, 0, 0, 121, 119, 117, 118, 121, 119, 120, 129, 127, 0,
    101, 103, 85,  87,  101, 103, 0,   0, 0, 0,
};
constexpr uint8_t kUnclosedOpener[50] = {
    108, 107, 105, 106, 108, 107, 108, 107, 0, 0, 110, 108, 106, 107, 110, 108, 109, 0, 0, 0,
    159, 157, 155, 156, 159, 157, 158, 0, 0, 0, 126, 124, 122, 123, 126, 124, 125, 130, 128, 0,
    97,  102, 84,  86,  97,  102, 0,   0, 0, 0,
};

// Subtypes of a closer that matches the entry below the top, or a deeper one.
void crossed_subtypes(uint8_t language, uint8_t* second, uint8_t* deeper) {
  // Language 6 has its own pair here, although it shares the default block of the subtype tables.
  switch (language) {
    case 5: *second = 122; *deeper = 123; return;
    case 6: *second = 119; *deeper = 120; return;
    case 7: *second = 125; *deeper = 126; return;
    case 8: *second = 138; *deeper = 139; return;
    case 9: *second = 118; *deeper = 119; return;
    case 12: *second = 166; *deeper = 167; return;
    default: *second = 117; *deeper = 118; return;
  }
}

uint32_t type_of(const TokenNode* t) { return static_cast<uint32_t>(t->type); }
void set_type(TokenNode* t, uint32_t type) { t->type = static_cast<int32_t>(type); }

bool is_quote(uint32_t type) {
  return (type & 0xC0000000u) == 0xC0000000u && (type & kQuoteKinds) != 0;
}
bool has_trail(const TokenNode* t) { return t->trail != nullptr && t->trailLength > 0; }

// An apostrophe that stands in for a closing single quote.
void close_with_apostrophe(TokenNode* apostrophe) {
  // Both types carry the closing bit without the opening one, so quote_side later judges the token
  // as a settled closer. A token without any text gets the second type.
  const unsigned char* n = apostrophe->normText != nullptr ? apostrophe->normText : apostrophe->text;
  set_type(apostrophe, n != nullptr && n[0] == '\'' ? 0xC1000800u : 0xC1002000u);
}

// A quote's judgement of one side: 1 holds, 0 fails, -1 passed over.
int quote_side(uint32_t type, bool opening) {
  // A quote with both roles or neither says nothing about its neighbour, so the caller looks one
  // token further.
  const uint32_t roles = type & kRoles;
  if (roles == kCloses) return opening ? 0 : 1;
  if (roles == kOpens) return opening ? 1 : 0;
  return -1;
}

// Walks left until something decides. A blank, the sentence start or an opening quote speaks for
// opening, and a word touching the mark speaks against it. Undecided quotes and the two types
// 0x80000004 and 0x80000100 are stepped over.
bool opening_side(const TokenNode* mark, const TokenNode* first) {
  if (mark == first || mark->prev == nullptr) return true;
  for (const TokenNode* t = mark->prev; t != nullptr; t = t->prev) {
    if (has_trail(t)) return true;
    const uint32_t type = type_of(t);
    int judged = -1;
    if (is_quote(type)) judged = quote_side(type, true);
    else if (type == 0xC0000001u || type == 0xC0000004u) judged = 1;
    else if (type != 0x80000004u && type != 0x80000100u) judged = 0;
    if (judged >= 0) return judged == 1;
    if (t == first) return true;
  }
  return true;
}

// The mirror of opening_side, but it starts at the mark itself, because a blank to the right is
// stored as the trail of the token before it.
bool closing_side(const TokenNode* mark, const TokenNode* last) {
  for (const TokenNode* t = mark;; t = t->next) {
    if (has_trail(t)) return true;
    const TokenNode* n = t->next;
    if (t == last || n == nullptr) return true;
    const uint32_t type = type_of(n);
    int judged = -1;
    if (is_quote(type)) {
      judged = quote_side(type, false);
    } else {
      switch (type) {
        case 0xE0000001u: case 0xE0000004u: case 0x80000010u: case 0x80000002u:
        case 0xE0000010u: case 0xE0000020u: judged = 1; break;
        case 0x80000004u: case 0x80000100u: break;
        default: judged = 0;
      }
    }
    if (judged >= 0) return judged == 1;
  }
}

// Declared early because pun_close hands an ambiguous mark over to it when the mark cannot close
// anything.
int32_t pun_open(PrAppElem* app, PrDbElem* db, PrPunStack* s, TokenNode* t, uint8_t kind,
                 uint16_t m);

bool is_end_mark(uint32_t type) {
  return type == 0x80000010u || type == 0xE0000010u || type == 0xE0000020u || type == 0x80000200u;
}

// A mark before which the sentence holds nothing but marks: it may open a
// bracket or quote that runs over several sentences.
bool opens_sentence(const TokenNode* t) {
  // Marks have a negative type, so the first token with a type of 0 or more settles the answer.
  // The walk goes to the start of the token list.
  for (const TokenNode* p = t->prev; p != nullptr; p = p->prev)
    if (p->type >= 0) return false;
  return true;
}

// A mark after the sentence's end mark with nothing but marks after it: it
// may close a bracket or quote opened sentences before.
bool closes_sentence(const TokenNode* t) {
  for (const TokenNode* n = t->next; n != nullptr; n = n->next)
    if (n->type >= 0) return false;
  // Looks back through the unbroken run of marks before this one. In "(Done.)" the full stop
  // stands before the bracket, so the bracket qualifies; in "(Done)." the bracket has a word
  // before it and a match is required.
  for (const TokenNode* p = t->prev; p != nullptr && p->type < 0; p = p->prev)
    if (is_end_mark(type_of(p))) return true;
  return false;
}

// Tries in turn to match the top entry, to turn an ambiguous mark into an opener, and to retire a
// top entry that an apostrophe may have closed. An error comes after all three. Each repeat of the
// loop pops an entry, so it ends.
int32_t pun_close(PrAppElem* app, PrDbElem* db, PrPunStack* s, TokenNode* t, uint8_t kind,
                  uint16_t m) {
  for (;;) {
    const int top = s->count - 1;
    if (top >= 0 && s->kind[top] == kind) {
      s->count--;
      // The match settles an ambiguous mark as a closer, so later looks at its type see one role.
      if ((type_of(t) & kRoles) == kRoles) set_type(t, type_of(t) & ~kOpens);
      return 0;
    }
    // An ambiguous mark that does not fit the top entry is taken as an opener, so it is never
    // reported as an unmatched closer. Its changed type is looked up again for the kind, and an
    // unlisted type is ignored.
    if ((type_of(t) & kRoles) == kRoles) {
      set_type(t, type_of(t) & ~kCloses);
      uint8_t action = 0, listed = 0;
      if (!pun_listed(db->punctuation, type_of(t), &action, &listed)) return 0;
      return pun_open(app, db, s, t, listed, m);
    }
    // With a bracket open below a quote that has an apostrophe noted, a closing bracket first pops
    // the quote (two entries become one) and then matches the bracket on the next pass.
    if (top >= 0 && s->apostrophe[top] != nullptr) {
      close_with_apostrophe(s->apostrophe[top]);
      s->count--;
      continue;
    }
    // The closer of brackets around whole sentences finds nothing open in
    // its own sentence: it is no error.
    if (s->count == 0 && closes_sentence(t)) return 0;
    // Set before the subtype is known, so matching also counts as stopped when the table holds 0
    // and no error is raised.
    s->stopped = 1;
    uint8_t second = 0, deeper = 0;
    crossed_subtypes(db->language, &second, &deeper);
    _PR_ERROR* e = nullptr;
    int32_t rc = 0;
    // The marks cross: the partner lies directly under the top entry. The error gets two
    // references, first the partner's text and then this mark's, and they are skipped when
    // pun_error hands back no record.
    if (top >= 1 && s->kind[top - 1] == kind) {
      if ((rc = pun_error(app, db, t, 52, second, m, &e)) != 0 || e == nullptr) return rc;
      const TokenNode* opener = s->token[top - 1];
      const unsigned char* a = opener->normText != nullptr ? opener->normText : opener->text;
      const unsigned char* b = t->normText != nullptr ? t->normText : t->text;
      if ((rc = PRaddRefs(app, e, a != nullptr ? a : reinterpret_cast<const unsigned char*>(""), 1, 0)) != 0)
        return rc;
      return PRaddRefs(app, e, b != nullptr ? b : reinterpret_cast<const unsigned char*>(""), 1, 0);
    }
    bool below = false;
    // Entry top - 1 was ruled out above, so the search starts one deeper.
    for (int k = top - 2; k >= 0; --k) below = below || s->kind[k] == kind;
    if (below) {
      if ((rc = pun_error(app, db, t, 52, deeper, m, &e)) != 0 || e == nullptr) return rc;
      const unsigned char* b = t->normText != nullptr ? t->normText : t->text;
      return PRaddRefs(app, e, b != nullptr ? b : reinterpret_cast<const unsigned char*>(""), 1, 0);
    }
    const uint8_t subtype = kUnmatchedCloser[language_offset(db->language) + kind];
    if (subtype == 0) return 0;
    return pun_error(app, db, t, 52, subtype, m, &e);
  }
}

// Asks the nest table whether this kind may open inside the state of the top entry; an empty stack
// counts as state 0. The answer is a push, silence or the number of an error record.
int32_t pun_open(PrAppElem* app, PrDbElem* db, PrPunStack* s, TokenNode* t, uint8_t kind,
                 uint16_t m) {
  for (;;) {
    const int top = s->count - 1;
    const uint16_t state = top >= 0 ? s->state[top] : 0;
    uint16_t entry = 0;
    if (!pun_nest(db->punctuation, state, kind, &entry))
      return pr_fail(app, 123, kPrResourceFailure, kMatchFid);
    _PR_ERROR* e = nullptr;
    // Bit 15 allows the push, and the low 15 bits become the new entry's state, against which the
    // next opener is checked.
    if (entry & 0x8000u) {
      if (s->count < kPrPunStackSize) {
        s->token[s->count] = t;
        s->kind[s->count] = kind;
        s->state[s->count] = entry & 0x7FFFu;
        s->apostrophe[s->count] = nullptr;
        s->count++;
        return 0;
      }
      s->stopped = 1;
      return pun_error(app, db, t, 52, 98, m, &e);
    }
    // Before the nesting is refused, a top quote with a noted apostrophe is treated as closed and
    // the lookup is repeated with the state below it.
    if (top >= 0 && s->apostrophe[top] != nullptr) {
      close_with_apostrophe(s->apostrophe[top]);
      s->count--;
      continue;
    }
    // Neither allowed nor an error: the mark is passed over without being pushed. Other values are
    // record numbers counted from 1, hence the subtraction below.
    if (entry == 0) return 0;
    s->stopped = 1;
    // Word 0 holds the error class in its high byte and the subtype in its low byte, bits 3 to 5
    // of word 1 ask for a third span on the mark, and word 2 goes to pun_add_texts.
    uint16_t record[3];
    if (!pun_record(db->punctuation, entry - 1u, record))
      return pr_fail(app, 123, kPrResourceFailure, kMatchFid);
    int32_t rc = pun_error(app, db, t, static_cast<uint8_t>(record[0] >> 8),
                           static_cast<uint8_t>(record[0] & 0xFF), m, &e);
    if (rc != 0 || e == nullptr) return rc;
    const unsigned char* n = t->normText != nullptr ? t->normText : t->text;
    unsigned char ref[kPrPunTextRoom];
    size_t length = n != nullptr ? std::strlen(reinterpret_cast<const char*>(n)) : 0;
    if (length > sizeof ref - 1) length = sizeof ref - 1;
    if (length != 0) std::memcpy(ref, n, length);
    ref[length] = 0;
    if ((rc = PRaddRefs(app, e, ref, 1, 0)) != 0) return rc;
    if ((rc = pun_add_texts(app, db->punctuation, e, record[2], ref, 1)) != 0) return rc;
    if ((record[1] >> 3) & 7u) {
      e->offset3 = static_cast<uint16_t>(t->offset);
      e->length3 = t->length;
    }
    return 0;
  }
}

void pun_apostrophe(PrPunStack* s, TokenNode* t) {
  const TokenNode* n = t->next;
  // An apostrophe directly before a token of exactly two digits, as in '98, belongs to the number
  // and is not noted as a possible closer.
  if (!has_trail(t) && n != nullptr && n->length == 2 && n->text != nullptr &&
      n->text[0] >= '0' && n->text[0] <= '9' && n->text[1] >= '0' && n->text[1] <= '9')
    return;
  if (s->count == 0) return;
  const uint8_t kind = s->kind[s->count - 1];
  if (kind != 0 && kind != 4) return;
  // This only notes the candidate; the entry stays open until a mismatch or the sentence end needs
  // it. A later apostrophe replaces an earlier one.
  s->apostrophe[s->count - 1] = t;
}

}  // namespace

int32_t PRpunRole(PrDbElem* db, TokenNode* token) {
  if (db == nullptr || token == nullptr) return 0;
  const uint32_t type = type_of(token);
  // Passes only types with both top bits and at least one kind bit set, which also guarantees that
  // the search for the lowest kind bit ends.
  if ((type & 0x40000000u) == 0 || (type & 0xC01FFF00u) <= 0xC0000000u) return 0;
  const uint32_t kinds = (type & 0x001FFF00u) >> 8;
  int k = 0;
  while ((kinds & (1u << k)) == 0) ++k;
  const uint8_t l = db->language;
  if (l < 1 || l > 16) return 0;
  // For French (5) the shift is 8. Kind bit 8 then gives 0x8A8A & 3 = 2, the opening role, and
  // kind bit 9 gives 0x4545 & 3 = 1, the closing role. Languages above 16 would shift past the 32
  // bits.
  const uint32_t bits = (kRoleTable[k] >> (2 * l - 2)) & 3u;
  set_type(token, type | (bits << 24));
  return 0;
}

// Needs the role bits from PRpunRole. In say "yes" the first quote has a blank before it and a
// word after it, so it opens, and the second has them the other way round. If both sides hold or
// both fail, the mark stays ambiguous for the stack to settle.
int32_t PRpunAmbig(PrAppElem* app, TokenNode** run, int length) {
  const SentenceState* st = app != nullptr ? app->sentence : nullptr;
  const TokenNode* first = st != nullptr ? st->first : nullptr;
  const TokenNode* last = st != nullptr ? st->last : nullptr;
  for (int k = 0; k < length && k < kPrPunRunSlots; ++k) {
    TokenNode* t = run[k];
    if (t == nullptr || (type_of(t) & kRoles) != kRoles) continue;
    const bool left = opening_side(t, first);
    const bool right = closing_side(t, last);
    if (left && !right) set_type(t, type_of(t) & ~kCloses);
    else if (right && !left) set_type(t, type_of(t) & ~kOpens);
  }
  return 0;
}

void PRpunWord(PrPunStack* stack, const TokenNode* word) {
  if (stack->count == 0 || word->text == nullptr) return;
  const TokenNode* top = stack->token[stack->count - 1];
  // The search below is for the opener's own first character, so it finds quotes that open and
  // close with the same sign; an open bracket is left alone.
  if (!is_quote(type_of(top)) || top->text == nullptr || top->text[0] == 0) return;
  // A quote inside a word ("conffile"s, "dpkg"'s) closes the open one.
  const void* inside = word->length > 1 ? std::memchr(word->text + 1, top->text[0], word->length - 1u) : nullptr;
  if (inside != nullptr) stack->count--;
}

int32_t PRpunMark(PrAppElem* app, PrDbElem* db, PrPunStack* stack, TokenNode* token,
                  uint16_t fragTokens) {
  if (type_of(token) == 0x80000001u) {
    pun_apostrophe(stack, token);
    return 0;
  }
  uint8_t action = 0, kind = 0;
  if (!pun_listed(db->punctuation, type_of(token), &action, &kind)) return 0;
  // The kind indexes the subtype tables and the nest table, so an entry out of range is treated as
  // a damaged resource.
  if ((action != 1 && action != 2) || kind >= kPrPunKinds)
    return pr_fail(app, 123, kPrResourceFailure, kMatchFid);
  return action == 1 ? pun_open(app, db, stack, token, kind, fragTokens)
                     : pun_close(app, db, stack, token, kind, fragTokens);
}

int32_t PRpunUnclosed(PrAppElem* app, PrDbElem* db, PrPunStack* stack, uint16_t fragTokens) {
  // Goes from the oldest entry to the newest and can report several openers. An entry with a noted
  // apostrophe counts as closed and leaves only the apostrophe's type changed.
  for (int k = 0; k < stack->count; ++k) {
    if (stack->apostrophe[k] != nullptr) {
      close_with_apostrophe(stack->apostrophe[k]);
      continue;
    }
    // A bracket or quote that opens the sentence may close in a later one.
    if (opens_sentence(stack->token[k])) continue;
    const uint8_t subtype = kUnclosedOpener[language_offset(db->language) + stack->kind[k]];
    if (subtype == 0) continue;
    _PR_ERROR* e = nullptr;
    const int32_t rc = pun_error(app, db, stack->token[k], 52, subtype, fragTokens, &e);
    if (rc != 0) return rc;
  }
  return 0;
}
