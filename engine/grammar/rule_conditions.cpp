// The condition program of a triggered rule: tests on the token under a
// cursor (predicates, word forms, affixes) combined with AND, OR and NOT on a
// small value stack, and steps that move the cursor to the next or previous
// word. While it runs it records up to three token spans and grows the
// flagged text; when it ends true the error goes on to its suggestions.
#include "engine/grammar/rule_engine.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "engine/support/hash.h"

#include <cstring>

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kStackFid = 650;
constexpr int kStackSize = 6;

struct Eval {
  PrAppElem* app;
  PrDbElem* db;
  const unsigned char* code;  // the rule data
  uint32_t end;               // its size
  uint32_t pos;
  TokenNode* cursor;
  TokenNode* trigger;
  uint8_t split;
  uint8_t dir = 1;            // effective direction: 1 forwards, 0 backwards
  bool held = false;
  int8_t stack[kStackSize];
  int sp = 0;
  uint8_t slot = 0;
  uint8_t slotBeforeItem = 0;
  bool optional = false;
  uint8_t affix;
  int16_t alt;
  bool mark = false;
  bool currentStretch;
  uint16_t limit;
  PrSpanSlots slots{};
  PrSpanInfo info{};
  _PR_ERROR* err;
  bool failed = false;        // a malformed program or a failed call
};

int32_t status_class(PrAppElem* app) {
  const _PR_STATUS* s = pr_status(app);
  return s != nullptr ? s->statusClass : 0;
}

void push(Eval& e, int v) {
  if (e.sp < kStackSize) e.stack[e.sp++] = static_cast<int8_t>(v);
  // A push beyond the stack is refused and the position stays clamped.
}
int pop(Eval& e) { return e.sp > 0 ? e.stack[--e.sp] : 0; }

bool byte_at(const Eval& e, uint32_t at, unsigned char* out) {
  if (at >= e.end) return false;
  *out = e.code[at];
  return true;
}

TokenNode* base_of(TokenNode* t) { return t->base != nullptr ? t->base : t; }

void slot_add(Eval& e, uint8_t k, TokenNode* t, uint8_t dir) {
  if (k < 1 || k > 3 || t == nullptr) return;
  TokenNode* b = base_of(t);
  const int i = k - 1;
  e.slots.used[i] = 1;
  if (e.slots.first[i] == nullptr) {
    e.slots.first[i] = e.slots.last[i] = b;
    return;
  }
  if (dir == 0 && !e.held) e.slots.first[i] = b;
  else if (e.slots.first[i]->offset <= b->offset) e.slots.last[i] = b;
  else e.slots.first[i] = b;
}

uint32_t node_width(const TokenNode* n) { return uint32_t{n->length} + n->trailLength; }

void err_span(Eval& e, TokenNode* t, int16_t a, uint8_t d) {
  if (t == nullptr || e.err == nullptr) return;
  TokenNode* node = base_of(t);
  if (d == 0) {
    if (t->normText == nullptr || (a >= 0 && e.info.firstFlagged == nullptr)) e.info.firstSpan = t;
  } else {
    e.info.lastSpan = a >= 0 ? t : nullptr;
  }
  _PR_ERROR* err = e.err;
  if (e.info.firstFlagged == nullptr || e.info.lastFlagged == nullptr) {
    err->offset = static_cast<uint16_t>(node->offset);
    err->length = static_cast<uint16_t>(node_width(node));
    e.info.firstFlagged = e.info.lastFlagged = node;
    return;
  }
  uint32_t length = err->length;
  if (d == 1) {
    if (e.info.lastFlagged->offset > node->offset) {
      while (e.info.lastFlagged != node && e.info.lastFlagged->prev != nullptr &&
             e.info.lastFlagged != e.info.firstFlagged) {
        length -= node_width(e.info.lastFlagged) <= length ? node_width(e.info.lastFlagged) : length;
        e.info.lastFlagged = e.info.lastFlagged->prev;
      }
    } else {
      while (e.info.lastFlagged != node && e.info.lastFlagged->next != nullptr) {
        e.info.lastFlagged = e.info.lastFlagged->next;
        length += node_width(e.info.lastFlagged);
      }
    }
  } else if (e.info.firstFlagged->offset > node->offset) {
    while (e.info.firstFlagged != node && e.info.firstFlagged->prev != nullptr) {
      e.info.firstFlagged = e.info.firstFlagged->prev;
      length += node_width(e.info.firstFlagged);
      err->offset = static_cast<uint16_t>(e.info.firstFlagged->offset);
    }
  }
  err->length = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
}

