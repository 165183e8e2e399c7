// The verified-word cache of an open language: four-byte entries holding a
// word's fingerprint (15-bit hash, length mod 16) and the code of the lexicon
// entry that matched, probed by an open-addressing walk and aged by a
// second-chance mark. A hit refills the spell state's result slots from the
// entry-record table as a lexicon look-up would.
//
// A fingerprint alone cannot tell two words apart, so each entry also keeps
// the word it was stored for and a hit must match it; entries that came from
// the lexicon's pre-fill section carry no word until the lexicon has
// confirmed one (the first verification of such a word asks the lexicon and
// then stores the word).
//
// The cache pays only when words come back to it. A caller that asks for
// every word once (one that keeps its own verdicts, or text whose words do
// not repeat) would pay a look-up and a store for each word and never be
// answered from them: after a window of look-ups that found hardly any of
// their words, only the words of one sample class are looked up and stored,
// until a window of those hits often enough again. A word is always of the
// same class, so the hits of that class keep measuring how often words come
// back; and whatever the cache holds, a word it does not answer is asked of
// the lexicon, which gives the same results.
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "engine/spell/lexicon_decoder.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint32_t kMark = 0x80000000u;
constexpr uint32_t kSingleHit = 0x80000u;
constexpr int kCodeShift = 20;
constexpr uint32_t kCodeMask = 0x7FF;
constexpr int kLengthShift = 15;
constexpr uint32_t kHashMask = 0x7FFF;
constexpr int kPrefillRecord = 6;
constexpr int kPrefillTries = 10;

// Positions are never negative (they are masked with the entry count), so
// page and slot come from an unsigned shift and mask.
uint32_t& entry_at(IcContext* c, int32_t i) {
  const uint32_t u = static_cast<uint32_t>(i);
  return c->cachePages[u / kIcCacheEntriesPerPage][u % kIcCacheEntriesPerPage];
}

unsigned char* word_at(IcContext* c, int32_t i) {
  const uint32_t u = static_cast<uint32_t>(i);
  return c->cacheWords[u / kIcCacheEntriesPerPage] +
         static_cast<size_t>(u % kIcCacheEntriesPerPage) * kIcCacheWordBytes;
}

// The side record of an entry: a byte with the word's length (bits 0-4) and
// the number of lexicon results the word has (bits 5-7), then the word.
constexpr unsigned char kLengthBits = 31;
constexpr int kResultShift = 5;

// The stored word of entry i: 1 it is this word, 0 another word, -1 none yet.
int stored_word(IcContext* c, int32_t i, const unsigned char* word, int16_t length) {
  const unsigned char* w = word_at(c, i);
  if (w[0] == 0) return -1;
  if ((w[0] & kLengthBits) != length) return 0;
  // At most 17 letters: compared in place.
  for (int k = 0; k < length; ++k)
    if (w[1 + k] != word[k]) return 0;
  return 1;
}

int stored_results(IcContext* c, int32_t i) { return word_at(c, i)[0] >> kResultShift; }

void store_word(IcContext* c, int32_t i, const unsigned char* word, int16_t length, int results) {
  unsigned char* w = word_at(c, i);
  if (length < 1 || length >= kIcCacheWordBytes) {
    w[0] = 0;
    return;
  }
  if (results < 1) results = 1;
  if (results > kSfSlots) results = kSfSlots;
  w[0] = static_cast<unsigned char>(length | (results << kResultShift));
  std::memcpy(w + 1, word, static_cast<size_t>(length));
}

bool fingerprint_matches(uint32_t entry, uint16_t h, int16_t length) {
  return entry != 0 && (entry & kHashMask) == h &&
         ((entry >> kLengthShift) & 15) == static_cast<uint32_t>(length % 16);
}

// The probe walk: the first position is x masked, then steps 3 + b, 3 + 3b ...
struct Walk {
  int32_t mask;
  int32_t entries;
  int32_t position;
  int32_t step;
  int32_t increment;
  bool replaceFullStep;
  void advance() {
    if (replaceFullStep && step == entries) step += increment;
    position = (position + step) & mask;
    step += increment;
  }
};

