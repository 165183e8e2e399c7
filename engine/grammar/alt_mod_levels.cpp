// The driver of the alternative modification: for each alternative of a
// rule error the levels of the modification table are probed in turn, with
// keys made of the words before the flagged text and the alternative's first
// words; the first level that answers rewrites the alternative, and then
// every alternative is rebuilt over the widened span.
#include <cstring>
#include <string>

#include "engine/grammar/alt_mod.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kFrench = 5, kSpanish = 8, kItalian = 9, kPortuguese = 12;
constexpr uint32_t kWordTypes = 0x80 | 0x1000 | 0x2000 | 0x4000;
// PRAltModProbe reads at most 128 bytes of a record and strips a 3-byte header, so a payload has
// at most 125 bytes. The buffer's extra byte leaves room for a terminator even at the full 128.
constexpr size_t kPayload = 128;

bool wordlike(const TokenNode* t) {
  return t != nullptr && (static_cast<uint32_t>(t->type) & kWordTypes) != 0;
}

std::string norm(const TokenNode* t) {
  return t != nullptr && t->normText != nullptr ? reinterpret_cast<const char*>(t->normText) : "";
}

// Keys are matched by hash, so the alternative's words have to be in small letters before they are
// joined to the normalized neighbours. It works on single bytes: a capital 0x41 becomes 0x61.
std::string lowered(const std::string& s, const uint32_t* a) {
  std::string out = s;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if ((a[b] & kAttrCapital) != 0) c = static_cast<char>(b + 32);
  }
  return out;
}

// Packs a feature word into the selector that variant records are matched with: bit 1 says that
// any of feature bits 0-3 is set, bit 0 copies feature bit 8, and bits 2-5 copy feature bits 4-7.
// Features 0x0150 give 0x15.
uint8_t selector(uint16_t f) {
  return static_cast<uint8_t>(((f & 0xF) != 0 ? 2 : 0) | ((f & 0x100) != 0 ? 1 : 0) |
                              (((f >> 4) & 15) << 2));
}

bool one_or_two(unsigned v) { return v == 1 || v == 2; }

// The Italian adjustment of a selector before the variant choice.
uint8_t italian_selector(uint8_t s, uint8_t m, uint8_t x, uint8_t lv, uint16_t f2, const TokenNode* q) {
  uint8_t t = s & m;
  if (lv == 4 || lv == 6) {
    if ((t & 0x30) == 0x30) {
      const unsigned g = (f2 >> 6) & 3;
      s = static_cast<uint8_t>((s & ~0x30) | ((one_or_two(g) ? g : (x >> 4) & 3) << 4));
      t = s & m;
    }
    if ((t & 0x0C) == 0x0C) {
      const unsigned h = (f2 >> 4) & 3;
      const unsigned xh = (x >> 2) & 3;
      if (one_or_two(h)) {
        s = static_cast<uint8_t>((s & ~0x0C) | (h << 2));
      } else if (one_or_two(xh)) {
        s = static_cast<uint8_t>((s & ~0x0C) | (xh << 2));
      } else if (lv == 6 && q != nullptr && (q->spellerState & 0x20) == 0 &&
                 ((q->spellerState & 0x40) != 0 || (x & 1) == 0) &&
                 one_or_two((q->spellerState >> 4) & 3)) {
        // This clears the field to 0, while the fallback below drops its high bit alone and so
        // turns 3 into 1.
        s = static_cast<uint8_t>(s & ~0x0C);
      } else {
        s = static_cast<uint8_t>(s & ~0x08);
      }
    }
  } else {
    // Levels 7 and 8 come here. Their selector was already made from the second features, so f2
    // could settle nothing and x alone decides.
    if ((t & 0x30) == 0x30) {
      s = static_cast<uint8_t>((s & ~0x30) | (x & 0x30));
      t = s & m;
    }
    if ((t & 0x0C) == 0x0C) {
      if (one_or_two((x >> 2) & 3)) s = static_cast<uint8_t>((s & ~0x0C) | (x & 0x0C));
      else s = static_cast<uint8_t>(s & ~0x08);
    }
  }
  return s;
}

