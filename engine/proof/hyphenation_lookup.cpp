#include "engine/proof/hyphenation_lookup.h"

#include <algorithm>
#include <cstring>

#include "engine/proof/hyphenation_blocks.h"
#include "engine/proof/hyphenation_cache.h"
#include "engine/proof/hyphenation_exceptions.h"
#include "engine/proof/hyphenation_file.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Masks are handled as one 64-bit value, position k in bit 63 - k, the first
// word of a HyphenMask being the upper half.
constexpr uint64_t bit(int position) {
  return position >= 0 && position < 64 ? uint64_t{1} << (63 - position) : 0;
}
constexpr uint64_t first_word(uint32_t word) { return uint64_t{word} << 32; }
uint64_t to64(const HyphenMask& mask) { return first_word(mask.bits[0]) | mask.bits[1]; }
void store(HyphenMask* mask, uint64_t value) {
  mask->bits[0] = static_cast<uint32_t>(value >> 32);
  mask->bits[1] = static_cast<uint32_t>(value);
}
uint64_t shift_right(uint64_t value, int by) { return by >= 64 ? 0 : value >> by; }
uint32_t shift_right32(uint32_t value, int by) { return by >= 32 ? 0 : value >> by; }
uint32_t shift_left32(uint32_t value, int by) { return by >= 32 ? 0 : value << by; }

bool is_capital(unsigned char c, const uint32_t* attributes) {
  return (attributes[c] & kAttrCapital) != 0;
}
bool is_vowel(unsigned char c, const uint32_t* attributes) {
  return (attributes[c] & kAttrVowel) != 0;
}
bool is_vowel_or_y(unsigned char c, const uint32_t* attributes) {
  return c == 'y' || is_vowel(c, attributes);
}
bool is_separator(unsigned char c) { return c == '-' || c == '/'; }
unsigned char lower(unsigned char c, const uint32_t* attributes) {
  return is_capital(c, attributes) ? static_cast<unsigned char>(c + 32) : c;
}

bool germanic(uint8_t language) {
  return language == kIhGerman || language == kIhSwedish || language == kIhDanish ||
         language == kIhDutch || language == kIhNorwegian;
}

// The padded core of the split patterns: `pad` blanks on each side; places
// outside it read as 0.
struct PaddedCore {
  unsigned char bytes[kIhMaxWord + 1];
  int length;
  int pad;
  unsigned char at(int i) const { return i >= 0 && i < length ? bytes[i] : 0; }
};

// Restores what the request says about the word itself after the lookup has
// hyphenated one of its changed spellings on the same request.
struct WordFacts {
  uint8_t capClass;
  uint32_t capMap[2];
  uint32_t breakMap[2];
  uint8_t wordFlags;
  uint8_t refusal;

  explicit WordFacts(const IhRequest& r)
      : capClass(r.capClass),
        capMap{r.capMap[0], r.capMap[1]},
        breakMap{r.breakMap[0], r.breakMap[1]},
        wordFlags(r.wordFlags),
        refusal(r.refusal) {}
  void restore(IhRequest* r) const {
    r->capClass = capClass;
    std::memcpy(r->capMap, capMap, sizeof capMap);
    std::memcpy(r->breakMap, breakMap, sizeof breakMap);
    r->wordFlags = wordFlags;
    r->refusal = refusal;
  }
};

