// The sentence spelling walk: every word token is verified by the word layer,
// its verdict marked on the token and the word layer's findings made into
// errors; accepted contractions and clitic forms get their expansions as
// alternatives, with split nodes in the word list for multi-word expansions.
#include <cstdlib>
#include <cstring>

#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_request.h"
#include "engine/support/charset.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint8_t kEnglish = 16;
constexpr uint8_t kGerman = 6;
constexpr uint8_t kDutch = 11;
constexpr uint8_t kSwedish = 7;
constexpr uint8_t kNorwegian = 13;
constexpr uint8_t kDanish = 10;
constexpr uint32_t kWordTypes = 64 | 128 | 256 | 8192 | 0x20000;

// The unsigned view lets type be compared with constants such as 0x80000004 and masked without
// sign trouble.
uint32_t type_of(const TokenNode* t) { return static_cast<uint32_t>(t->type); }

// Accepts null, so the walk can pass the neighbour of the first or last token unchecked.
bool is_hyphen(const TokenNode* t) {
  return t != nullptr && (type_of(t) == 0x80000004u || type_of(t) == 0x80000008u);
}

bool is_word_token(const TokenNode* t) {
  return (type_of(t) & 0x80000000u) == 0 && (type_of(t) & kWordTypes) != 0;
}

// Decides whether fill_alts writes the lookup's codes into spellerState.
bool romance(uint8_t language) {
  return language == 5 || language == 8 || language == 9 || language == 12;
}

// The caller owns the copy and must free it; null means no memory. attributes must not be null.
// The loop runs to n inclusive so that the closing zero is copied as well.
unsigned char* lowered_copy(const unsigned char* text, const uint32_t* attributes) {
  const size_t n = std::strlen(reinterpret_cast<const char*>(text));
  auto* out = static_cast<unsigned char*>(std::malloc(n + 1));
  if (out == nullptr) return nullptr;
  for (size_t k = 0; k <= n; ++k)
    out[k] = (attributes[text[k]] & kAttrCapital) ? static_cast<unsigned char>(text[k] + 32) : text[k];
  return out;
}

bool make_alts(TokenNode* node, uint16_t n, bool extra) {
  // The old slots must go before the flag changes, because FreeTokenAlts works out their number
  // from altCount and kTokExtraAlt. It also sets altCount to 0, so filling starts at slot 0.
  FreeTokenAlts(node);
  const size_t slots = size_t{n} + (extra ? 1 : 0);
  // At least one slot is requested, so a null answer can be read as no memory.
  node->alts = static_cast<unsigned char**>(std::calloc(slots == 0 ? 1 : slots, sizeof(unsigned char*)));
  if (node->alts == nullptr) return false;
  if (extra) node->spellerFlags |= kTokExtraAlt;
  else node->spellerFlags &= ~kTokExtraAlt;
  return true;
}

// Stores a lower-cased copy in a slot; a counted text equal to slot 0 is
// left out.
bool add_alt(TokenNode* node, const unsigned char* text, uint16_t slot, bool uncounted,
             const uint32_t* attributes) {
  // The comparison is with slot 0 alone. For "is", "Is", "has" the second is dropped without
  // raising altCount, and "has" then takes slot 1.
  if (!uncounted && slot != 0 && node->alts[0] != nullptr) {
    unsigned char* low = lowered_copy(text, attributes);
    if (low == nullptr) return false;
    const bool same = std::strcmp(reinterpret_cast<char*>(low), reinterpret_cast<char*>(node->alts[0])) == 0;
    std::free(low);
    if (same) return true;
  }
  unsigned char* copy = lowered_copy(text, attributes);
  if (copy == nullptr) return false;
  std::free(node->alts[slot]);
  node->alts[slot] = copy;
  // An uncounted text is released through kTokExtraAlt, so its slot must come from make_alts with
  // extra set and lie directly at altCount.
  if (!uncounted) ++node->altCount;
  return true;
}

// Links a new node into the word list behind node. The token's neighbours are copied but not
// changed, so a walk along next does not meet the split node. Its base is the token's, not itself,
// which is how FreeTokenNode knows to free it singly and not with the token array.
TokenNode* split_after(TokenNode* node) {
  auto* n = static_cast<TokenNode*>(std::calloc(1, sizeof(TokenNode)));
  if (n == nullptr) return nullptr;
  n->base = node->base;
  n->prev = node->prev;
  n->next = node->next;
  n->offset = node->offset;
  n->wordPrev = node;
  n->wordNext = node->wordNext;
  if (node->wordNext != nullptr) node->wordNext->wordPrev = n;
  node->wordNext = n;
  return n;
}