Walk walk_of(uint16_t h, uint16_t x, int32_t entries, bool replaceFullStep) {
  Walk w{};
  w.mask = entries - 1;
  w.entries = entries;
  w.position = x & w.mask;
  const int32_t b = h & 0xFF;
  w.step = 3 + b;
  w.increment = 2 * b;
  w.replaceFullStep = replaceFullStep;
  return w;
}

// The fingerprint of a word shorter than kIcCacheWordBytes (SLfun over the
// whole word), taken from the context when the word is the one hashed last.
void word_hash(IcContext* c, const unsigned char* word, int16_t length, uint16_t* h, uint16_t* x) {
  if (c->hashedLength == length && std::memcmp(c->hashedWord, word, static_cast<size_t>(length)) == 0) {
    *h = c->hashedHash;
    *x = c->hashedFold;
    return;
  }
  SLfun(word, 0, static_cast<int16_t>(length - 1), h, x);
  c->walkKnown = false;
  std::memcpy(c->hashedWord, word, static_cast<size_t>(length));
  c->hashedLength = length;
  c->hashedHash = *h;
  c->hashedFold = *x;
}

// A look-up answered one time in kFewHits or fewer: the cache samples; one
// in kEnoughHits or more: every word again. A hit spares a look-up in the
// lexicon, which costs some forty times a look-up here (a miss and its
// store cost more in a full cache): the cache pays from about one hit in
// forty look-ups.
constexpr uint32_t kFewHits = 64;
constexpr uint32_t kEnoughHits = 32;

bool consulted(const IcContext* c, const unsigned char* word, int16_t length) {
  return !c->cacheSampling.sampled || sample_word(word, length);
}

int32_t look_up(const unsigned char* word, int16_t length, int* singleHit, IcRequest* r);

}  // namespace

void cache_clear(IcContext* c) {
  ++c->cacheChanges;
  if (c->cacheEntries <= 0) return;
  const int32_t perPage =
      c->cacheEntries < kIcCacheEntriesPerPage ? c->cacheEntries : kIcCacheEntriesPerPage;
  for (int p = 0; p < 4; ++p) {
    if (c->cachePages[p] != nullptr) std::memset(c->cachePages[p], 0, sizeof(uint32_t) * perPage);
    if (c->cacheWords[p] != nullptr)
      std::memset(c->cacheWords[p], 0, static_cast<size_t>(perPage) * kIcCacheWordBytes);
  }
}

void cache_prefill(IcContext* c, uint32_t cacheBytes) {
  const unsigned char* section = c->lexicon.section[kSectionPrefill];
  const uint32_t size = c->lexicon.sectionSize[kSectionPrefill];
  ++c->cacheChanges;
  if (section == nullptr || size < kPrefillRecord || c->cacheEntries <= 0) return;
  uint32_t amount = cacheBytes > size ? size : static_cast<uint32_t>(c->cacheEntries) * kPrefillRecord;
  if (amount > size) amount = size;
  const uint32_t records = amount / kPrefillRecord;
  const uint32_t recordsSize = c->lexicon.sectionSize[kSectionAttributeRecords];
  int32_t filled = 0;
  for (uint32_t k = 0; k < records; ++k) {
    const unsigned char* p = section + static_cast<size_t>(k) * kPrefillRecord;
    const uint64_t bits = (uint64_t{read_be16(p)} << 32) | read_be32(p + 2);
    const uint32_t code = static_cast<uint32_t>((bits >> 35) & kCodeMask);
    const uint16_t x = static_cast<uint16_t>((bits >> 20) & kHashMask);
    const uint32_t length = static_cast<uint32_t>((bits >> 15) & 15);
    const uint16_t h = static_cast<uint16_t>(bits & kHashMask);
    // A record naming an entry the table does not hold is damaged data.
    if (code != 0 && uint64_t{code} * 7 > recordsSize) continue;
    Walk w = walk_of(h, x, c->cacheEntries, false);
    const bool crowded = filled > c->cacheEntries / 2;
    for (int tries = 1; tries <= kPrefillTries; ++tries) {
      if (crowded && tries > c->probeLimit) break;
      uint32_t& e = entry_at(c, w.position);
      if ((e >> 16) == 0 && ((e >> 8) & 0xF) == 0) {
        e = (code << kCodeShift) | (length << kLengthShift) | h;
        word_at(c, w.position)[0] = 0;
        ++filled;
        if (tries > c->probeLimit) c->probeLimit = static_cast<int16_t>(tries);
        break;
      }
      w.advance();
    }
  }
}