// Looks the split at core position p up in one key's block, with the context
// string read outward from the split: after a 2-letter key right letter first,
// after a 3-letter key left letter first. A kind-4 rule makes the changed
// spelling, hyphenates it on the same request and answers 2.
int ScrambleAndFind(const PaddedCore& padded, const unsigned char* core, int coreLength, int p,
                    bool rightFirst, const IhBlock& block, IhRequest* request, IhWordState& state,
                    int depth) {
  const IhPatternSet& set = *request->patterns;
  const int c = padded.pad + p;
  unsigned char context[kIhMaxWindow + 4];
  int n = 0;
  for (int i = 2; i <= set.window / 2 + 2; ++i) {
    if (rightFirst) {
      context[n++] = padded.at(c + i - 1);
      context[n++] = padded.at(c - i);
    } else {
      context[n++] = padded.at(c - i);
      context[n++] = padded.at(c + i);
    }
  }
  request->op = kIhModeSplit;
  const IhSplitPlace place{p, coreLength, core, depth < kIhMaxChangeDepth};
  if (IHdecode(block, context, set.window, 0, &place, request, state) != 2) return 0;

  const int s = state.contextLength;
  int j = p - (s + 1) / 2 - 1;
  uint32_t rule = state.ruleMask;
  if (j < 0) {
    rule = shift_left32(rule, -j);
    j = 0;
  }
  unsigned char changed[kIhMaxWord + 1];
  int changedLength = 0;
  if (!build_changed_word(core, coreLength, j, std::min(p + s / 2 + 2, coreLength),
                          state.replacement, state.replacementLength, changed, &changedLength))
    return 0;
  const WordFacts facts(*request);
  hyphenate_word(changed, request, depth + 1);
  facts.restore(request);
  request->changed = 1;
  std::memcpy(request->changedWord, changed, static_cast<size_t>(changedLength) + 1);
  // The changed spelling breaks where the rule breaks it, also where the
  // patterns, made from words written the ordinary way, see no break (kk is
  // rare in them: Brükke). The rule's break stands before the letters it
  // adds, at the same place in both spellings.
  request->changedMask.bits[0] = request->mask.bits[0] | shift_right32(rule, j);
  request->mask.bits[0] = shift_right32(rule, j);
  return 2;
}

// The split-pattern pass over the padded core: a break wherever exactly one
// of the marks A and B was raised. Ends early when a spelling changes.
void IHgetmap(const PaddedCore& padded, const unsigned char* core, int coreLength,
              IhRequest* request, IhWordState& state, int depth) {
  const IhPatternSet& set = *request->patterns;
  const int end = coreLength - set.rightMargin + 2;
  for (int p = set.leftMargin; p < end; ++p) {
    const int c = padded.pad + p;
    state.markA = false;
    state.markB = false;
    IhBlock block;
    const unsigned char key2[3] = {padded.at(c - 1), padded.at(c), 0};
    if (IHbsearch(key2, set, &block) != 0 &&
        ScrambleAndFind(padded, core, coreLength, p, true, block, request, state, depth) == 2)
      return;
    const unsigned char key3[3] = {padded.at(c - 1), padded.at(c), padded.at(c + 1)};
    if (key3[2] != 0 && IHbsearch(key3, set, &block) != 0 &&
        ScrambleAndFind(padded, core, coreLength, p, false, block, request, state, depth) == 2)
      return;
    if (state.markA != state.markB && p >= 1) {
      store(&request->mask, to64(request->mask) | bit(p - 1));
    }
  }
}

// Runs one key's decode in a mode; false when the key is not in the index.
bool decode_key(const unsigned char key[3], int16_t mode, const unsigned char* rest,
                int restLength, int capital, IhRequest* request, IhWordState& state) {
  IhBlock block;
  const IhPatternSet& set = *request->patterns;
  if (IHbsearch(key, set, &block) == 0) return false;
  request->op = mode;
  // Split entries do nothing at a word's beginning: their marks are not read
  // again.
  if (mode == kIhModeWordStart) {
    uint16_t& kinds = set.blockKinds[block.entry];
    if (kinds == kIhKindsUnread) kinds = block_kinds(set, block.entry);
    if ((kinds & kIhWordStartKinds) == 0) return true;
  }
  IHdecode(block, rest, restLength, capital, nullptr, request, state);
  return true;
}

// The elision prefix: the letters it covers (0 without one) and its mask.
int find_elision(const unsigned char* w, int length, IhRequest* request, uint16_t* prefixMask) {
  int prefix = 0;
  for (int keyLength = 2; keyLength <= 3 && keyLength <= length; ++keyLength) {
    IhWordState state;
    const unsigned char key[3] = {w[0], w[1], keyLength == 3 ? w[2] : static_cast<unsigned char>(0)};
    decode_key(key, kIhModeElision, w + keyLength, length - keyLength, 0, request, state);
    if (state.affixLength >= 0) {
      prefix = state.affixLength + keyLength;
      *prefixMask = state.affixMask;
    }
  }
  return prefix;
}