void err_reset(_PR_ERROR* err) {
  if (err == nullptr) return;
  err->offset = err->length = err->offset2 = err->length2 = err->offset3 = err->length3 = 0;
  err->ruleClass = err->ruleSubtype = 0;
  PRfreeList(err->alternatives);
  err->alternatives = nullptr;
  if (err->texts != nullptr) {
    PRfreeList(err->texts->fillers);
    PRfreeList(err->texts->references);
    err->texts->fillers = err->texts->references = nullptr;
  }
}

bool is_operator(unsigned char b) { return (b & 0x20) != 0; }

// Size of the item at `at` (0 when it runs past the rule data).
uint32_t item_size(const Eval& e, uint32_t at) {
  unsigned char b;
  unsigned char b2;
  if (!byte_at(e, at, &b) || !byte_at(e, at + 1, &b2)) return 0;
  if (b & 0x40) {
    const uint16_t p = static_cast<uint16_t>(((b & 0x0F) << 8) | b2);
    const uint32_t n = 2u + static_cast<uint32_t>(predicate_operands(p));
    return at + n <= e.end ? n : 0;
  }
  unsigned char check;
  if (!byte_at(e, at + 2, &check)) return 0;
  const uint32_t n = (check & 0x80) ? 4u : 3u;
  return at + n <= e.end ? n : 0;
}
uint32_t operator_size(const Eval& e, uint32_t at) {
  unsigned char b;
  if (!byte_at(e, at, &b)) return 0;
  return (b & 0x80) ? (at + 2 <= e.end ? 2u : 0u) : 1u;
}

// A literal affix of L characters at the start or the end of the cursor's text.
bool literal_affix(Eval& e, TokenNode* t, uint16_t formKey, uint8_t check, uint8_t affixByte) {
  const unsigned char* text = t->normText;
  size_t n = t->length;
  if (text == nullptr) {
    if (t->alts == nullptr || t->altCount == 0 || t->alts[0] == nullptr) return false;
    text = t->alts[0];
    n = std::strlen(reinterpret_cast<const char*>(text));
  }
  const size_t l = affixByte & 0x3F;
  if (l > n || l > 63) return false;
  unsigned char key[66];
  if (affixByte & 0x40) {
    std::memcpy(key, text, l);
    key[l] = '+';
  } else {
    key[0] = '+';
    std::memcpy(key + 1, text + n - l, l);
  }
  uint16_t h = 0;
  uint16_t x = 0;
  SLfun(key, 0, static_cast<int16_t>(l), &h, &x);
  if ((h & 0xFFF) != formKey || (x & 127) != check) return false;
  if (e.dir == 1) {
    TokenNode* b = base_of(t);
    if (b->next != nullptr && b->next->wordPrev != nullptr) {
      e.cursor = b->next->wordPrev;
    } else {
      TokenNode* c = t;
      while (c->wordNext != nullptr) c = c->wordNext;
      e.cursor = c;
    }
  }
  return true;
}

// A form item at the cursor; moves the cursor for a kind-30 find.
int form_item(Eval& e, unsigned char b, uint16_t formKey, uint8_t check, bool hasAffix,
              uint8_t affixByte) {
  e.mark = (b & 0x80) != 0;
  TokenNode* t = e.cursor;
  bool hit = false;
  if (hasAffix && (affixByte & 0x80)) {
    hit = literal_affix(e, t, formKey, check, affixByte);
    if (hit) e.affix = 0;
  } else {
    PrForms forms;
    const uint16_t mode = !hasAffix ? 20 : (affixByte & 0x40) ? 100 : 50;
    if (PRDerive(e.app, e.db, t, mode, &forms) != 0) {
      e.failed = true;
      return 0;
    }
    uint16_t kind = 0;
    int16_t alt = -1;
    for (uint16_t i = 0; i < forms.count; ++i) {
      kind = forms.kind[i];
      alt = forms.alternative[i] == 0xFFFF ? int16_t{-1} : static_cast<int16_t>(forms.alternative[i]);
      if ((forms.key[i] & 0xFFF) == formKey && (forms.tableHash[i] & 127) == check) {
        hit = true;
        e.affix = forms.affix[i];
        break;
      }
    }
    if (!hit) e.affix = 0;
    if (hit && kind == 30) {
      e.alt = alt;
      if (e.dir == 1 && t->next != nullptr && t->next->wordPrev != nullptr) e.cursor = t->next->wordPrev;
      else e.cursor = base_of(t);
    }
  }
  return ((b & 0x10) != 0) != hit ? 1 : 0;
}