int32_t ICcchver(const unsigned char* word, int16_t length, int* singleHit, IcRequest* r) {
  IcContext* c = r->context;
  *singleHit = 0;
  if (c->cacheEntries <= 0 || length < 1 || length >= kIcCacheWordBytes) return 11;
  if (!consulted(c, word, length)) {
    // As a walk that finds nothing leaves the slots.
    c->sfState->slotCount = 0;
    return 11;
  }
  const int32_t answer = look_up(word, length, singleHit, r);
  sampling_count(&c->cacheSampling, answer == 10, kFewHits, kEnoughHits);
  return answer;
}

namespace {

int32_t look_up(const unsigned char* word, int16_t length, int* singleHit, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  SfContext* lex = c->sfCtx;
  uint16_t h = 0, x = 0;
  word_hash(c, word, length, &h, &x);
  Walk w = walk_of(h, x, c->cacheEntries, true);
  int32_t answer = 11;
  int results = 0;  // lexicon results of the word, as its entries say
  bool agree = true;
  s->slotCount = 0;
  // A word with several results is answered from the cache only when every
  // one of them was found.
  auto complete = [&]() {
    if (answer == 10 && *singleHit == 0 && agree && results > 1 && s->slotCount == results)
      *singleHit = 2;
    return answer;
  };
  // The place a store of this word would take, as ICcchadd chooses it on
  // the same walk while no entry on it is the word's.
  int32_t candidate = -1;
  int32_t last = w.position;
  bool walked = true;
  for (int probe = 0; probe <= c->probeLimit; ++probe) {
    if (probe > 0) w.advance();
    last = w.position;
    uint32_t& e = entry_at(c, w.position);
    // An empty place ends the walk: an addition stores a word no further
    // along its walk than the first empty place, and a place once filled
    // stays filled until the cache is cleared.
    if (e == 0) break;
    const bool matches = fingerprint_matches(e, h, length);
    const int owner = matches ? stored_word(c, w.position, word, length) : 0;
    if (owner == 0) {
      if (candidate < 0 && (e & kMark) == 0 && ((e & 0xFF) != (h & 0xFFu) || matches))
        candidate = w.position;
      continue;
    }
    walked = false;
    // An entry of the pre-fill that no verification has confirmed yet: the
    // lexicon decides, and the addition after its hit records the word.
    if (owner < 0) {
      s->slotCount = 0;
      return 11;
    }
    if (s->slotCount >= kSfSlots) return complete();
    if ((e & kSingleHit) != 0) *singleHit = 1;
    const int r = stored_results(c, w.position);
    // A word with several results: the walk finds its entries in the order
    // they were placed, which replacements and the second chance make
    // differ from the lexicon's order of its results, and the first result
    // is the one the analyses go by. The lexicon answers it.
    if (r > 1) {
      s->slotCount = 0;
      return 11;
    }
    if (results == 0) results = r;
    if (r != results) agree = false;
    const uint32_t code = (e >> kCodeShift) & kCodeMask;
    if (code == 0) {
      s->slotEntryNumbers[0] = 0;
      e |= kMark;
      ++c->cacheChanges;
      return 10;
    }
    if (lex->attributeRecords == nullptr || uint64_t{code} * 7 > lex->attributeRecordsSize)
      return complete();
    const unsigned char* record = lex->attributeRecords + (code - 1) * 7;
    // The usage bits and the dialect test of the lexicon's own look-up, so
    // that a hit leaves the slot as a look-up of the word would.
    uint8_t options = 0;
    if (!lexicon_usage_admits(lex->language, record, s->dialectBits, &options)) return complete();
    const int slot = s->slotCount;
    const uint8_t caseClass = static_cast<uint8_t>(record[2] >> 5);
    s->slotCapitalMaps[slot][0] = s->slotCapitalMaps[slot][1] = 0;
    if (caseClass == 1) {
      s->slotCapitalMaps[slot][0] = 0x80000000u;
    } else if (caseClass == 2) {
      const uint32_t* attributes = lex->attributeTable;
      for (int i = 0; i < length && i < 64; ++i)
        if ((attributes[word[i]] & kAttrLetter) != 0) map_set(s->slotCapitalMaps[slot], i);
    }
    s->slotCaseCodes[slot] = caseClass;
    s->slotUsage[slot] = options;
    s->slotEntryNumbers[slot] = static_cast<uint16_t>(code);
    SFdecbit(0, lex->language, static_cast<int16_t>(slot), record, lex, s);
    ++s->slotCount;
    e |= kMark;
    ++c->cacheChanges;
    answer = 10;
    if (*singleHit != 0) return 10;
  }
  if (walked) {
    c->walkKnown = true;
    c->walkCandidate = candidate;
    c->walkLast = last;
    c->walkChanges = c->cacheChanges;
  }
  return complete();
}

}  // namespace