// Whether a suffix found before index `last + 1` may be split off.
bool suffix_allowed(const unsigned char* w, const unsigned char* s, int length, int last,
                    int prefix, int keyLength, IhRequest* request) {
  const uint32_t* attributes = request->attrTable;
  if (last + 1 < prefix || last < 0) return false;
  const uint8_t language = request->language;
  if (language == kIhSpanish || language == kIhItalian) {
    const unsigned char before = w[last];
    if (language == kIhSpanish && (before == 'b' || before == 'g')) return false;
    if (language == kIhItalian && before == 's') return false;
    if (is_capital(s[length - 1], attributes)) return false;
    // The whole word, as written for the 2-letter key, lower case for the 3-letter key.
    unsigned char whole[kIhMaxWord + 1];
    std::memcpy(whole, keyLength == 2 ? s : w, static_cast<size_t>(length));
    whole[length] = 0;
    if (IsValidRMCC(whole, request) != 1) return false;
  }
  return true;
}

// The suffix on the reversed word: the index of the core's last letter
// (length - 1 without a suffix) and the suffix mask.
int find_suffix(const unsigned char* w, const unsigned char* s, int length, int prefix,
                IhRequest* request, uint16_t* suffixMask) {
  unsigned char reversed[kIhMaxWord + 1];
  for (int i = 0; i < length; ++i) reversed[i] = w[length - 1 - i];
  reversed[length] = 0;
  int last = length - 1;
  for (int keyLength = 2; keyLength <= 3 && keyLength <= length; ++keyLength) {
    IhWordState state;
    const unsigned char key[3] = {reversed[0], reversed[1],
                                  keyLength == 3 ? reversed[2] : static_cast<unsigned char>(0)};
    decode_key(key, kIhModeSuffix, reversed + keyLength, length - keyLength, 0, request, state);
    if (state.affixLength < 0) continue;
    const int candidate = length - state.affixLength - keyLength - 1;
    if (suffix_allowed(w, s, length, candidate, prefix, keyLength, request)) {
      last = candidate;
      *suffixMask = state.affixMask;
    }
  }
  return last;
}

// Sets the break after the core and adds the suffix mask behind it.
uint64_t add_suffix(uint64_t mask, const unsigned char* w, int last, uint16_t suffixMask,
                    IhRequest* request) {
  const uint8_t language = request->language;
  if (!(language == kIhFrench && is_vowel_or_y(w[last + 2], request->attrTable)) &&
      w[last + 1] != '-' && !(language == kIhCatalan && w[last + 1] == '\''))
    mask |= bit(last);
  return mask | shift_right(uint64_t{suffixMask} << 48, last + 1);
}

}  // namespace

void IHclean(const unsigned char* core, int length, uint64_t* mask, const uint32_t* attributes) {
  uint64_t m = *mask;
  bool seen = length > 0 && is_vowel_or_y(core[0], attributes);
  int last = 0;
  // Only breaks among the first 32 positions are judged; the letters after
  // them still count for the part that ends the word.
  for (int i = 0; i <= length - 2; ++i) {
    if (i < 32 && ((m & bit(i)) != 0 || core[i] == '-')) {
      if (!seen) m &= ~(bit(i) | bit(last));
      last = i;
      seen = false;
    }
    if (is_vowel_or_y(core[i + 1], attributes)) seen = true;
  }
  if (!seen) m &= ~bit(last);
  for (int k = std::max(length - 1, 0); k < 64; ++k) m &= ~bit(k);
  *mask = m;
}