// A token's group is the token and the split nodes behind it, up to the next token: in the word
// list A, a1, a2, B the answer for A is a2.
TokenNode* group_last(TokenNode* node) {
  TokenNode* n = node;
  while (n->wordNext != nullptr && n->wordNext != node->next) n = n->wordNext;
  return n;
}

// Borrowed pointers for one walk. The list is shared by the lookups, so fill_alts has to take the
// expansions of one before the next is made.
struct Walk {
  PrAppElem* app;
  PrDbElem* db;
  IcRequest* r;
  PrStringList* list;
  const uint32_t* attributes;
};

// The expansions of a lookup on the node's group; false on no memory.
bool fill_alts(Walk& w, uint16_t count, const unsigned char* text, const unsigned char* codes,
               int16_t words, TokenNode* node) {
  // A word without expansions stands as its own single alternative.
  if (count == 0) return add_alt(node, text, 0, false, w.attributes);
  const int16_t per = words < 1 ? 1 : words;
  if (per == 1) {
    uint16_t slot = 0;
    for (uint16_t i = 0; i < w.list->slotCount && slot < count; ++i) {
      const unsigned char* e = string_list_text(w.list, i);
      if (e == nullptr) continue;
      // The target is altCount and not slot, since a dropped duplicate advances slot but leaves no
      // gap in the array.
      if (!add_alt(node, e, node->altCount, false, w.attributes)) return false;
      ++slot;
    }
  } else {
    // An expansion of several words is spread over at most three nodes, the token first; words
    // past the third are dropped.
    TokenNode* nodes[3] = {node, nullptr, nullptr};
    for (int16_t j = 1; j < per && j < 3; ++j) {
      nodes[j] = split_after(nodes[j - 1]);
      if (nodes[j] == nullptr || !make_alts(nodes[j], count, false)) return false;
    }
    for (uint16_t i = 0; i < w.list->slotCount; ++i) {
      const unsigned char* e = string_list_text(w.list, i);
      if (e == nullptr) continue;
      unsigned char piece[256];
      int16_t j = 0;
      size_t at = 0;
      for (size_t k = 0;; ++k) {
        if (e[k] == ' ' || e[k] == 0) {
          piece[at] = 0;
          if (at > 0 && j < per && j < 3 && nodes[j]->altCount < count &&
              !add_alt(nodes[j], piece, nodes[j]->altCount, false, w.attributes))
            return false;
          at = 0;
          ++j;
          if (e[k] == 0) break;
        } else if (at < sizeof piece - 1) {
          // Characters past the 255th of a word are left out, which keeps room for the closing
          // zero.
          piece[at++] = e[k];
        }
      }
    }
  }
  if (codes != nullptr && romance(w.db->language)) {
    TokenNode* n = node;
    for (int16_t j = 0; j < per && j < 3 && n != nullptr; ++j, n = n->wordNext) {
      const uint8_t b = codes[j];
      uint16_t a = static_cast<uint16_t>(n->spellerState & ~(0x0F00u | 0x60u));
      // The low four bits of the code move to bits 8 to 11, 0x10 becomes 64 and 0x20 becomes 32:
      // code 0x23 gives 0x0320. The other bits of spellerState stay.
      a = static_cast<uint16_t>(a | ((b & 0x0Fu) << 8) | ((b & 0x10u) ? 64u : 0u) | ((b & 0x20u) ? 32u : 0u));
      n->spellerState = a;
    }
  }
  return true;
}

// Looks up the lower-cased text and leaves the expansions in w.list. The count stays 0 when the
// lookup fails, and its code is passed on.
int32_t lookup(Walk& w, const unsigned char* text, unsigned char* codes, int16_t* words, uint16_t* count) {
  *count = 0;
  unsigned char* low = lowered_copy(text, w.attributes);
  if (low == nullptr) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 817);
  const int32_t rc = PRCtGet(low, 2, w.app, w.db, w.list, codes, words);
  std::free(low);
  if (rc != 0) return rc;
  *count = w.list->entries;
  return 0;
}

// The copy belongs to the node and replaces an earlier one; with an empty postClitic the node is
// left as it is.
int32_t set_suffix(Walk& w, TokenNode* node) {
  if (w.r->postClitic[0] == 0) return 0;
  std::free(node->secondPart);
  node->secondPart = lowered_copy(w.r->postClitic, w.attributes);
  if (node->secondPart == nullptr) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 820);
  return 0;
}