bool in_stretch(const Eval& e, const TokenNode* t) {
  const bool below = t->number < e.limit;
  return below == e.currentStretch;
}

// One item (predicate or form) at the cursor, without range items: 1, 0, or
// -1 when it cannot be read.
int simple_item(Eval& e, uint32_t at) {
  unsigned char b = e.code[at];
  unsigned char b2 = e.code[at + 1];
  if (b & 0x40) {
    const uint16_t p = static_cast<uint16_t>(((b & 0x0F) << 8) | b2);
    const uint16_t operand = predicate_operands(p) ? e.code[at + 2] : 0;
    e.mark = (b & 0x80) != 0;
    TokenNode* before = e.cursor;
    const int32_t r = PRevamac(e.app, e.db, &e.cursor, e.dir, p, operand, e.affix);
    if (r != 0 && r != 1) {
      e.failed = true;
      return -1;
    }
    const int v = ((b & 0x10) != 0) != (r == 1) ? 1 : 0;
    if (v != 0 && e.slot != 0 && e.cursor != before && e.slots.first[e.slot - 1] == nullptr) {
      e.slots.first[e.slot - 1] = e.slots.last[e.slot - 1] = base_of(before);
      e.slots.used[e.slot - 1] = 1;
    }
    return v;
  }
  const unsigned char check = e.code[at + 2];
  const bool hasAffix = (check & 0x80) != 0;
  return form_item(e, b, static_cast<uint16_t>(((b & 0x0F) << 8) | b2), check & 0x7F, hasAffix,
                   hasAffix ? e.code[at + 3] : 0);
}

TokenNode* step_node(const Eval& e, TokenNode* t) {
  return t == nullptr ? nullptr : e.dir == 1 ? t->wordNext : t->wordPrev;
}

// Up to N tokens from the cursor that satisfy X (X at `x`, or any token when
// x is 0).
bool repeat(Eval& e, uint32_t x, uint8_t n) {
  if (n == 0) return true;
  for (uint8_t i = 0; i < n; ++i) {
    if (e.cursor == nullptr || !in_stretch(e, e.cursor)) return false;
    const int v = x != 0 ? simple_item(e, x) : 1;
    if (v < 0) return false;
    if (v == 0) return n != 1;
    e.cursor = step_node(e, e.cursor);
  }
  return true;
}

bool is_range(uint16_t p) { return p == 3 || p == 138 || p == 139 || p == 140; }

// A group of items at one cursor position, from the step operator at `at`
// that gives its direction and optional flag, up to the next step or END
// (`*endAt`), on a stack of its own that begins with true.
bool group(Eval& e, uint32_t at, uint32_t* endAt) {
  if (e.cursor == nullptr) return false;
  uint32_t pos = at;
  unsigned char b;
  if (!byte_at(e, pos, &b)) return false;
  if (is_operator(b)) {
    if ((b & 0x47) != 0) return false;  // only a step can begin a group
    e.dir = (b & 0x08) ? 1 : 0;
    e.optional = (b & 0x10) != 0;
    const uint32_t size = operator_size(e, pos);
    if (size == 0) return false;
    pos += size;
  }
  int8_t stack[kStackSize] = {1};
  int sp = 1;
  auto push_value = [&](int v) {
    if (sp < kStackSize) stack[sp++] = static_cast<int8_t>(v);
  };
  auto pop_value = [&]() { return sp > 0 ? stack[--sp] : 0; };
  while (byte_at(e, pos, &b)) {
    if (!is_operator(b)) {
      const uint32_t size = item_size(e, pos);
      if (size == 0 || e.cursor == nullptr || !in_stretch(e, e.cursor)) return false;
      if ((b & 0x40) && is_range(static_cast<uint16_t>(((b & 0x0F) << 8) | e.code[pos + 1])))
        return false;  // ranges do not nest
      const int v = simple_item(e, pos);
      if (v < 0) return false;
      if ((b & 0x40) && v != 0) e.alt = -1;
      push_value(v);
      pos += size;
      continue;
    }
    const uint32_t size = operator_size(e, pos);
    if (size == 0) return false;
    if (b & 0x40) {  // END
      *endAt = pos;
      return pop_value() != 0;
    }
    if ((b & 0x07) == 0) {  // the next step
      *endAt = pos;
      return pop_value() != 0 || e.optional;
    }
    if (b & 0x03) {
      const int y = pop_value();
      const int x = pop_value();
      push_value((b & 0x02) ? (x || y) : (x && y));
    }
    if (b & 0x04) push_value(!pop_value());
    pos += size;
  }
  return false;
}

