// The expression matcher: every token of the sentence is tried as a start,
// every path of the item tree is explored from there (depth first, items in
// list order), and every final item reached fires its action. Items test the
// text with deterministic automata over the characters and the token
// boundaries, jump over whole tokens, or test token properties. The section is
// read in place; every offset is checked against the body, the backtrack stack
// is bounded, and the capture slots are cleared for every start token.
#include <cstring>

#include "engine/grammar/expressions.h"
#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// The class bitmaps begin at this offset. PRExprMatch refuses a shorter body, so its header reads
// at bytes 4, 5 and 7 need no check of their own.
constexpr uint32_t kClassesAt = 16;
// Item tests per start token: a damaged tree whose child lists point back
// up cannot make a match run without end.
constexpr uint32_t kItemBudget = 20000;

// The size is compared by subtraction once `at` is known to be inside, so a huge `at` or `n`
// cannot wrap round and pass.
bool has(const PrExprBody& b, uint64_t at, uint64_t n) { return at <= b.size && n <= b.size - at; }

// Reads a reference of width w at `at` of the record; false when outside.
bool reference(const PrExprBody& b, uint64_t at, unsigned w, uint32_t* r) {
  if (!has(b, at, w)) return false;
  *r = w == 2 ? read_be16(b.bytes + at) : b.bytes[at];
  return true;
}

// Each class is a bitmap of 32 bytes, one bit per byte value, lowest bit first. For class 1 and
// 'A' (65) the byte is 16 + 32 + 8 = 56 and the bit is 65 % 8 = 1. A bitmap outside the body
// matches nothing.
bool in_class(const PrExprBody& b, uint32_t k, unsigned char c) {
  const uint64_t at = kClassesAt + 32ull * k + c / 8;
  return has(b, at, 1) && (b.bytes[at] & (1u << (c % 8))) != 0;
}

// The transition target of the state whose flag byte is at `f`, for the
// position; false when there is none (or the record is damaged).
bool transition(const PrExprBody& b, uint64_t record, unsigned w, uint64_t f, const TLPOS& p,
                uint64_t* target) {
  // This read relies on the caller: `f` must lie inside the body. PRdoFsa checks the first state,
  // and the last line here checks each target.
  const unsigned char flags = b.bytes[f];
  uint32_t r = 0;
  switch (p.part) {
    case 0:
      // The boundary references stand in front of the flag byte, the one for part 2 nearest. With
      // w = 2 and both present, part 0 reads at f - 4 and part 2 at f - 2; with only 0x08 set,
      // part 0 reads at f - 2. If the subtraction wraps below zero, the huge offset fails the
      // bounds check.
      if ((flags & 0x08) == 0) return false;
      if (!reference(b, f - ((flags & 0x04) ? 2 * w : w), w, &r)) return false;
      break;
    case 2:
      if ((flags & 0x04) == 0) return false;
      if (!reference(b, f - w, w, &r)) return false;
      break;
    case 1: case 3: {
      uint64_t at = f + 1;
      // One reference serves every character here, so no counts or entries are read.
      if (flags & 0x40) {
        if (!reference(b, at, w, &r)) return false;
        break;
      }
      // Otherwise optional count bytes come first, then the class entries, then the single
      // characters, each entry a key byte and a reference. The first hit wins, so a class takes
      // precedence over a single character. With w = 1, two classes and three characters need 5 *
      // 2 = 10 bytes, checked in one go.
      unsigned classes = 0, chars = 0;
      if (flags & 0x20) {
        if (!has(b, at, 1)) return false;
        classes = b.bytes[at++];
      }
      if (flags & 0x10) {
        if (!has(b, at, 1)) return false;
        chars = b.bytes[at++];
      }
      const unsigned entry = 1 + w;
      if (!has(b, at, uint64_t{entry} * (classes + chars))) return false;
      bool found = false;
      for (unsigned k = 0; k < classes && !found; ++k)
        if (in_class(b, b.bytes[at + entry * k], p.ch))
          found = reference(b, at + entry * k + 1, w, &r);
      at += uint64_t{entry} * classes;
      for (unsigned k = 0; k < chars && !found; ++k)
        if (b.bytes[at + entry * k] == p.ch) found = reference(b, at + entry * k + 1, w, &r);
      if (!found) return false;
      break;
    }
    default:
      return false;
  }
  *target = record + 2 + r;
  return *target < b.size;
}

