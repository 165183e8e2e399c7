// Word forms of a token for the rule triggers and form conditions: its texts,
// the text of its base node, the texts with '*' for any ending, the stems
// left by cutting known endings, and the marked parts of a split word. Forms
// are never built as strings: their word hashes are extended character by
// character.
#include <cstring>

#include "engine/grammar/rule_engine.h"
#include "engine/proof/database.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kDeriveFid = 60;

struct Hash {
  uint16_t h = 0;
  uint16_t x = 0;
  void add(unsigned char c) {
    h = static_cast<uint16_t>((uint32_t{h} * 256 + c) % 32749);
    x = static_cast<uint16_t>((x ^ h) & 0x7FFF);
  }
};

uint16_t text_len(const unsigned char* s) {
  return s == nullptr ? 0 : static_cast<uint16_t>(std::strlen(reinterpret_cast<const char*>(s)));
}

void push(PrForms* f, Hash hash, uint8_t affix, size_t length, uint16_t alternative, uint16_t kind) {
  if (f->count >= kPrMaxForms) return;  // the lists hold 26 forms
  const uint16_t k = f->count++;
  f->key[k] = hash.h;
  f->tableHash[k] = hash.x;
  f->affix[k] = affix;
  f->length[k] = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
  f->alternative[k] = alternative;
  f->kind[k] = kind;
}

// Endings (direction 1, read from the end) or leading parts (0) of a text
// found in the affix table: up to 6 lengths, shortest first, with their flags.
int sfx_get(const PrDbElem* db, const unsigned char* text, size_t n, int direction,
            uint8_t lengths[7], uint8_t flags[6]) {
  int found = 0;
  lengths[0] = 0;
  const PrAffixTable* t = db != nullptr ? db->affix : nullptr;
  if (t == nullptr || t->data == nullptr) return 0;
  const uint32_t entries = t->size / 3u;
  const uint16_t modulus = t->header[0];
  if (entries == 0 || modulus == 0 || modulus > entries) return 0;
  const uint16_t limit = t->header[1];
  const uint16_t mask = t->header[2];
  const uint8_t wanted = direction == 1 ? 0 : 0x80;
  Hash hash;
  for (size_t len = 1; len < n && len < 64 && found < 6; ++len) {
    hash.add(direction == 1 ? text[n - len] : text[len - 1]);
    // The step is a 16-bit value, as the builder computed it.
    const auto k = static_cast<uint16_t>(hash.h & mask);
    auto step = static_cast<uint16_t>((mask >> 1) - k);
    uint32_t index = hash.x % modulus;
    for (uint32_t probes = 0;; ++probes) {
      const unsigned char* e = t->data + 3 * index;
      const uint16_t key = read_be16(e);
      if (key == 0) break;
      if (key == hash.h && (e[2] & 0x80) == wanted) {
        lengths[found] = static_cast<uint8_t>(len);
        flags[found] = static_cast<uint8_t>(e[2] | 4);
        ++found;
        break;
      }
      if (probes > limit) break;
      step = static_cast<uint16_t>(step + 2 * k);
      index = (index + step) % modulus;
    }
  }
  lengths[found] = 0;
  return found;
}

// Kind 50: the text + '*', then each stem before a known ending + '*'.
// Answers whether the text had an ending.
bool ending_forms(PrDbElem* db, const unsigned char* s, uint16_t n, uint16_t alt, PrForms* f) {
  Hash whole;
  for (uint16_t i = 0; i < n; ++i) whole.add(s[i]);
  Hash star = whole;
  star.add('*');
  push(f, star, 0, n + 1u, alt, 50);
  uint8_t lengths[7];
  uint8_t flags[6];
  const int found = sfx_get(db, s, n, 1, lengths, flags);
  for (int e = found - 1; e >= 0; --e) {
    Hash stem;
    const uint16_t stemLen = static_cast<uint16_t>(n - lengths[e]);
    for (uint16_t i = 0; i < stemLen; ++i) stem.add(s[i]);
    stem.add('*');
    push(f, stem, flags[e], stemLen + 1u, alt, 50);
  }
  return found != 0;
}

// Kind 70: '*' + the text, then '*' + the rest after each known leading part.
void compound_rest_forms(PrDbElem* db, const unsigned char* s, uint16_t n, uint16_t alt, PrForms* f) {
  Hash whole;
  whole.add('*');
  for (uint16_t i = 0; i < n; ++i) whole.add(s[i]);
  push(f, whole, 0, n + 1u, alt, 70);
  uint8_t lengths[7];
  uint8_t flags[6];
  const int found = sfx_get(db, s, n, 0, lengths, flags);
  for (int e = found - 1; e >= 0; --e) {
    Hash rest;
    rest.add('*');
    for (uint16_t i = lengths[e]; i < n; ++i) rest.add(s[i]);
    push(f, rest, flags[e], n - lengths[e] + 1u, alt, 70);
  }
}

