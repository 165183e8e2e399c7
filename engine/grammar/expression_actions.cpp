// The actions of the expression automata: an action record names the rule,
// an exception automaton, the error's spans from capture slots, and string
// programs that build its alternatives, references and fillers from literal
// bytes, captured text, whole tokens and substitutions. Every size and offset
// is checked; a failed action leaves no error behind.
#include <cstdlib>
#include <cstring>

#include "engine/grammar/expressions.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// Failures that PRdoAction finds in the record itself carry this number. Those found inside a
// string program pass 0 instead.
constexpr uint16_t kActionFid = 260;
constexpr int kMaxNesting = 8;      // substitutions inside substitutions
// PrBuilder keeps its sizes in 16 bits, so no built text may grow beyond this.
constexpr size_t kBuilderLimit = 0xFFFF;

// Written as a subtraction so that a huge n cannot wrap around; at + n is never formed. With n =
// 0, a position exactly at the end still passes.
bool has(const PrExprBody& b, uint64_t at, uint64_t n) { return at <= b.size && n <= b.size - at; }

// Fills the status and answers 8, the action's failure.
int32_t failed(PrAppElem* app, int32_t number, int32_t cls, uint16_t fid) {
  pr_fail(app, number, cls, fid);
  return 8;
}

// A missing trail counts as zero characters, whatever trailLength holds.
uint16_t trail_length(const TokenNode* t) { return t->trail != nullptr ? t->trailLength : 0; }

// What stays the same through the nested calls of build; only the read position, the output and
// the depth change. The captures array must hold at least `slots` elements.
struct Context {
  PrAppElem* app;
  PrExprBody body;
  const PrCapture* captures;
  uint16_t slots;
  const TokenNode* last;  // the sentence's last token
};