uint16_t trail_length(const TokenNode* t) { return t->trail != nullptr ? t->trailLength : 0; }

// Jumps over the rest of Q's token to the next token's start.
bool jump_token(TLPOS* q) {
  // Past the last token there is nothing to jump over, so the jump fails. Jumping over the last
  // token itself succeeds and leaves the position in part 4.
  const TokenNode* t = q->token;
  if (t == nullptr) return false;
  // `rest` is what stepping one character at a time would still have added to the offset. At index
  // 2 of a token of length 5 with a trail of 1, that is 5 - 2 + 1 = 4.
  int32_t rest = 0;
  switch (q->part) {
    case 0: rest = t->length + trail_length(t); break;
    case 1: rest = t->length - q->index + trail_length(t); break;
    case 2: rest = trail_length(t); break;
    default: rest = trail_length(t) - q->index; break;
  }
  q->offset = static_cast<int16_t>(q->offset + rest);
  q->token = t->next;
  q->part = t->next != nullptr ? 0 : 4;
  q->index = 0;
  // The position already stands on the next token's start. Left at 1, this flag would make the
  // caller step once more and miss that start.
  q->consumed = 0;
  q->ch = 0;
  return true;
}

// A choice to return to: the position before the item was tested, and the item whose later
// siblings are still untried.
struct Frame {
  TLPOS position;
  uint32_t item;
};

}  // namespace

// Steps through the parts of a token in order. For "cat" with a one-space trail the stops are part
// 0, 'c', 'a', 't', part 2, the space, then the next token's part 0. Empty text goes from 0
// straight to 2, and an empty trail is passed over. The offset grows only on leaving a character,
// and part 4 stays where it is.
void NEXT_TLPOS(TLPOS* p) {
  const TokenNode* t = p->token;
  auto trail_or_next = [p](const TokenNode* tok) {
    p->part = 3;
    p->index = 0;
    p->ch = tok->trail != nullptr ? tok->trail[0] : 0;
    if (p->ch == 0) {
      p->token = tok->next;
      p->part = tok->next != nullptr ? 0 : 4;
      p->index = 0;
    }
  };
  switch (p->part) {
    case 0:
      p->part = 1;
      p->index = 0;
      p->ch = t->text != nullptr ? t->text[0] : 0;
      if (p->ch == 0) p->part = 2;
      break;
    case 1:
      ++p->offset;
      ++p->index;
      p->ch = t->text[p->index];
      if (p->ch == 0) p->part = 2;
      break;
    case 2:
      trail_or_next(t);
      break;
    case 3:
      ++p->offset;
      ++p->index;
      p->ch = t->trail[p->index];
      if (p->ch == 0) {
        p->token = t->next;
        p->part = t->next != nullptr ? 0 : 4;
        p->index = 0;
      }
      break;
    default:
      break;
  }
  if (p->part == 0 || p->part == 2 || p->part == 4) p->ch = 0;
}