// Kind 140: '@' + the second part + '*', then '@' + each of its stems + '*'.
void split_ending_forms(PrDbElem* db, const unsigned char* s, uint16_t n, bool stems, PrForms* f) {
  Hash whole;
  whole.add('@');
  for (uint16_t i = 0; i < n; ++i) whole.add(s[i]);
  Hash star = whole;
  star.add('*');
  push(f, star, 0, n + 2u, 0xFFFF, 140);
  if (!stems) return;
  uint8_t lengths[7];
  uint8_t flags[6];
  const int found = sfx_get(db, s, n, 1, lengths, flags);
  for (int e = found - 1; e >= 0; --e) {
    Hash stem;
    stem.add('@');
    const uint16_t stemLen = static_cast<uint16_t>(n - lengths[e]);
    for (uint16_t i = 0; i < stemLen; ++i) stem.add(s[i]);
    stem.add('*');
    push(f, stem, flags[e], stemLen + 2u, 0xFFFF, 140);
  }
}

}  // namespace

int32_t PRDerive(PrAppElem* app, PrDbElem* db, TokenNode* t, uint16_t mode, PrForms* f) {
  if (mode != 10 && mode != 20 && mode != 50 && mode != 70 && mode != 100 && mode != 120 &&
      mode != 140) {
    pr_fail(app, 104, 220, kDeriveFid);
    return 230;
  }
  f->count = 0;
  if (t == nullptr) return 0;
  const uint16_t alts = static_cast<uint16_t>(t->altCount + ((t->spellerFlags & 0x20000) ? 1 : 0));
  const bool altMode = alts != 0 && t->alts != nullptr;
  const unsigned char* single = t->changedText != nullptr ? t->changedText : t->normText;
  const uint16_t texts = altMode ? alts : 1;
  auto text_at = [&](uint16_t i) { return altMode ? t->alts[i] : single; };
  auto alt_at = [&](uint16_t i) { return altMode ? i : uint16_t{0xFFFF}; };
  if (mode == 10 || mode == 20) {
    for (uint16_t i = 0; i < texts; ++i) {
      const unsigned char* s = text_at(i);
      if (s == nullptr) continue;
      Hash h;
      const uint16_t n = text_len(s);
      for (uint16_t c = 0; c < n; ++c) h.add(s[c]);
      push(f, h, 0, n, alt_at(i), 20);
    }
    const TokenNode* b = t->base;
    if (altMode && b != nullptr && (b->spellerFlags & 0x20000) == 0) {
      const unsigned char* s = b->changedText != nullptr ? b->changedText : b->normText;
      if (s != nullptr) {
        Hash h;
        const uint16_t n = text_len(s);
        for (uint16_t c = 0; c < n; ++c) h.add(s[c]);
        push(f, h, 0, b->changedText != nullptr ? n : b->length, 0xFFFF, 30);
      }
    }
    if (mode == 20) return 0;
  }
  // Whether the last text had an ending: the stems of a second part are
  // derived only then.
  bool lastHadEnding = true;
  if (mode == 10 || mode == 50) {
    for (uint16_t i = 0; i < texts; ++i)
      if (text_at(i) != nullptr)
        lastHadEnding = ending_forms(db, text_at(i), text_len(text_at(i)), alt_at(i), f);
    if (mode == 50) return 0;
  }
  const uint8_t lang = db != nullptr ? db->language : 0;
  const bool compoundLang = lang == 6 || lang == 7;
  const bool splitLang = compoundLang || lang == 11;
  if ((mode == 10 || mode == 70) && compoundLang) {
    for (uint16_t i = 0; i < texts; ++i)
      if (text_at(i) != nullptr) compound_rest_forms(db, text_at(i), text_len(text_at(i)), alt_at(i), f);
  }
  if (mode == 70) return 0;
  if ((mode == 10 || mode == 100) && !altMode && t->secondPart != nullptr && splitLang) {
    Hash h;
    h.add('@');
    const uint16_t n = text_len(t->secondPart);
    for (uint16_t c = 0; c < n; ++c) h.add(t->secondPart[c]);
    push(f, h, 0, n + 1u, 0xFFFF, 100);
  }
  if ((mode == 10 || mode == 120) && !altMode && t->firstPart != nullptr && splitLang) {
    Hash h;
    const uint16_t n = text_len(t->firstPart);
    for (uint16_t c = 0; c < n; ++c) h.add(t->firstPart[c]);
    h.add('@');
    push(f, h, 0, n + 1u, 0xFFFF, 120);
  }
  if ((mode == 10 || mode == 140) && !altMode && t->secondPart != nullptr && compoundLang)
    split_ending_forms(db, t->secondPart, text_len(t->secondPart), lastHadEnding, f);
  return 0;
}