// Turns the parts the word check left in the request into alternatives. With a preClitic, the
// token takes that part's expansions and a split node takes the word proper; without one, the
// token takes the word itself. The postClitic goes to the node of the word proper in both cases.
int32_t expand(Walk& w, TokenNode* token, int32_t result) {
  if (result == 2 && (w.r->wordFlags & 0x2000) != 0) return 0;
  unsigned char codes[3] = {0, 0, 0};
  int16_t words = 0;
  uint16_t count = 0;
  const unsigned char* proper = w.r->word[0] != 0 ? w.r->word : token->text;
  if (w.r->preClitic[0] != 0) {
    const uint16_t kept = token->spellerState;
    // The state describes the word proper, so it moves to that word's split node; the token starts
    // from 0 and may get the preClitic's code bits.
    token->spellerState = 0;
    int32_t rc = lookup(w, w.r->preClitic, codes, &words, &count);
    if (rc != 0) return rc;
    if (!make_alts(token, count > 0 ? count : 1, true)) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 810);
    if (count > 0 && !fill_alts(w, count, w.r->preClitic, codes, words, token))
      return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 812);
    // The preClitic itself goes uncounted behind its expansions: with two different ones it lies
    // in slot 2 while altCount stays 2.
    if (!add_alt(token, w.r->preClitic, token->altCount, true, w.attributes))
      return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 811);
    rc = lookup(w, proper, codes, &words, &count);
    if (rc != 0) return rc;
    // The expansion may have added split nodes already; inserting straight after the token would
    // put the word proper between them.
    TokenNode* split = split_after(group_last(token));
    if (split == nullptr) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 814);
    split->spellerState = kept;
    if (!make_alts(split, count > 0 ? count : 1, false)) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 815);
    if (!fill_alts(w, count, proper, codes, words, split)) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 816);
    return set_suffix(w, split);
  }
  const int32_t rc = lookup(w, proper, codes, &words, &count);
  if (rc != 0) return rc;
  // With nothing to expand and no suffix, the token keeps its present alternatives.
  if (count == 0 && w.r->postClitic[0] == 0) return 0;
  if (!make_alts(token, count > 0 ? count : 1, false)) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 818);
  if (!fill_alts(w, count, proper, codes, words, token)) return pr_fail(w.app, kPrErrMemory, kPrResourceFailure, 819);
  return set_suffix(w, token);
}

bool two_letters(const TokenNode* t, const uint32_t* attributes) {
  if (t == nullptr || t->normText == nullptr || t->length == 0) return false;
  int n = 0;
  for (const unsigned char* p = t->normText; *p != 0; ++p)
    if (attributes[*p] & kAttrLetter) ++n;
  return n >= 2;
}

// Longer words are cut so that the closing zero still fits in prevWord.
void set_previous(IcRequest* r, const TokenNode* t) {
  const uint16_t n = t->length < kIcWordSize - 1 ? t->length : kIcWordSize - 1;
  if (t->normText != nullptr) std::memcpy(r->prevWord, t->normText, n);
  r->prevWord[n] = 0;
}