// 0 built, 8 failure (status filled), 4 the program reads a slot that holds
// nothing.
int32_t build(const Context& cx, uint64_t* at, PrBuilder* out, int depth) {
  // A string program is a count byte followed by that many elements, each led by its code. On
  // success *at stands just behind the program, which is how PRdoAction finds its next element.
  // Text already appended stays in `out` on failure, so the caller frees the builder on every
  // path.
  if (depth > kMaxNesting || !has(cx.body, *at, 1))
    return failed(cx.app, 150, kPrResourceFailure, 0);
  const unsigned count = cx.body.bytes[(*at)++];
  for (unsigned k = 0; k < count; ++k) {
    if (!has(cx.body, *at, 1)) return failed(cx.app, 150, kPrResourceFailure, 0);
    const unsigned char code = cx.body.bytes[(*at)++];
    int32_t rc = 0;
    if (code == 0) {
      // The length byte must be known to exist before it is read as the size of the literal behind
      // it.
      if (!has(cx.body, *at, 1) || !has(cx.body, *at + 1, cx.body.bytes[*at]))
        return failed(cx.app, 150, kPrResourceFailure, 0);
      const unsigned n = cx.body.bytes[*at];
      rc = PRcatBytes(out, cx.body.bytes + *at + 1, n);
      *at += 1 + n;
    } else if (code == 5) {
      if (!has(cx.body, *at, 1)) return failed(cx.app, 150, kPrResourceFailure, 0);
      const unsigned slot = cx.body.bytes[(*at)++];
      if (slot >= cx.slots || cx.captures[slot].start.token == nullptr) return 4;
      rc = PRcatContainer(out, cx.captures[slot]);
    } else if (code == 41) {
      if (!has(cx.body, *at, 2)) return failed(cx.app, 150, kPrResourceFailure, 0);
      const unsigned a = cx.body.bytes[*at];
      const unsigned e = cx.body.bytes[*at + 1];
      *at += 2;
      if (a >= cx.slots || e >= cx.slots || cx.captures[a].start.token == nullptr) return 4;
      const TLPOS& end = cx.captures[e].end;
      // Copies whole tokens from the start of slot a's token, even if the capture began inside it.
      // Trails between tokens are included, but not the one behind the end token. If the end lies
      // inside the text, the copy stops there: index 2 with 1 consumed takes the first three
      // characters. A null end token lets the walk run to the end of the chain.
      for (const TokenNode* t = cx.captures[a].start.token; t != nullptr && rc == 0; t = t->next) {
        const size_t length = t->text != nullptr ? t->length : 0;
        if (t == end.token) {
          size_t n = end.part == 1 ? static_cast<size_t>(end.index + end.consumed) : length;
          if (n > length) n = length;
          rc = PRcatBytes(out, t->text, n);
          break;
        }
        rc = PRcatBytes(out, t->text, length);
        if (rc == 0 && t->trail != nullptr) rc = PRcatBytes(out, t->trail, t->trailLength);
      }
    } else if (code == 40) {
      // Layout of a substitution: p, p pattern bytes, r, r replacement bytes, then the nested
      // program whose result is searched.
      if (!has(cx.body, *at, 1)) return failed(cx.app, 150, kPrResourceFailure, 0);
      const unsigned p = cx.body.bytes[*at];
      const uint64_t patternAt = *at + 1;
      // The extra byte is r, which is read next.
      if (!has(cx.body, patternAt, p + 1ull)) return failed(cx.app, 150, kPrResourceFailure, 0);
      const unsigned r = cx.body.bytes[patternAt + p];
      const uint64_t replacementAt = patternAt + p + 1;
      if (!has(cx.body, replacementAt, r)) return failed(cx.app, 150, kPrResourceFailure, 0);
      *at = replacementAt + r;
      PrBuilder inner{nullptr, 0, 0};
      rc = build(cx, at, &inner, depth + 1);
      // Left in place, that zero would end up in the middle of the outer text and cut it short for
      // string functions.
      if (rc == 0 && inner.used > 0) inner.used--;  // the nested program's final zero
      if (rc == 0) {
        unsigned char* fresh = nullptr;
        uint16_t size = 0, length = 0;
        uint16_t used = inner.used;
        // An answer of 4 means the text is too short or the pattern empty. `fresh` is then null
        // and `used` unchanged, so the nested text is appended as it was built.
        const int32_t sub = inner.bytes != nullptr
                                ? PRdoSub(inner.bytes, &used, cx.body.bytes + patternAt,
                                          static_cast<uint16_t>(p), cx.body.bytes + replacementAt,
                                          static_cast<uint16_t>(r), &fresh, &size, &length)
                                : 4;
        if (sub == 8) rc = failed(cx.app, kPrErrMemory, kPrResourceFailure, 0);
        else if (fresh != nullptr) rc = PRcatBytes(out, fresh, length);
        else rc = PRcatBytes(out, inner.bytes, used);
        std::free(fresh);
      }
      std::free(inner.bytes);
    } else {
      return failed(cx.app, 150, kPrResourceFailure, 0);
    }
    // The append helpers answer 8 without filling the status, so it is filled here.
    if (rc == 8) return failed(cx.app, kPrErrMemory, kPrResourceFailure, 0);
    if (rc != 0) return rc;
  }
  // Added even when the count is 0, so put_entry receives a terminated string for an empty program
  // too.
  const unsigned char zero = 0;
  if (PRcatBytes(out, &zero, 1) != 0) return failed(cx.app, kPrErrMemory, kPrResourceFailure, 0);
  return 0;
}

// The sentence offset of a position, or -1 when it lies past the sentence.
int32_t position_offset(const TLPOS& p, bool end, const TokenNode* last) {
  // Without a token, an end means the end of the sentence, including the last token's trail; a
  // start has no such reading and gives -1.
  const TokenNode* t = p.token;
  if (t == nullptr) {
    if (!end || last == nullptr) return -1;
    return last->offset + last->length + trail_length(last);
  }
  // Starts are inclusive and ends exclusive, so only an end adds what was consumed. In a token at
  // offset 10, part 1 with index 2 and consumed 1 gives 12 as a start and 13 as an end.
  const int32_t consumed = end ? p.consumed : 0;
  // Part 0 is the front of the token, 1 inside its text, 2 right behind the text and 3 inside the
  // trail. Any other part is the sentence's end, valid only for an end position.
  switch (p.part) {
    case 0: return t->offset;
    case 1: return t->offset + p.index + consumed;
    case 2: return t->offset + t->length;
    case 3: return t->offset + t->length + p.index + consumed;
    default: return end && last != nullptr ? last->offset + last->length + trail_length(last) : -1;
  }
}