// The item X of a range and the operator after it: steps `pos` over both
// (over nothing when X is itself an operator, leaving `itemAt` 0). 1 read,
// 0 when no operator follows X, -1 when the item is damaged.
int item_then_operator(Eval& e, uint32_t& pos, uint32_t* itemAt) {
  unsigned char x;
  if (!byte_at(e, pos, &x)) return -1;
  if (is_operator(x)) return 1;
  const uint32_t size = item_size(e, pos);
  if (size == 0) return -1;
  *itemAt = pos;
  pos += size;
  unsigned char op;
  if (!byte_at(e, pos, &op) || !is_operator(op)) return 0;
  const uint32_t opSize = operator_size(e, pos);
  if (opSize == 0) return -1;
  pos += opSize;
  return 1;
}

// Range items 139 and 140: step over tokens on which X holds (any token when
// X is an operator) until the group after X holds, at most N steps for 140.
// True continues at the operator that ended the group; false at the group's
// first operator, with the cursor, slot and direction of before.
int group_range(Eval& e, uint16_t p, uint32_t& pos) {
  unsigned char n = 0;
  if (p == 140) {
    if (!byte_at(e, pos, &n)) return -1;
    ++pos;
  }
  uint32_t itemAt = 0;
  if (const int read = item_then_operator(e, pos, &itemAt); read <= 0) return read;
  const uint32_t groupAt = pos;
  unsigned char g;
  if (!byte_at(e, groupAt, &g)) return -1;
  uint8_t newSlot = 0;
  if (is_operator(g) && (g & 0x80)) {
    if (groupAt + 1 >= e.end || e.code[groupAt + 1] > 3) return -1;
    newSlot = e.code[groupAt + 1];
  }
  TokenNode* start = e.cursor;
  const uint8_t oldSlot = e.slot;
  const uint8_t oldDir = e.dir;
  const bool oldOptional = e.optional;
  e.slot = newSlot;
  bool held = false;
  for (unsigned steps = 0;; ++steps) {
    TokenNode* here = e.cursor;
    uint32_t endAt = 0;
    held = group(e, groupAt, &endAt);
    if (e.failed) return -1;
    if (held) {
      pos = endAt;
      break;
    }
    e.cursor = here;
    if ((p == 140 && steps >= n) || !repeat(e, itemAt, 1) || e.cursor == nullptr) break;
    if (e.cursor == here) break;  // a step that went nowhere would repeat for ever
  }
  if (!held) {
    e.cursor = start;
    e.slot = oldSlot;
    e.dir = oldDir;
    e.optional = oldOptional;
    pos = groupAt;
  }
  // The open slot takes the stretch that was stepped over.
  if (oldSlot != 0) {
    if (e.cursor == start) {
      e.slots.used[oldSlot - 1] = 1;
    } else {
      slot_add(e, oldSlot, start, e.dir);
      if (e.slot != oldSlot && e.cursor != nullptr)
        slot_add(e, oldSlot, e.dir == 1 ? e.cursor->wordPrev : e.cursor->wordNext, e.dir);
    }
  }
  return held ? 1 : 0;
}

// Range items 3 and 138: a count, an item X and the operator after it.
int range_item(Eval& e, uint16_t p, uint32_t& pos) {
  if (p == 139 || p == 140) return group_range(e, p, pos);
  unsigned char n;
  if (!byte_at(e, pos, &n)) return -1;
  ++pos;
  uint32_t itemAt = 0;
  if (const int read = item_then_operator(e, pos, &itemAt); read <= 0) return read;
  TokenNode* start = e.cursor;
  bool v = repeat(e, itemAt, n);
  if (p == 138 && v && e.cursor != nullptr) {
    TokenNode* back = e.dir == 1 ? e.cursor->wordPrev : e.cursor->wordNext;
    if (back != nullptr) e.cursor = back;
  }
  if (e.slot != 0) {
    if (e.cursor == nullptr || e.cursor == start) e.slots.used[e.slot - 1] = 1;
    else slot_add(e, e.slot, e.cursor, e.dir);
  }
  return v ? 1 : 0;
}