// A step of the walk failed: the status an inner step gave is kept, else
// the walk's own is set.
int32_t walk_failed(PrAppElem* app, uint16_t fid) {
  const _PR_STATUS* status = pr_status(app);
  if (status != nullptr && status->errorNumber != 0) return kPrResourceFailure;
  return pr_fail(app, kPrErrWordLayer, kPrResourceFailure, fid);
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Visits the tokens along next, so split nodes added on the way are not checked themselves.
// Failures inside the loop break instead of returning, because the request's settings must be
// restored and the list freed below.
int32_t PRLumTokWalk(TokenNode* first, PrAppElem* app, PrDbElem* db, uint8_t hyphenate) {
  if (db == nullptr || db->request == nullptr) return walk_failed(app, 822);
  IcRequest* r = db->request;
  const uint32_t* attributes = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  r->prevWord[0] = 0;
  const bool canHyphenate = (db->flags & kPrDbHyphenation) != 0;
  // A request for hyphenation the database lacks brings a warning; the walk goes on with
  // hyphenation off.
  if (hyphenate && !canHyphenate) pr_fail(app, kPrErrHyphenationUnavailable, kPrWarning, 821);
  PrStringList* list = nullptr;
  if (PRmkList(app, &list, 7) != 0) return walk_failed(app, 822);
  Walk w{app, db, r, list, attributes};
  const int32_t savedHyphenate = r->hyphenate;
  int32_t answer = 0;
  for (TokenNode* t = first; t != nullptr; t = t->next) {
    const TokenNode* before = t->prev;
    // The previous word is forgotten unless the token before is a word of two letters or more or
    // has one of the two listed types.
    if (before != nullptr && !(is_word_token(before) && two_letters(before, attributes)) &&
        type_of(before) != 16384 && type_of(before) != 4096)
      r->prevWord[0] = 0;
    const unsigned char mark = db->special[4];
    // Hyphenation is switched on for just those tokens that contain the mark. The test for 0
    // matters because strchr would find a zero mark at the end of any text.
    r->hyphenate = canHyphenate && hyphenate && mark != 0 && t->normText != nullptr &&
                           std::strchr(reinterpret_cast<char*>(t->normText), mark) != nullptr
                       ? 1 : 0;
    // An apostrophe that closes a possessive (Charles').
    if ((type_of(t) == 0xC0000800u || type_of(t) == 0xC0002000u) && before != nullptr &&
        before->trail == nullptr && before->length > 2 && before->normText != nullptr) {
      // The length test above keeps this index in range. In English "Charles'" the last letter is
      // 's', so the apostrophe token is retyped.
      const unsigned char last = before->normText[before->length - 1];
      const uint8_t l = db->language;
      if ((l == kEnglish && last == 's') ||
          ((l == kGerman || l == kDutch || l == kSwedish || l == kNorwegian || l == kDanish) &&
           (last == 's' || last == 'x' || last == 'z')) ||
          (l == kSwedish && last == 'a'))
        t->type = static_cast<int32_t>(0x80000001u);
    }
    // Read after the retyping above, so the tests below see the new type.
    const uint32_t type = type_of(t);
    bool verify = is_word_token(t) && (t->spellerFlags & 16) == 0 && two_letters(t, attributes);
    if (verify && (type & 0x10000000u) && (type & 0x20000u)) verify = false;
    if (verify && !(type & 0x10000000u) && (type & 0x4u)) verify = false;
    if (!verify) {
      if (is_word_token(t) || (type & 0x10055011u) != 0) set_previous(r, t);
      continue;
    }
    // The hyphen counts when no blanks lie between it and the word: in "pre- and" the first word
    // gets trailHyphen 1, while "and" gets leadHyphen 0.
    r->leadHyphen = is_hyphen(before) && before->trail == nullptr ? 1 : 0;
    r->trailHyphen = t->trail == nullptr && is_hyphen(t->next) ? 1 : 0;
    r->finalPeriod = 0;
    const int32_t result = PRLum(app, db, 0, 0, 0, t->text, t, r, 3, 1);
    if (result == 8 || result == 220) {
      answer = result == 8 ? pr_fail(app, kPrErrWordLayer, kPrResourceFailure, 800) : walk_failed(app, 800);
      break;
    }
    uint32_t verdict = 0;
    if (result == 10) verdict = 0x10000002u;
    else if (result == 2 || result == 3) verdict = 0x10000000u;
    else if (result == 11) verdict = 0x10000004u;
    else if (result == 16) verdict = 0x10000008u;
    // The verdict is added to the type's present bits: type 64 with result 10 becomes 0x10000042.
    // Results not listed above add nothing.
    t->type = static_cast<int32_t>(type | verdict);
    if ((result == 10 || result == 2 || result == 3) && db->contractions != nullptr) {
      const int32_t rc = expand(w, t, result);
      if (rc != 0) {
        answer = walk_failed(app, 823);
        break;
      }
    }
    // An accepted word can still bring an error when the request carries a wordResult or
    // wordFlags; result 4 does not.
    if (result != 4 && (result == 11 || r->wordResult != 0 || r->wordFlags != 0)) {
      if (PRFillError(app, db, t, 1) != 0) {
        answer = walk_failed(app, 824);
        break;
      }
    }
  }
  r->hyphenate = savedHyphenate;
  r->prevWord[0] = 0;
  uint16_t number = 0;
  // Numbering waits until the walk is over because it counts split nodes too: a token, its split
  // node and the next token get 0, 1 and 2.
  for (TokenNode* n = first; n != nullptr; n = n->wordNext) n->wordNum = number++;
  PRfreeList(list);
  return answer;
}