// The text a variant record gives for the selector; false when none fits.
bool choose_variant(const unsigned char* p, size_t size, uint8_t language, uint8_t s, uint8_t lv,
                    uint16_t f2, const TokenNode* q, std::string* out) {
  // The record is a mask byte, for Italian one more byte x, a count, and then that many pairs of a
  // value byte and a zero-terminated text. The first pair whose value equals the selector under
  // the mask wins: selector 0x15 with mask 0x0C looks for value 0x04.
  size_t i = 0;
  if (size < 2) return false;
  const uint8_t m = p[i++];
  uint8_t x = 0;
  if (language == kItalian) {
    if (size < 3) return false;
    x = p[i++];
  }
  const uint8_t n = p[i++];
  if (language == kItalian) s = italian_selector(s, m, x, lv, f2, q);
  const uint8_t want = s & m;
  for (uint8_t v = 0; v < n && i < size; ++v) {
    const uint8_t value = p[i++];
    const size_t start = i;
    while (i < size && p[i] != 0) ++i;
    if (i >= size) return false;  // cut by the record's read: not terminated
    if (value == want) {
      out->assign(reinterpret_cast<const char*>(p + start), i - start);
      return true;
    }
    ++i;
  }
  return false;
}

struct Probe {
  PrAppElem* app;
  PrDbElem* db;
  // 0 no hit, 1 hit with `text`, or a failure class.
  int32_t operator()(const std::string& key, uint8_t code, unsigned char* payload, uint16_t* size) const {
    // An empty key has no last index to hash, and the upper limit keeps size - 1 within int16_t.
    if (key.empty() || key.size() > 0x7FFF) return 0;
    uint16_t hash = 0, fold = 0;
    SLfun(reinterpret_cast<const unsigned char*>(key.data()), 0, static_cast<int16_t>(key.size() - 1),
          &hash, &fold);
    bool found = false;
    const int32_t rc = PRAltModProbe(hash, fold, static_cast<uint16_t>(key.size()), code, app, db,
                                     payload, size, &found);
    if (rc != 0) return rc;
    return found ? 1 : 0;
  }
};