// The cursor left the sentence: pass over the rest of this part of the
// program. True resumes at the next step or END (when the part is optional).
bool skip_part(Eval& e) {
  bool negatedFirst = false;
  bool first = true;
  while (e.pos < e.end) {
    const unsigned char b = e.code[e.pos];
    if (!is_operator(b)) {
      const uint32_t size = item_size(e, e.pos);
      if (size == 0) return false;
      if (first && (b & 0x10)) negatedFirst = true;
      if (b & 0x40) {
        const uint16_t p = static_cast<uint16_t>(((b & 0x0F) << 8) | e.code[e.pos + 1]);
        if ((p == 3 || p == 138) && !e.optional) return false;
        if (p == 139 || p == 140) {
          // Passed over with the item after it; a step that opens a slot
          // after them cannot be skipped.
          first = false;
          e.pos += size;
          unsigned char next;
          if (!byte_at(e, e.pos, &next)) return false;
          if (!is_operator(next)) {
            const uint32_t itemSize = item_size(e, e.pos);
            if (itemSize == 0) return false;
            e.pos += itemSize;
            if (!byte_at(e, e.pos, &next)) return false;
          }
          if (is_operator(next)) {
            if (next & 0x80) return false;
            e.pos += operator_size(e, e.pos);
          }
          continue;
        }
      }
      first = false;
      e.pos += size;
      continue;
    }
    if ((b & 0x07) != 0) {  // a combining operator
      const uint32_t size = operator_size(e, e.pos);
      if (size == 0) return false;
      e.pos += size;
      continue;
    }
    return e.optional || negatedFirst;
  }
  return false;
}

// Runs the program from the current position; true when it held.
bool run(Eval& e) {
  uint8_t lastItem = 0;  // 0 none, 1 predicate, 2 form, 3 range item 3
  while (true) {
    const int32_t cls = status_class(e.app);
    if (cls != 0 && cls != 4) return false;
    unsigned char b;
    if (!byte_at(e, e.pos, &b)) return false;
    if (!is_operator(b)) {
      const uint32_t size = item_size(e, e.pos);
      if (size == 0 || e.cursor == nullptr) return false;
      e.slotBeforeItem = e.slot;
      if (b & 0x40) {
        const uint16_t p = static_cast<uint16_t>(((b & 0x0F) << 8) | e.code[e.pos + 1]);
        if (p == 3 || p == 138 || p == 139 || p == 140) {
          e.mark = (b & 0x80) != 0;
          e.pos += 2;
          const int v = range_item(e, p, e.pos);
          if (v < 0) return false;
          push(e, ((b & 0x10) != 0) != (v == 1) ? 1 : 0);
          lastItem = p == 3 ? 3 : 1;
          continue;
        }
        const int v = simple_item(e, e.pos);
        if (v < 0) return false;
        if (v != 0) e.alt = -1;
        push(e, v);
        lastItem = 1;
      } else {
        const int v = simple_item(e, e.pos);
        if (v < 0) return false;
        push(e, v);
        lastItem = 2;
      }
      e.pos += size;
      continue;
    }
    const uint32_t size = operator_size(e, e.pos);
    if (size == 0) return false;
    const uint8_t newSlot = (b & 0x80) ? (e.code[e.pos + 1] & 3) : 0;
    if (b & 0x40) {  // END
      const int v = e.sp > 0 ? e.stack[e.sp - 1] : 0;
      if (v != 0 && e.cursor != nullptr) {
        if (e.mark) err_span(e, e.cursor, e.alt, e.dir);
        slot_add(e, e.slot != 0 ? e.slot : e.slotBeforeItem, e.cursor, e.dir);
      }
      return v != 0 || e.optional;
    }
    if (b & 0x07) {  // combining
      if (b & 0x03) {
        const int y = pop(e);
        const int x = pop(e);
        push(e, (b & 0x02) ? (x || y) : (x && y));
      }
      if (b & 0x04) {
        const int x = pop(e);
        push(e, !x);
        e.alt = -1;
      }
      e.pos += size;
      continue;
    }
    // A step.
    const uint8_t slotBefore = e.slot;
    const bool optionalBefore = e.optional;
    const uint8_t oldDir = e.dir;
    const uint8_t stepDir = (b & 0x08) ? 1 : 0;
    e.slot = newSlot;
    e.optional = (b & 0x10) != 0;
    e.pos += size;
    unsigned char nextByte = 0;
    bool nextIsRange3 = false;
    if (byte_at(e, e.pos, &nextByte) && !is_operator(nextByte) && (nextByte & 0x40) &&
        e.pos + 1 < e.end)
      nextIsRange3 = (((nextByte & 0x0F) << 8) | e.code[e.pos + 1]) == 3;
    const bool hold = nextIsRange3 || lastItem == 3;
    if (e.sp != 1) {
      pr_fail(e.app, 170, 220, kStackFid);
      return false;
    }
    const int value = pop(e);
    if (!(value != 0 || optionalBefore)) return false;
    if (value != 0 && e.cursor != nullptr) {
      if (e.mark) err_span(e, e.cursor, e.alt, e.dir);
      slot_add(e, slotBefore, e.cursor, e.dir);
    }
    e.mark = false;
    if (hold) {
      e.held = true;
    } else {
      e.held = false;
      if (oldDir == 1 && stepDir == 0) {
        TokenNode* from = e.split ? base_of(e.trigger) : e.trigger;
        e.cursor = from->wordPrev;
      } else {
        e.dir = stepDir;
        e.cursor = step_node(e, e.cursor);
      }
      e.dir = stepDir;
    }
    if (lastItem == 3) e.dir = stepDir;
    lastItem = 0;
    if (e.cursor == nullptr) {
      if (e.slot != 0) return false;
      if (!skip_part(e)) return false;
      push(e, 1);
    }
  }
}

}  // namespace