int32_t ICcchadd(const unsigned char* word, int16_t length, uint8_t caseClass, int slot,
                 int singleHit, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  if (c->cacheEntries <= 0 || caseClass == 3 || length < 1 || length >= kIcCacheWordBytes)
    return 11;
  if (slot < 0 || slot >= kSfSlots || !consulted(c, word, length)) return 11;
  // A hit has no entry tail to read: an entry of a compound lexicon whose
  // tail mark the look-up left in its slot or in the hyphenation mask is
  // answered by the lexicon, so that every look-up leaves the mark.
  if (c->sfCtx->compoundHashSize != 0 && (s->slotMarks[slot] != 0 || (s->slotFlags[slot] & 0x60) != 0))
    return 11;
  const uint32_t code = s->slotEntryNumbers[slot];
  // Codes that do not fit the entry's 11-bit field are not cached.
  if (code > kCodeMask) return 11;
  uint16_t h = 0, x = 0;
  word_hash(c, word, length, &h, &x);
  Walk w = walk_of(h, x, c->cacheEntries, true);
  int32_t candidate = -1;
  int32_t last = w.position;
  // The look-up just before walked the same places and met no entry of the
  // word: its walk stands for this one.
  const bool known = c->walkKnown && c->walkChanges == c->cacheChanges;
  c->walkKnown = false;
  ++c->cacheChanges;
  if (known) {
    candidate = c->walkCandidate;
    last = c->walkLast;
  }
  for (int probe = 0; !known && probe <= c->probeLimit; ++probe) {
    if (probe > 0) w.advance();
    last = w.position;
    uint32_t& e = entry_at(c, w.position);
    if (e == 0) break;
    const bool same = fingerprint_matches(e, h, length) &&
                      stored_word(c, w.position, word, length) != 0;
    if (!same) {
      // An entry of another word: a different hash byte, or the same
      // fingerprint stored for another word.
      const bool other = (e & 0xFF) != (h & 0xFFu) || fingerprint_matches(e, h, length);
      if (candidate < 0 && other && (e & kMark) == 0) candidate = w.position;
      continue;
    }
    if (((e >> kCodeShift) & kCodeMask) == code) {
      if (singleHit != 0) e |= kSingleHit;
      e |= kMark;
      store_word(c, w.position, word, length, s->slotCount);
      return 11;
    }
    e |= kMark;
  }
  const int32_t place = candidate >= 0 ? candidate : last;
  uint32_t& e = entry_at(c, place);
  if ((e & kMark) != 0) {
    // The second chance; an entry that is its mark alone keeps it, so that
    // no filled place turns empty in the middle of other words' walks.
    if (e != kMark) e &= ~kMark;
    return 11;
  }
  e = kMark | (code << kCodeShift) | (singleHit != 0 ? kSingleHit : 0u) |
      (static_cast<uint32_t>(length % 16) << kLengthShift) | h;
  store_word(c, place, word, length, s->slotCount);
  return 10;
}

}  // namespace lingu::LINGU_INSTANCE_NS