// Puts a built text (NUL-terminated) at entry number i of a list.
int32_t put_entry(PrAppElem* app, _PR_ERROR* e, int which, unsigned i, const unsigned char* text) {
  // `which` selects alternatives (0), references (1) or fillers (anything else). The list is
  // created when its first entry arrives, and i counts from 1.
  PrStringList* list = nullptr;
  uint16_t capacity = 0;
  if (which == 0) {
    if (e->alternatives == nullptr && PRmkList(app, &e->alternatives, kPrAlternativeSlots) != 0)
      return 8;
    list = e->alternatives;
    capacity = kPrAlternativeSlots;
  } else {
    if (e->texts == nullptr) {
      e->texts = static_cast<PrErrorTexts*>(std::calloc(1, sizeof(PrErrorTexts)));
      if (e->texts == nullptr) return failed(app, kPrErrMemory, kPrResourceFailure, 0);
    }
    PrStringList** slot = which == 1 ? &e->texts->references : &e->texts->fillers;
    capacity = which == 1 ? kPrReferenceSlots : kPrFillerSlots;
    if (*slot == nullptr && PRmkList(app, slot, static_cast<int16_t>(capacity)) != 0) return 8;
    list = *slot;
  }
  const unsigned char empty[1] = {0};
  auto add = [&](const unsigned char* t) {
    if (which == 0) return PRaddAlts(app, e, t, nullptr, 1, 0);
    if (which == 1) return PRaddRefs(app, e, t, 1, 0);
    return PRaddFils(app, e, t, 1, 0);
  };
  // Pads with empty strings so the text lands at its number: entry 3 of an empty list gets two
  // empty ones before it. The loop relies on each add raising list->entries. A list that already
  // holds i or more entries gets the text at its end.
  while (list->entries + 1u < i && list->entries < capacity)
    if (add(empty) != 0) return 8;
  // An entry beyond the list's capacity is left out.
  if (list->entries >= capacity) return 0;
  return add(text) != 0 ? 8 : 0;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

// Makes room for n more bytes, or answers 8 and leaves the builder as it was. The new size is the
// next multiple of 64 above the need: 10 bytes give 64, and 64 bytes give 128.
int32_t PRgrow(PrBuilder* b, size_t n) {
  if (size_t{b->used} + n <= b->capacity && b->bytes != nullptr) return 0;
  const size_t capacity = ((size_t{b->used} + n) / 64 + 1) * 64;
  // A need of 65535 rounds to 65536, which is still allowed; the stored capacity is then held at
  // 65535 to fit its 16 bits.
  if (capacity > kBuilderLimit + 1) return 8;
  auto* bytes = static_cast<unsigned char*>(std::malloc(capacity));
  if (bytes == nullptr) return 8;
  if (b->used != 0) std::memcpy(bytes, b->bytes, b->used);
  std::free(b->bytes);
  b->bytes = bytes;
  b->capacity = static_cast<uint16_t>(capacity > kBuilderLimit ? kBuilderLimit : capacity);
  return 0;
}

int32_t PRcatBytes(PrBuilder* b, const unsigned char* bytes, size_t n) {
  // Returning early lets callers pass a null pointer with length 0, as for a token without text.
  if (n == 0) return 0;
  if (PRgrow(b, n) != 0) return 8;
  std::memcpy(b->bytes + b->used, bytes, n);
  b->used = static_cast<uint16_t>(b->used + n);
  return 0;
}

// Copies the captured characters one at a time, crossing from text to trail to the next token. The
// slot's offsets give only the count; start.part and start.index say where reading begins.
int32_t PRcatContainer(PrBuilder* b, const PrCapture& slot) {
  // The difference is cut to a signed 16-bit value: offsets 12 to 15 give 3, and a zero or
  // negative result copies nothing.
  int32_t count = static_cast<int16_t>(slot.end.offset - slot.start.offset);
  const TokenNode* t = slot.start.token;
  uint8_t part = slot.start.part;
  int32_t index = slot.start.index;
  while (count > 0 && t != nullptr) {
    // Parts 0 and 2 are borders and hold no characters, so they turn into the start of the text or
    // the trail without using up the count.
    if (part == 0) {
      part = 1;
      index = 0;
    } else if (part == 2) {
      part = 3;
      index = 0;
    } else if (part == 1) {
      if (t->text == nullptr || index >= t->length || t->text[index] == 0) {
        part = 3;
        index = 0;
        continue;
      }
      if (PRcatBytes(b, t->text + index, 1) != 0) return 8;
      ++index;
      --count;
    } else {
      // The trail is used up, so reading goes on in the next token's text. When the tokens run
      // out, the copy ends with fewer characters than counted.
      if (t->trail == nullptr || index >= t->trailLength || t->trail[index] == 0) {
        t = t->next;
        part = 1;
        index = 0;
        continue;
      }
      if (PRcatBytes(b, t->trail + index, 1) != 0) return 8;
      ++index;
      --count;
    }
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS

// Replaces the pattern from left to right, comparing bytes exactly and not searching the inserted
// text again. A replacement no longer than the pattern is written in place and *length is updated.
// A longer one goes to a new buffer in *newText, which the caller frees; *newSize and *newLength
// are set only then.
int32_t PRdoSub(unsigned char* text, uint16_t* length, const unsigned char* pattern, uint16_t p,
                const unsigned char* replacement, uint16_t r, unsigned char** newText,
                uint16_t* newSize, uint16_t* newLength) {
  *newText = nullptr;
  if (p == 0 || *length < p) return 4;
  const size_t n = *length;
  unsigned char* out = text;
  if (r > p) {
    // The largest possible result, with the pattern filling the text: n = 7, p = 2 and r = 5 give
    // 3 * 5 + 1 = 16.
    const size_t room = (n / p) * r + n % p;
    if (room > 0xFFFF) return 8;
    out = static_cast<unsigned char*>(std::malloc(room == 0 ? 1 : room));
    if (out == nullptr) return 8;
    *newSize = static_cast<uint16_t>(room);
  }
  size_t w = 0;
  for (size_t k = 0; k < n;) {
    if (k + p <= n && std::memcmp(text + k, pattern, p) == 0) {
      // In place, w never passes k because r <= p, so unread text is not overwritten. With r = 0
      // the pattern is simply removed.
      std::memmove(out + w, replacement, r);
      w += r;
      k += p;
    } else {
      out[w++] = text[k++];
    }
  }
  if (out == text) {
    *length = static_cast<uint16_t>(w);
  } else {
    *newText = out;
    *newLength = static_cast<uint16_t>(w);
  }
  return 0;
}

// Runs one action record: an element count, then elements led by a code. The error stays local
// until all elements have succeeded, and is then linked to a token. Answers 0 when done, 4 when
// the action is abandoned without failure and 8 on failure. *counted becomes 0 only when the
// exception automaton answers 0.
int32_t PRdoAction(PrAppElem* app, PrDbElem* db, PrExprBody body, uint32_t offset,
                   const TLPOS* matchStart, const PrCapture* captures, uint16_t captureCount,
                   uint8_t fullSentence, uint8_t* counted) {
  *counted = 1;
  if (!has(body, offset, 1)) return failed(app, 150, kPrResourceFailure, kActionFid);
  const unsigned elements = body.bytes[offset];
  const SentenceState* st = app != nullptr ? app->sentence : nullptr;
  const Context cx{app, body, captures, captureCount, st != nullptr ? st->last : nullptr};
  uint64_t at = offset + 1;
  uint8_t ruleClass = 0, subtype = 0;
  _PR_ERROR* e = nullptr;
  TokenNode* attach = nullptr;
  int32_t answer = 0;
  for (unsigned k = 0; k < elements && answer == 0; ++k) {
    if (!has(body, at, 1)) {
      answer = failed(app, 150, kPrResourceFailure, kActionFid);
      break;
    }
    const unsigned char code = body.bytes[at];
    if (code == 23) {
      if (!has(body, at, 3)) { answer = failed(app, 150, kPrResourceFailure, kActionFid); break; }
      // The automaton works on a copy, so the caller's match start stays unchanged.
      TLPOS copy = *matchStart;
      // The automaton's offset is two bytes, high byte first: 1 and 44 give 300.
      if (PRdoFsa(body, static_cast<uint32_t>(body.bytes[at + 1] << 8 | body.bytes[at + 2]), &copy) == 0) {
        *counted = 0;
        answer = 4;
      }
      at += 3;
    } else if (code == 24) {
      if (!has(body, at, 3)) { answer = failed(app, 150, kPrResourceFailure, kActionFid); break; }
      ruleClass = body.bytes[at + 1];
      subtype = body.bytes[at + 2];
      at += 3;
    } else if (code >= 25 && code <= 27) {
      if (!has(body, at, 4)) { answer = failed(app, 150, kPrResourceFailure, kActionFid); break; }
      const unsigned s = body.bytes[at + 2];
      const unsigned f = body.bytes[at + 3];
      at += 4;
      // A slot its path did not set abandons the action.
      if (s >= captureCount || f >= captureCount || captures[s].start.token == nullptr ||
          (captures[f].end.token == nullptr && captures[f].end.part != 4)) {
        answer = 4;
        break;
      }
      // The first span creates the error, so the element with code 24 must come before it;
      // otherwise the rule would be looked up as class 0, subtype 0. Later spans reuse the same
      // error.
      if (e == nullptr) {
        const int32_t live = PRliveRule(app, db, 0, ruleClass, subtype, 1, fullSentence);
        if (live != 0) {
          answer = live == 4 ? 4 : 8;
          break;
        }
        if (PRmkErr(app, db, &e, nullptr, 0, ruleClass, subtype) != 0 || e == nullptr) {
          answer = 8;
          break;
        }
      }
      const int32_t from = position_offset(captures[s].start, false, cx.last);
      const int32_t to = position_offset(captures[f].end, true, cx.last);
      if (from < 0) {
        answer = failed(app, -102, kPrBadCall, 0);
        break;
      }
      // An end before its start names no text: the action is left out.
      if (to < from) {
        answer = 4;
        break;
      }
      const auto o = static_cast<uint16_t>(from);
      const auto l = static_cast<uint16_t>(to - from);
      // Codes 25, 26 and 27 fill the first, second and third span of the error.
      if (code == 25) e->offset = o, e->length = l;
      else if (code == 26) e->offset2 = o, e->length2 = l;
      else e->offset3 = o, e->length3 = l;
      // Each span overwrites this, so the error hangs on the token where the last span processed
      // begins.
      attach = captures[s].start.token;
    } else if (code >= 28 && code <= 39) {
      ++at;
      PrBuilder text{nullptr, 0, 0};
      const int32_t rc = build(cx, &at, &text, 0);
      // The program is built even while there is no error, because only build can move `at` past
      // it; the text is then dropped.
      if (rc == 0 && e != nullptr) {
        const int which = code <= 30 ? 0 : code <= 33 ? 1 : 2;
        // Codes 28 to 30 are alternatives 1 to 3, 31 to 33 references 1 to 3, and 34 to 39 fillers
        // 1 to 6. Code 32, for example, gives 32 - 30 = reference 2.
        const unsigned entry = code - (which == 0 ? 27u : which == 1 ? 30u : 33u);
        answer = put_entry(app, e, which, entry, text.bytes);
      } else if (rc != 0) {
        answer = rc;
      }
      std::free(text.bytes);
    } else if (code == 42) {
      if (!has(body, at, 6)) { answer = failed(app, 150, kPrResourceFailure, kActionFid); break; }
      const unsigned slot = body.bytes[at + 1];
      const uint32_t bits = static_cast<uint32_t>(body.bytes[at + 2]) << 24 |
                            static_cast<uint32_t>(body.bytes[at + 3]) << 16 |
                            static_cast<uint32_t>(body.bytes[at + 4]) << 8 | body.bytes[at + 5];
      at += 6;
      // The flags are set at once on every token of the capture and remain if a later element
      // abandons the action. A slot number out of range is skipped, and a null end token extends
      // the marking to the end of the chain.
      if (slot < captureCount) {
        const TokenNode* end = captures[slot].end.token;
        for (TokenNode* t = captures[slot].start.token; t != nullptr; t = t->next) {
          t->spellerFlags |= bits;
          if (t == end) break;
        }
      }
    } else if (code == 43) {
      // Has no operands and no effect here; only its code byte is passed over.
      ++at;
    } else {
      // An unknown code has no known length, so the elements behind it could not be found.
      answer = failed(app, 150, kPrResourceFailure, kActionFid);
    }
  }
  if (answer != 0) {
    PRfreeErr(e);
    return answer == 4 ? 4 : 8;
  }
  // The error goes to the front of the token's list, before those attached earlier, and the
  // token's list holds it from here on. A record without spans has made no error and still answers
  // 0.
  if (e != nullptr && attach != nullptr) {
    e->next = attach->errors;
    attach->errors = e;
  } else {
    PRfreeErr(e);
  }
  return 0;
}