int32_t PRmevrul(TokenNode* token, int16_t alternative, const PrLangTables* lt,
                 uint16_t classIndex, uint32_t ruleOffset, uint8_t markTrigger,
                 uint8_t currentStretch, uint8_t affix, uint8_t ruleClass, uint8_t option,
                 _PR_ERROR** scratch, PrAppElem* app, PrDbElem* db, uint8_t split) {
  if (token == nullptr || lt == nullptr || scratch == nullptr || ruleOffset >= lt->table108.size)
    return 0;
  const uint8_t subtype = lt->table108.data[ruleOffset];
  if (*scratch != nullptr) {
    (*scratch)->ruleClass = ruleClass;
    (*scratch)->ruleSubtype = subtype;
    uint8_t severity = 0;
    if (PRgetSeverity(app, db, &severity, 0, ruleClass, subtype) != 0) return 0;
    (*scratch)->severity = severity;
  } else if (PRmkErr(app, db, scratch, nullptr, 0, ruleClass, subtype) != 0) {
    return 0;
  }
  Eval e{};
  e.app = app;
  e.db = db;
  e.code = lt->table108.data;
  e.end = lt->table108.size;
  e.pos = ruleOffset + 1;
  e.cursor = token;
  e.trigger = token;
  e.split = split;
  e.stack[0] = 1;
  e.sp = 1;
  e.affix = affix;
  e.alt = alternative;
  e.currentStretch = currentStretch != 0;
  e.limit = app->sentence != nullptr ? app->sentence->fragTokens : 0;
  e.err = *scratch;
  if (markTrigger && ((token->normText == nullptr && split == 0) || alternative >= 0))
    e.info.firstSpan = e.info.lastSpan = token;
  e.slot = option & 3;
  if (e.slot != 0) slot_add(e, e.slot, token, 1);
  const bool held = run(e) && !e.failed;
  if (!held) {
    err_reset(*scratch);
    return 0;
  }
  if (e.info.firstSpan != nullptr && e.info.lastSpan != nullptr && e.info.firstSpan != e.info.lastSpan &&
      e.info.firstSpan->next != nullptr && e.info.lastSpan == e.info.firstSpan->next->wordPrev)
    e.info.firstSpan = e.info.lastSpan = nullptr;
  const unsigned char* endOp = e.code + e.pos;
  const int32_t done = PRmapost(e.alt, lt, classIndex, option, scratch, *endOp, endOp,
                                e.end - e.pos, subtype, e.slots, e.info, app, db);
  // An error that could not be completed, or was not attached, does not
  // carry its texts over to the next rule.
  if (*scratch != nullptr) err_reset(*scratch);
  return done == 0 ? 0 : 1;
}
