// Pruning and hand-over: applies the database's rule-suppression list and
// the application's ignore list, drops errors whose alternatives change
// nothing and repeats of one rule on one token, converts the alternatives to
// the host's code, orders the errors and chains them into the block.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/grammar/buffer_call.h"
#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/support/text.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// Bytes per list entry: a two-byte key with the high byte first, the class and subtype to drop,
// and two signed token distances.
constexpr uint32_t kEntry = 6;

// Steps n tokens forward, or back when n is negative, along next and prev. It stops at either end
// of the chain and so does not return null for a token it was given.
TokenNode* move_token(TokenNode* t, int n) {
  for (; n > 0 && t->next != nullptr; --n) t = t->next;
  for (; n < 0 && t->prev != nullptr; ++n) t = t->prev;
  return t;
}

// Compares addresses only and does not read through e, so it can be asked about an error that has
// already been freed.
bool still_on(const TokenNode* node, const _PR_ERROR* e) {
  for (const _PR_ERROR* x = node->errors; x != nullptr; x = x->next)
    if (x == e) return true;
  return false;
}

// Drops every error of class c (and subtype s, any when 0) from `from` to
// `to` along the word list (to its end when `to` is not met).
void drop_span(TokenNode* from, const TokenNode* to, uint8_t c, uint8_t s) {
  for (TokenNode* n = from; n != nullptr; n = n->wordNext) {
    // link points at the pointer that leads to the current error, so the first error of a node is
    // unlinked in the same way as a later one.
    _PR_ERROR** link = &n->errors;
    while (*link != nullptr) {
      _PR_ERROR* e = *link;
      if (e->ruleClass == c && (s == 0 || e->ruleSubtype == s)) {
        *link = e->next;
        PRfreeErr(e);
      } else {
        link = &e->next;
      }
    }
    // Tested after the node's errors were handled, so `to` itself belongs to the span.
    if (n == to) break;
  }
}

// Applies each list entry stored under the key. In mode 0 both distances count from x; in mode 1
// the first is a position from x and the second extends the span forward or back from there.
void apply_key(const unsigned char* list, uint32_t size, uint16_t key, TokenNode* x, int mode) {
  // The search takes the size as a signed 16-bit number, so a larger list is not applied at all.
  if (size < kEntry || size > 0x7FFF) return;
  uint16_t index = 0;
  if (BinarySearch(list, static_cast<int16_t>(size), kEntry, key, 2, &index) != 1) return;
  // The search may land on any of several equal keys; stepping back reaches the first, and the
  // loop below then takes them all.
  while (index > 0 && ((list[(index - 1) * kEntry] << 8) | list[(index - 1) * kEntry + 1]) == key)
    --index;
  for (uint32_t i = index; (i + 1) * kEntry <= size; ++i) {
    const unsigned char* e = list + i * kEntry;
    if (((e[0] << 8) | e[1]) != key) break;
    const int a = static_cast<int8_t>(e[4]);
    const int b = static_cast<int8_t>(e[5]);
    TokenNode* first;
    TokenNode* last;
    if (mode == 0) {
      first = move_token(x, a);
      last = move_token(x, b);
    } else if (b > 0) {
      // With a = 3 and b = 2 the span runs from 3 to 5 tokens after x.
      first = move_token(x, a);
      last = move_token(x, a + b);
    } else if (b == 0) {
      first = last = move_token(x, a);
    } else {
      // With a = 5 and b = -2 the span runs from 3 to 5 tokens after x; a start before x is moved
      // up to x.
      first = move_token(x, a + b > 0 ? a + b : 0);
      last = move_token(x, a);
    }
    drop_span(first, last, e[2], e[3]);
  }
}

// Collects the errors first and applies the list afterwards, because applying a key unlinks and
// frees errors on this and other nodes while a direct walk would still be standing on them.
void prune_ignored(SentenceState* st, const unsigned char* list, uint32_t size, int mode) {
  struct Seen {
    TokenNode* node;
    _PR_ERROR* error;
  };
  std::vector<Seen> seen;
  for (TokenNode* n = st->first; n != nullptr; n = n->wordNext)
    for (_PR_ERROR* e = n->errors; e != nullptr; e = e->next) seen.push_back({n, e});
  for (const Seen& s : seen) {
    // An entry applied for an earlier error may have removed this one.
    if (!still_on(s.node, s.error)) continue;
    // The key is read before the first application may free the error.
    const uint8_t c = s.error->ruleClass;
    const uint8_t sub = s.error->ruleSubtype;
    if (mode == 0) {
      // Entries for the whole class carry subtype 0 in the key, so two lookups are made: class 52
      // subtype 3 is sought as 0x3400 and then as 0x3403.
      apply_key(list, size, static_cast<uint16_t>(c << 8), s.node, 0);
      apply_key(list, size, static_cast<uint16_t>((c << 8) | sub), s.node, 0);
    } else {
      // Here the distances count from the start of the sentence, not from the token that holds the
      // error.
      apply_key(list, size, static_cast<uint16_t>(c << 8), st->first, 1);
    }
  }
}

// The text an error covers, from its token on.
std::string covered(const TokenNode* node, int32_t length) {
  std::string text;
  // Tokens are taken whole until the length is used up. A length of 7 over "the", a blank and
  // "cat" falls to 4, 3 and 0 and gives "the cat".
  for (const TokenNode* t = node; t != nullptr && length > 0; t = t->next) {
    if (t->text != nullptr) text.append(reinterpret_cast<const char*>(t->text), t->length);
    length -= t->length;
    if (length > 0 && t->trail != nullptr) {
      text.append(reinterpret_cast<const char*>(t->trail), t->trailLength);
      length -= t->trailLength;
    }
  }
  return text;
}