// Orders by token number, then part, then index. Positions past the end sort last and equal each
// other; offset and consumed play no role.
int32_t CMP_TLPOS(const TLPOS* a, const TLPOS* b) {
  if (a->token == nullptr || b->token == nullptr) {
    if (a->token == nullptr && b->token == nullptr) return 0;
    return a->token == nullptr ? 1 : -1;
  }
  if (a->token->number != b->token->number) return a->token->number < b->token->number ? -1 : 1;
  if (a->part != b->part) return a->part < b->part ? -1 : 1;
  if (a->part == 0 || a->part == 2 || a->part == 4) return 0;
  const int16_t d = static_cast<int16_t>(a->index - b->index);
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int32_t PRdoFsa(PrExprBody b, uint32_t record, TLPOS* position) {
  position->consumed = 0;
  if (!has(b, record, 2)) return 4;
  const unsigned w = (b.bytes[record] & 0x10) ? 2 : 1;
  const unsigned s = b.bytes[record + 1];
  if (s == 0) return 4;
  // The start byte is one more than the number of references ahead of the first flag byte, so 0 is
  // invalid. With w = 2 and s = 3, two references take 4 bytes and the flag byte is at record + 6.
  uint64_t f = record + 2 + uint64_t{s - 1} * w;
  if (f >= b.size) return 4;
  TLPOS accept{};
  bool accepted = false;
  // An accepting first state is an empty match: it succeeds with consumed still 0, so the caller
  // does not step.
  if (b.bytes[f] & 0x80) {
    accept = *position;
    accepted = true;
  }
  // Every step moves the position forward, and a sentence is finite: the walk
  // ends at the latest in part 4.
  for (;;) {
    uint64_t target = 0;
    if (!transition(b, record, w, f, *position, &target)) break;
    f = target;
    if (b.bytes[f] & 0x80) {
      // The accepted position stays on the character or boundary just matched, not behind it. The
      // caller must call NEXT_TLPOS before matching on.
      position->consumed = 1;
      accept = *position;
      accepted = true;
    }
    if (position->part == 4) break;
    NEXT_TLPOS(position);
  }
  // The last accept wins, however far the walk went on. A start past the end never matches, even
  // with an accepting first state. On failure the position is left where the walk stopped, so
  // callers work on a copy.
  if (accepted && accept.token != nullptr) {
    *position = accept;
    return 0;
  }
  return 4;
}

int32_t PRExprMatch(SentenceState* st, PrAppElem* app, PrDbElem* db) {
  if (st == nullptr || db == nullptr || db->expressions == nullptr) return 0;
  const PrExpressions* section = db->expressions;
  const PrExprBody b{section->body, section->bodySize};
  if (b.bytes == nullptr || b.size < kClassesAt) return 0;
  const uint32_t root = read_be16(b.bytes + 4);
  // The byte holds the highest slot, so the count runs from 1 to 256 and cannot pass the array;
  // 256 would not fit in a uint8_t.
  const uint16_t slots = static_cast<uint16_t>(b.bytes[7] + 1);
  PrCapture captures[kPrCaptureSlots];
  Frame stack[kPrBacktrackDepth];
  const uint8_t full = st->fragTokens == 0 ? 1 : 0;

  for (TokenNode* s = st->first; s != nullptr;) {
    // Capture slots hold positions of this start only.
    std::memset(captures, 0, sizeof(PrCapture) * slots);
    // The start is the first character (part 1), not the token start, so a root automaton needs no
    // part 0 transition.
    TLPOS start{s, 0, 0, 1, 0, static_cast<uint8_t>(s->text != nullptr ? s->text[0] : 0)};
    TLPOS furthest = start;
    uint8_t counted = 0;
    int depth = 0;
    TLPOS c = start;
    uint32_t item = root;
    for (uint32_t tests = 0; tests < kItemBudget; ++tests) {
      bool ok = false;
      uint32_t next = 0;
      uint32_t child = 0;
      bool final = false;
      TLPOS q = c;
      q.consumed = 0;
      if (!has(b, item, 2)) {
        ok = false;  // a damaged list ends here
        next = 0;
      } else {
        const unsigned char distance = b.bytes[item];
        const unsigned char flags = b.bytes[item + 1];
        // The distance counts forward from the item itself, and 0 marks the last item of the list.
        next = distance != 0 ? item + distance : 0;
        uint64_t at = item + 2;
        const unsigned property = flags & 0xC0;
        const unsigned compare = flags & 0x30;
        bool valid = true;
        if (property != 0) {
          uint32_t value = 0;
          if (!has(b, at, 4)) valid = false;
          else value = read_be32(b.bytes + at);
          at += 4;
          const TokenNode* t = c.token;
          if (valid && t != nullptr) {
            bool decided = false;
            uint32_t prop = 0;
            if (property == 0x40) {
              prop = t->spellerState;
            } else if (property == 0x80) {
              prop = static_cast<uint32_t>(t->type);
              // Type 0 passes whatever the value, and the inversion by 0x04 is skipped as well.
              if (prop == 0) ok = decided = true;
            } else {
              prop = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(t->caseByte)));
              if (value == 1 && t == st->firstFull) decided = true;  // fails outright
            }
            if (!decided) {
              // 0x00 wants all bits of the value, 0x10 equality, 0x20 at least one bit. For a
              // property of 6 and a value of 3, only the last holds.
              switch (compare) {
                case 0x00: ok = (prop & value) == value; break;
                case 0x10: ok = prop == value; break;
                case 0x20: ok = (prop & value) != 0; break;
                default: ok = false; break;
              }
              if (flags & 0x04) ok = !ok;
            }
          }
        } else if (compare != 0) {
          // These items place the token against fragTokens. With fragTokens 2, token number 1
          // gives 2 and passes only the second form, while number 2 gives 3 and passes only the
          // 0x10 form.
          const TokenNode* t = c.token;
          if (t != nullptr)
            ok = compare == 0x10 ? t->number + 1 > st->fragTokens : t->number + 1 <= st->fragTokens;
        } else {
          unsigned n = 0;
          if (!has(b, at, 1)) valid = false;
          else n = b.bytes[at++];
          if (valid && !has(b, at, 2ull * n)) valid = false;
          ok = valid && n != 0;
          for (unsigned k = 0; valid && ok && k < n; ++k) {
            const uint32_t fsa = read_be16(b.bytes + at + 2 * k);
            if (fsa == 0) ok = jump_token(&q);
            else ok = PRdoFsa(b, fsa, &q) == 0;
            // The step is made only between automata. After the last one, q must stay on the
            // consumed character for the capture end and the furthest comparison below.
            if (ok && k + 1 < n && q.consumed) NEXT_TLPOS(&q);
          }
          at += 2ull * n;
          if (valid && (flags & 0x02)) {
            uint32_t fsa = 0;
            unsigned captureBit = 0, slot = 0;
            if (!has(b, at, 3)) {
              valid = false;
            } else {
              fsa = read_be16(b.bytes + at);
              captureBit = b.bytes[at + 2] & 1u;
              at += 3;
              if (captureBit) {
                if (!has(b, at, 1)) valid = false;
                else slot = b.bytes[at++];
              }
            }
            if (valid && ok) {
              // The extra automaton tests the whole previous token from its start, without moving
              // q. With no previous token, only an inverted test without a capture holds.
              TokenNode* prev = c.token != nullptr ? c.token->prev : nullptr;
              if (prev != nullptr) {
                TLPOS from{prev, 0, 0, 0, 0, 0};
                TLPOS run = from;
                bool matched = PRdoFsa(b, fsa, &run) == 0;
                if (flags & 0x04) matched = !matched;
                ok = matched;
                if (matched && captureBit && slot < slots) {
                  captures[slot].start = from;
                  captures[slot].end = run;
                  if (run.consumed && run.ch != 0) ++captures[slot].end.offset;
                }
              } else {
                ok = (flags & 0x04) != 0 && captureBit == 0;
              }
            }
          }
        }
        unsigned slot = 0;
        if (valid && (flags & 0x01)) {
          if (!has(b, at, 1)) valid = false;
          else slot = b.bytes[at++];
        }
        if (valid && !has(b, at, 2)) valid = false;
        if (valid) {
          final = (flags & 0x08) != 0;
          child = read_be16(b.bytes + at);
        }
        ok = ok && valid;
        if (ok && (flags & 0x01) && slot < slots) {
          captures[slot].start = c;
          captures[slot].end = q;
          // The end offset is made exclusive. A match ending on the 't' of "cat" stands at offset
          // 2 and is stored as 3; a boundary has no character and adds nothing.
          if (q.consumed && q.ch != 0) ++captures[slot].end.offset;
        }
      }
      if (ok && final) {
        // For a final item `child` is the offset of an action record. The walk goes on afterwards,
        // so one start can fire several actions; only a result of 8 stops the whole match.
        const int32_t rc = PRdoAction(app, db, b, child, &start, captures, slots, full, &counted);
        if (rc == 8) return kPrResourceFailure;
        if (counted && CMP_TLPOS(&q, &furthest) > 0) furthest = q;
      } else if (ok && depth < kPrBacktrackDepth && child != 0) {
        // A full stack or a child of 0 skips this branch, and the item is then treated like one
        // that failed.
        stack[depth++] = {c, item};
        c = q;
        if (q.consumed) NEXT_TLPOS(&c);
        item = child;
        continue;
      }
      // The next item of the list, or back up the tree.
      while (next == 0 && depth > 0) {
        // Going back restores the position but not the captures: slots written deeper keep their
        // values until the next start token.
        const Frame f = stack[--depth];
        c = f.position;
        next = has(b, f.item, 1) && b.bytes[f.item] != 0 ? f.item + b.bytes[f.item] : 0;
      }
      if (next == 0) break;
      item = next;
    }
    // After a counted action the search resumes behind the token that the furthest match reached,
    // so the tokens it covered are not tried as starts. Otherwise it moves on by one token.
    if (counted) {
      if (furthest.token == nullptr) break;
      s = furthest.token->next;
    } else {
      s = s->next;
    }
  }
  return 0;
}