std::string zero_text(const unsigned char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

int32_t PRAltMod(PrAppElem* app, PrDbElem* db, _PR_ERROR* err, const PrSpanInfo* info) {
  if (app == nullptr || db == nullptr || err == nullptr || info == nullptr) return 0;
  const uint8_t language = db->language;
  const TokenNode* lastFlagged = info->lastFlagged;
  // A last flagged word ending in "-ci" or "-là" has those three bytes taken off the flagged
  // lengths, so a length of 8 becomes 5. This comes before the early returns and therefore holds
  // even when no alternative is rewritten.
  if (language == kFrench && lastFlagged != nullptr && lastFlagged->normText != nullptr) {
    const std::string n = norm(lastFlagged);
    if (n.size() > 3 && (n.compare(n.size() - 3, 3, "-ci") == 0 || n.compare(n.size() - 3, 3, "-l\xE0") == 0)) {
      if (err->length >= 3) err->length = static_cast<uint16_t>(err->length - 3);
      if (err->length2 != 0 && err->length2 >= 3) err->length2 = static_cast<uint16_t>(err->length2 - 3);
    }
  }
  PrStringList* list = err->alternatives;
  if (list == nullptr || list->entries == 0 || db->hashed == nullptr || info->firstFlagged == nullptr)
    return 0;
  const uint32_t* a = db->attributes != nullptr ? db->attributes : SLLngToA(language);
  if (a == nullptr) return 0;
  const SentenceState* st = app->sentence;
  const TokenNode* firstFull = st != nullptr ? st->firstFull : nullptr;
  PrAltNeighbours nb;
  TokenNode* first = info->firstFlagged;
  // Neighbours are not taken from before firstFull, and a token that is not wordlike ends the
  // search. Q is looked for only behind an accepted P, so a non-null q implies a non-null p.
  if (first != firstFull && wordlike(first->prev)) nb.p = first->prev;
  if (nb.p != nullptr && nb.p != firstFull && wordlike(nb.p->prev)) nb.q = nb.p->prev;
  if (lastFlagged != nullptr && wordlike(lastFlagged->next)) nb.r = lastFlagged->next;

  const bool pt = language == kPortuguese;
  std::string originals[kPrAlternativeSlots];
  PrAltRebuilt rebuilt[kPrAlternativeSlots];
  int count = 0;
  // Slots without a text are skipped, so originals and rebuilt share gapless indexes that can
  // differ from the slot numbers. The texts are copied because PRAltModSpan frees the list before
  // it adds the new one.
  for (uint16_t i = 0; i < list->slotCount && count < kPrAlternativeSlots; ++i) {
    const unsigned char* t = string_list_text(list, i);
    if (t != nullptr) originals[count++] = reinterpret_cast<const char*>(t);
  }
  const Probe probe{app, db};
  uint8_t largest = 0;
  bool any = false;
  unsigned char payload[kPayload + 1];
  for (int k = 0; k < count; ++k) {
    const std::string& alt = originals[k];
    PrAltScan scan;
    int32_t rc = PRAltModScan(reinterpret_cast<const unsigned char*>(alt.c_str()), app, db, nb.r, &scan);
    if (rc != 0) return 220;
    if (!scan.usable) continue;
    const std::string firstWord = lowered(alt.substr(0, scan.firstLength), a);
    const std::string upToSecond =
        scan.second ? lowered(alt.substr(0, size_t{scan.secondAt} + scan.secondLength), a) : "";
    const std::string upToThird =
        scan.third ? lowered(alt.substr(0, size_t{scan.thirdAt} + scan.thirdLength), a) : "";
    const std::string p = norm(nb.p), q = norm(nb.q);
    std::string keyInForce = p;
    // The body also moves lv, so the levels tried depend on the language. Portuguese goes through
    // 0, 1 and 6, Spanish through 1, 2 and 6, French and Italian through 1 to 6. Level 0 needs a
    // third word and level 1 a second one.
    for (uint8_t lv = 0; lv <= 8; ++lv) {
      if (pt) {
        if (lv == 0 && !scan.third) lv = 1;
        if (lv == 2) {
          lv = 6;
          // When Portuguese reaches level 6 after a miss at level 1, the key is the alternative's
          // own first two words; without a second word it is P, set further down.
          keyInForce = upToSecond;
        }
      } else if (lv == 0) {
        lv = 1;
      }
      if ((pt || language == kSpanish) && lv == 3) {
        lv = 6;
        if (nb.p != nullptr) keyInForce = p;
      }
      if (lv == 1 && !scan.second) {
        if (pt && nb.p != nullptr) {
          lv = 6;
          keyInForce = p;
        } else if (!pt) {
          lv = 2;
        }
      }
      // A first word with a changed form skips straight to levels 7 and 8. Otherwise those two are
      // out of reach, and without a previous word nothing above level 1 is tried.
      if (scan.changed) {
        if (lv < 7) lv = 7;
      } else if (lv >= 7 || (nb.p == nullptr && lv > 1)) {
        break;
      }
      std::string key, replacement;
      uint8_t code = lv;
      bool variant = false;
      uint16_t variantFeatures = scan.firstFeatures;
      switch (lv) {
        case 0: key = upToThird; break;
        // Levels 1 and 2 share the table's code 2. They differ in where the two words come from:
        // both from the alternative, or P and the alternative's first word.
        case 1: key = upToSecond; code = 2; break;
        case 2: if (nb.p != nullptr) key = p + " " + firstWord; break;
        case 3:
          if (nb.p != nullptr && scan.lettersOnly && one_or_two((scan.secondFeatures >> 4) & 3))
            key = p + " " + firstWord;
          break;
        case 4: if (nb.q != nullptr) key = q + " " + p; variant = true; break;
        case 5: if (nb.p != nullptr) key = p; break;
        case 6: key = keyInForce; variant = true; break;
        case 7: if (nb.p != nullptr) key = p + " " + firstWord; variant = true; variantFeatures = scan.secondFeatures; break;
        default: key = firstWord; variant = true; variantFeatures = scan.secondFeatures; break;
      }
      if (key.empty()) continue;
      uint16_t size = 0;
      rc = probe(key, code, payload, &size);
      if (rc > 1) return 220;
      bool hit = false;
      if (rc == 1) {
        payload[size] = 0;
        if (lv == 5) {
          const unsigned n = scan.firstFeatures & 0xF;
          const uint16_t mask = size >= 2 ? static_cast<uint16_t>((payload[0] << 8) | payload[1]) : 0;
          hit = size >= 2 && n >= 1 && (mask & (1u << (n - 1))) != 0 &&
                ((mask & 0x4000) == 0 || (scan.firstFeatures & 0x600) != 0) &&
                ((mask & 0x8000) == 0 || (scan.firstFeatures & 0x200) != 0);
          if (hit) replacement = zero_text(payload + 2, size - 2u);
        } else if (variant) {
          hit = choose_variant(payload, size, language, selector(variantFeatures), lv, scan.secondFeatures,
                               nb.q, &replacement);
        } else {
          replacement = zero_text(payload, size);
          // At levels 0 and 1 a replacement equal to the first flagged word is refused, since it
          // would offer the flagged word again.
          hit = !((lv == 0 || lv == 1) && replacement == norm(first));
        }
      }
      if (hit) {
        PRAltModBuild(scan, alt, replacement, lv, nb, a, &rebuilt[k], &largest);
        any = true;
        break;
      }
      // Portuguese stops after a miss at level 6 but still sets any, so the list is rebuilt and
      // this alternative goes back in with its original text.
      if (pt && (lv == 4 || lv == 6)) {
        any = true;
        break;
      }
    }
  }
  if (!any) return 0;
  // The span is widened after the loop because largest is final only once all alternatives are
  // done; one that changes two previous words widens the text of the others too.
  return PRAltModSpan(nb, rebuilt, count, originals, largest, err, app);
}