// True when no filled alternative differs from the covered text. An error without an alternative
// list, or one whose length is 128 or more, is kept without comparing.
bool no_op(const TokenNode* node, const _PR_ERROR* e) {
  const PrStringList* list = e->alternatives;
  if (list == nullptr || static_cast<int16_t>(e->length) >= 128) return false;
  const std::string text = covered(node, e->length);
  bool any = false;
  for (uint16_t k = 0; k < list->slotCount; ++k) {
    const unsigned char* alt = string_list_text(list, k);
    if (alt == nullptr) continue;
    any = true;
    if (text != reinterpret_cast<const char*>(alt)) return false;
  }
  (void)any;
  return true;
}

// A chain with a tail pointer, so that adding and joining keep the order without walking it. After
// a join the errors belong to the receiving queue and the other one must not be added to again.
struct Queue {
  _PR_ERROR* head = nullptr;
  _PR_ERROR* tail = nullptr;
  void add(_PR_ERROR* e) {
    e->next = nullptr;
    if (tail == nullptr) head = e;
    else tail->next = e;
    tail = e;
  }
  void join(Queue& other) {
    if (other.head == nullptr) return;
    if (tail == nullptr) head = other.head;
    else tail->next = other.head;
    tail = other.tail;
  }
};

void emit(_PR_BUF_IO* io, SentenceState* st) {
  Queue a, b, c, d, e, f, g;
  const bool fragment = st->kind == 1 && st->fragTokens != 0;
  for (TokenNode* n = st->first; n != nullptr; n = n->wordNext) {
    for (_PR_ERROR* x = n->errors; x != nullptr;) {
      // Read before the error is queued, since add clears its next pointer.
      _PR_ERROR* next = x->next;
      // Conversion has to wait until the alternatives have been compared with the token text, as
      // no_op does before this runs.
      ConvertAlts(x->alternatives, 0, io->hostLanguage);
      if (fragment) {
        (x->ruleClass == 1 && x->ruleSubtype == 1 ? a : b).add(x);
      } else if (x->ruleClass == 3 && x->ruleSubtype >= 2 && x->ruleSubtype <= 4) {
        c.add(x);
      } else if (x->ruleClass == 1 && x->ruleSubtype == 1) {
        d.add(x);
      } else if (x->ruleClass == 58) {
        e.add(x);
      } else if (x->severity == 1) {
        f.add(x);
      } else {
        g.add(x);
      }
      x = next;
    }
    // The errors now hang on the queues and then on the block; leaving them here too would give
    // them two owners.
    n->errors = nullptr;
  }
  Queue all;
  // The queue order settles ties in the stable sort below: at the same offset a class 58 error
  // from queue e follows the errors of the other queues.
  for (Queue* q : {&a, &b, &c, &d, &f, &g, &e}) all.join(*q);
  // With this option the caller gets the queue order itself, without sorting by offset.
  if (io->options & kPrBufCheckOrder) {
    io->errors = all.head;
    return;
  }
  // Stable by first offset: each error after every error at or before it.
  std::vector<_PR_ERROR*> order;
  for (_PR_ERROR* x = all.head; x != nullptr; x = x->next) order.push_back(x);
  std::stable_sort(order.begin(), order.end(),
                   [](const _PR_ERROR* l, const _PR_ERROR* r) { return l->offset < r->offset; });
  _PR_ERROR* sorted = nullptr;
  // Linking from the back means each error points at a finished chain, and the last one gets null.
  for (size_t k = order.size(); k > 0; --k) {
    order[k - 1]->next = sorted;
    sorted = order[k - 1];
  }
  io->errors = sorted;
}

}  // namespace

// Both lists are applied before the single errors are examined, and emit runs last because it
// empties the nodes. A missing database only skips its suppression list, while a missing
// application ends the call with the errors still on their nodes.
int32_t PRprune(_PR_BUF_IO* io, SentenceState* st) {
  if (io == nullptr || st == nullptr) return kPrBadCall;
  PrDbElem* db = PRGetDbElem(io->appId, io->dbId);
  if (db != nullptr && db->tables != nullptr && db->tables->table132.size >= kEntry)
    prune_ignored(st, db->tables->table132.data, db->tables->table132.size, 0);
  PrAppElem* app = PRGetAppElem(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kPrFidErrApp);
  if (app->ignoreCount != 0 && app->ignoreList != nullptr)
    prune_ignored(st, app->ignoreList[0].bytes, uint32_t{app->ignoreCount} * kEntry, 1);
  for (TokenNode* n = st->first; n != nullptr; n = n->wordNext) {
    _PR_ERROR** link = &n->errors;
    while (*link != nullptr) {
      _PR_ERROR* e = *link;
      e->tokenNumber = n->number;
      // This test precedes the removal of repeats, so an error that changes nothing cannot
      // displace a later one of the same rule that does.
      if (no_op(n, e)) {
        *link = e->next;
        PRfreeErr(e);
        continue;
      }
      // A kept error removes the later ones of its rule on this token.
      _PR_ERROR** later = &e->next;
      while (*later != nullptr) {
        _PR_ERROR* x = *later;
        if (x->ruleClass == e->ruleClass && x->ruleSubtype == e->ruleSubtype) {
          *later = x->next;
          PRfreeErr(x);
        } else {
          later = &x->next;
        }
      }
      link = &e->next;
    }
  }
  emit(io, st);
  return 0;
}