int32_t hyphenate_word(const unsigned char* word, IhRequest* request, int depth) {
  request->mask = HyphenMask{};
  request->changedMask = HyphenMask{};
  request->breakMap[0] = request->breakMap[1] = 0;
  request->changed = 0;
  std::memset(request->changedWord, 0, sizeof request->changedWord);
  IhPatternSet* set = request->patterns;
  if (set == nullptr) {
    request->refusal |= kIhRefuseNoPatterns;
    return 8;
  }
  const size_t wordLength = std::strlen(reinterpret_cast<const char*>(word));
  if (wordLength < 3) return 0;
  if (wordLength > static_cast<size_t>(kIhMaxWord)) {
    request->refusal |= kIhRefuseTooLong;
    return 8;
  }
  const uint32_t* attributes = request->attrTable;
  const uint8_t language = request->language;
  int length = static_cast<int>(wordLength);

  // W is lower-cased, S stays as written.
  unsigned char w[kIhMaxWord + 1];
  unsigned char s[kIhMaxWord + 1];
  std::memcpy(w, word, wordLength + 1);
  std::memcpy(s, word, wordLength + 1);
  request->capClass = static_cast<uint8_t>(
      SLcap(word, 0, static_cast<int16_t>(length - 1), request->capMap, attributes));
  for (int i = 0; i < length; ++i) {
    if (w[i] == ':' || w[i] == '.') {
      request->wordFlags |= kIhWordNotHyphenated;
      return 0;
    }
  }
  uint64_t breakMap = 0;
  for (int i = 0; i < length; ++i) {
    if (is_separator(w[i]) && !(i + 1 < length && is_separator(w[i + 1]))) breakMap |= bit(i);
    w[i] = lower(w[i], attributes);
  }
  request->breakMap[0] = static_cast<uint32_t>(breakMap >> 32);
  request->breakMap[1] = static_cast<uint32_t>(breakMap);

  if (language == kIhEnglish && set->variant == 'i' && w[length - 2] == '\'' &&
      w[length - 1] == 's') {
    length -= 2;
    w[length] = s[length] = 0;
    if (length < 3) return 0;
  }

  // Leading elision and suffix.
  uint16_t prefixMask = 0;
  int prefix = 0;
  if (language == kIhFrench || language == kIhItalian || language == kIhCatalan)
    prefix = find_elision(w, length, request, &prefixMask);
  uint16_t suffixMask = 0;
  int last = length - 1;
  if (language == kIhFrench || language == kIhPortuguese || language == kIhCatalan ||
      language == kIhItalian || language == kIhSpanish)
    last = find_suffix(w, s, length, prefix, request, &suffixMask);
  const bool hasSuffix = last < length - 1;

  const unsigned char* core = w + prefix;
  const int coreLength = std::max(last - prefix + 1, 0);

  if (set->variant == 'i' && breakMap != 0) {
    store(&request->mask, breakMap);
    store(&request->changedMask, breakMap);
    request->wordFlags |= kIhWordBrokenAtHyphens;
    return 0;
  }

  const int pad = set->window / 2 - 1;
  if (coreLength + 3 * pad >= 64) return 8;
  PaddedCore padded;
  padded.pad = pad;
  padded.length = coreLength + 2 * pad;
  std::memset(padded.bytes, ' ', static_cast<size_t>(padded.length));
  std::memcpy(padded.bytes + pad, core, static_cast<size_t>(coreLength));

  const uint64_t prefixBits = uint64_t{prefixMask} << 48;
  if (coreLength < 3) {
    uint64_t mask = prefixBits;
    if (hasSuffix) {
      mask = add_suffix(mask, w, last, suffixMask, request);
      if (set->leftMargin > 1 ||
          (prefix == 0 && (language == kIhItalian || language == kIhCatalan)))
        mask &= ~bit(0);
    }
    request->mask.bits[0] = static_cast<uint32_t>(mask >> 32);
    request->changedMask.bits[0] = request->mask.bits[0];
    return 0;
  }

  // The core as written, S' (cut after the core's last letter).
  unsigned char written[kIhMaxWord + 1];
  std::memcpy(written, s + prefix, static_cast<size_t>(coreLength));
  written[coreLength] = 0;
  const bool capitalStart = is_capital(written[0], attributes);
  const bool boundaryApplies = language != kIhGerman || capitalStart;

  IhWordState state;
  bool cached = coreLength > kIhCacheMinLength &&
                IHcache(written, coreLength, kIhCacheLookup, request) == 1;
  int boundaryBit = -1;
  if (!cached) {
    IHgetmap(padded, core, coreLength, request, state, depth);
    state.wholeFound = false;
    state.altTaken = false;

    // Word-beginning entries, keys in lower case, rests as written.
    const unsigned char lowered[3] = {core[0], core[1], core[2]};
    state.boundaryFound = false;
    for (int keyLength = 2; keyLength <= 3; ++keyLength) {
      IhWordState found;
      const unsigned char key[3] = {lowered[0], lowered[1],
                                    keyLength == 3 ? lowered[2] : static_cast<unsigned char>(0)};
      decode_key(key, kIhModeWordStart, written + keyLength, coreLength - keyLength,
                 capitalStart ? 1 : 0, request, found);
      if (found.boundaryFound) {
        state.boundaryFound = true;
        boundaryBit = keyLength + found.boundaryLength - 1;
      }
      if (found.wholeFound) {
        state.wholeFound = true;
        state.wholeMask = found.wholeMask;
      }
      if (found.altTaken) state.altTaken = true;
    }
    if (state.wholeFound) state.boundaryFound = false;

    uint64_t mask = to64(request->mask);
    if (germanic(language) && request->changed == 0 && request->breakMap[0] == 0 &&
        boundaryApplies && state.boundaryFound) {
      if (IsValidRMCC(written + boundaryBit + 1, request) == 1) {
        mask &= ~(bit(boundaryBit - 1) | bit(boundaryBit + 1));
        mask |= bit(boundaryBit);
      } else {
        state.boundaryFound = false;
      }
    }
    if (state.wholeFound) mask ^= first_word(state.wholeMask);
    store(&request->mask, mask);
    // Only results that the cache path reproduces are kept: without a changed
    // spelling, a whole-word entry or a boundary still to be added, and not
    // at the nesting limit, where spelling changes are not followed.
    if (coreLength > kIhCacheMinLength && request->changed == 0 && !state.wholeFound &&
        !state.boundaryFound && depth < kIhMaxChangeDepth)
      IHcache(written, coreLength, kIhCacheStore, request);
  }

  uint64_t mask = to64(request->mask);
  if (language != kIhCzech && !state.wholeFound) {
    IHclean(core, coreLength, &mask, attributes);
    if (request->changed == 0 && request->breakMap[0] == 0 && boundaryApplies &&
        state.boundaryFound)
      mask |= bit(boundaryBit);
  }

  // The core's mask in the word, behind the elision.
  mask = shift_right(mask, prefix) | prefixBits;
  if (prefix == 0 && (language == kIhItalian || language == kIhCatalan)) mask &= ~bit(0);
  if (hasSuffix) mask = add_suffix(mask, w, last, suffixMask, request);
  store(&request->mask, mask);

  // The stricter second mask: no break after a single leading vowel, and none
  // that leaves a vowel alone between two breaks.
  if (request->changed == 0 && !state.altTaken) {
    uint64_t strict = mask;
    if (is_vowel(core[0], attributes)) strict &= ~bit(0);
    for (int i = 1; i <= length - 1; ++i) {
      if ((strict & bit(i)) != 0 && (strict & bit(i + 1)) != 0 && i + 1 < coreLength &&
          is_vowel(core[i + 1], attributes))
        strict &= ~bit(i);
    }
    store(&request->changedMask, strict);
  }

  // Hyphens and slashes.
  uint64_t main = to64(request->mask);
  uint64_t second = to64(request->changedMask);
  for (int i = 0; i < length - 1; ++i) {
    if (!is_separator(w[i]) || is_separator(w[i + 1])) continue;
    bool set_it = true;
    if (hasSuffix) {
      const bool vowelAfter = is_vowel_or_y(w[i + 1], attributes);
      if (language == kIhFrench)
        set_it = !vowelAfter;
      else if (language == kIhCatalan)
        set_it = i != last;
      else
        set_it = i > last;
    }
    if (set_it) {
      main |= bit(i);
      second |= bit(i);
    }
  }
  if (language == kIhFrench && prefix == 2) {
    main &= ~bit(2);
    second &= ~bit(2);
  }
  store(&request->mask, main);
  store(&request->changedMask, second);

  if (language == kIhEnglish && main != second) {
    request->changed = 1;
    if (request->changedWord[0] == 0) std::memcpy(request->changedWord, word, wordLength + 1);
  }
  const size_t changedLength = std::strlen(reinterpret_cast<const char*>(request->changedWord));
  if (changedLength > 0)
    SLrecap(request->changedWord, static_cast<int16_t>(changedLength), request->capClass,
            request->capMap, 0, attributes);
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
