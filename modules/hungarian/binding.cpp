// The module's only entry, `IChu`: set-up and release of the per-request
// state, verification with recapitalised retries and rejoining at a typed
// break, hyphenation with changed spellings, and the graded correction
// passes with their two callbacks.
#include <cstdlib>
#include <cstring>

#include "engine/proof/language_modules.h"
#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "engine/userdict/spell_context.h"
#include "engine/support/text.h"
#include "engine/userdict/records.h"
#include "modules/hungarian/binding.h"
#include "modules/hungarian/hyphenator.h"
#include "modules/hungarian/module_state.h"
#include "modules/hungarian/speller.h"
#include "modules/hungarian/suggester.h"

namespace lingu::hungarian {
namespace {

// Holds kMaxLetters letters plus the closing zero, so every copy of n + 1 bytes below fits once n
// has been checked against kMaxLetters.
constexpr int kBuffer = 65;
constexpr int kMaxLetters = 64;

HUstate* state_of(IcRequest* r) { return r->context != nullptr ? r->context->huState : nullptr; }
SfState* word_state(IcRequest* r) { return r->context->sfState; }
const uint32_t* attribute_table(IcRequest* r) { return r->context->sfCtx->attributeTable; }

// The cast is needed because the OR is done in int while the field has 16 bits. Like the setters
// below it only adds bits, so a state noted early in a request survives later steps.
void set_state(IcRequest* r, int16_t bits) { r->state = static_cast<int16_t>(r->state | bits); }
void set_results(IcRequest* r, int16_t bits) { r->wordResult = static_cast<int16_t>(r->wordResult | bits); }
void clear_results(IcRequest* r, int16_t bits) { r->wordResult = static_cast<int16_t>(r->wordResult & ~bits); }
void set_context_flags(IcRequest* r, int16_t bits) {
  r->context->wordState = static_cast<int16_t>(r->context->wordState | bits);
}

constexpr int16_t kContextAccepted = 0x100;
constexpr int16_t kContextRejoinProposed = 4;

// Reads at most 65 bytes, so text without a terminator cannot run on. A result of 65 means "too
// long"; callers compare with kMaxLetters and never use it as a true length.
size_t bounded_length(const unsigned char* text) {
  return strnlen(reinterpret_cast<const char*>(text), kMaxLetters + 1);
}

}  // namespace

// Turns a byte budget into the six cache values for spell_init. Two kilobytes are held back and
// the rest becomes slots: 4096 bytes give {2, 0, 0, 1, 1, 1}, and 3 MB give 3070 slots, above
// 2048, so the first value is 0.
int32_t getcache(int32_t out[6], uint32_t bytes) {
  if (bytes < 1024) {
    const int32_t small[6] = {1, 1, 1, 0, 0, 0};
    std::memcpy(out, small, sizeof small);
    return 0;
  }
  // Computed unsigned: a large budget gives many slots (above 2048, one for
  // every index entry), never a count wrapped to a negative number.
  const uint32_t kilobytes = bytes / 1024;
  const uint32_t slots = kilobytes > 2 ? kilobytes - 2 : 0;
  const int32_t values[6] = {slots > 2048 ? 0 : static_cast<int32_t>(slots), 0, 0, 1, 1, 1};
  std::memcpy(out, values, sizeof values);
  // Tests slots and not out[0], because out[0] is also 0 for a very large budget. A budget of 1 or
  // 2 kilobytes ends here as {1, 0, 0, 0, 1, 1}.
  if (slots == 0) {
    out[0] = 1;
    out[3] = 0;
  }
  return 0;
}

namespace {

// Translates the speller's result bits into the module's answer: 10 for no bits, 3 when bit 32 or
// 128 is set, otherwise 11. Bit 16 only adds a word flag, so code 16 alone still gives 11, while
// 48 sets two flags and gives 3.
int32_t HUres(WordBlock* b, IcRequest* r) {
  int32_t answer = b->resultCode != 0 ? 11 : 10;
  if ((b->resultCode & 16) != 0) r->wordFlags |= 0x1000000;
  if ((b->resultCode & 32) != 0) {
    r->wordFlags |= 0x8000000;
    answer = 3;
  }
  if ((b->resultCode & 128) != 0) {
    r->wordFlags |= 0x4000000;
    answer = 3;
  }
  if (answer != 11) set_context_flags(r, kContextAccepted);
  return answer;
}

// A negative return is a failure of the check itself and bypasses HUres; callers turn it into 8.
// An unknown word is not a failure and comes back as 11.
int32_t check_block(HUstate* h, IcRequest* r) {
  const int32_t rc = spell_check(h->speller, h->block);
  if (rc < 0) return rc;
  return HUres(h->block, r);
}

// Checks the word as given, then with the typed capitals, then with code 1 and code 2 capitals,
// stopping at the first reading that is not 11. The block keeps the last spelling checked, which
// HUhyphenate and HUmand then read. A speller failure returns 8 at once, leaving r->result as it
// was.
int32_t HUver(const unsigned char* word, IcRequest* r) {
  HUstate* h = state_of(r);
  SfState* s = word_state(r);
  WordBlock* b = h->block;
  const size_t n = bounded_length(word);
  if (n > kMaxLetters) {
    // Longer than any word the module knows: unknown, not a failure.
    r->result = 11;
    s->slotCaseCodes[0] = s->slotCaseCodes[1] = 0;
    s->slotCapitalMaps[0][0] = s->slotCapitalMaps[0][1] = 0;
    return 11;
  }
  std::memcpy(b->word, word, n + 1);
  std::memset(b->boundary, ' ', kBuffer - 1);
  b->length = static_cast<int32_t>(n);
  b->flags = kWbFrequent;
  if (r->hyphenate != 0) {
    // HUhyphenate takes a space as "no break here", so marks from the previous word must be wiped
    // before the speller and hyphenator see this one.
    std::memset(b->hyphens, ' ', kBuffer - 1);
    b->flags |= kWbMarks | kWbNoBreakAtBoundary;
  }
  int32_t answer = check_block(h, r);
  if (answer < 0) return 8;
  if (answer == 10) s->slotCaseCodes[0] = 0;
  const uint32_t* attributes = attribute_table(r);
  const auto len = static_cast<int16_t>(n);
  if (answer != 11 && s->wordCaseClass == 3) {
    // A word typed in mixed capitals (iPad, AIDS-a) that is accepted in
    // small letters would fail the capitals check all the same; when it is
    // listed as typed as well, that is its reading. Otherwise the small
    // letters' reading is checked again, so that the word block holds it.
    SLrecap(reinterpret_cast<unsigned char*>(b->word), len, 3, s->wordCapitalMap, 3, attributes);
    const int32_t typed = check_block(h, r);
    if (typed < 0) return 8;
    if (typed != 11) {
      answer = typed;
      s->slotCaseCodes[0] = 3;
      s->slotCapitalMaps[0][0] = s->wordCapitalMap[0];
      s->slotCapitalMaps[0][1] = s->wordCapitalMap[1];
    } else {
      // The failed check left the recapitalised spelling and its result code in the block, so both
      // have to be made again from the small letters.
      std::memcpy(b->word, word, n + 1);
      answer = check_block(h, r);
      if (answer < 0) return 8;
    }
  }
  if (answer == 11 && s->wordCaseClass != 0) {
    SLrecap(reinterpret_cast<unsigned char*>(b->word), len, s->wordCaseClass, s->wordCapitalMap, s->wordCaseClass,
            attributes);
    answer = check_block(h, r);
    if (answer < 0) return 8;
    if (answer == 10) {
      s->slotCaseCodes[0] = s->wordCaseClass;
      s->slotCapitalMaps[0][0] = s->wordCapitalMap[0];
      s->slotCapitalMaps[0][1] = s->wordCapitalMap[1];
    }
  }
  if (answer == 11) {
    // Earlier retries may have rewritten the block in place, so the capitals for this attempt are
    // applied to a fresh copy. The top bit of the map stands for the first letter.
    std::memcpy(b->word, word, n + 1);
    s->slotCaseCodes[0] = 1;
    s->slotCapitalMaps[0][0] |= 0x80000000u;
    SLrecap(reinterpret_cast<unsigned char*>(b->word), len, 1, s->slotCapitalMaps[0], 1, attributes);
    answer = check_block(h, r);
    if (answer < 0) return 8;
  }
  if (answer == 11) {
    s->slotCaseCodes[0] = 2;
    s->slotCapitalMaps[0][0] = s->slotCapitalMaps[0][1] = 0xFFFFFFFFu;
    SLrecap(reinterpret_cast<unsigned char*>(b->word), len, 2, s->slotCapitalMaps[0], s->wordCaseClass, attributes);
    answer = check_block(h, r);
    if (answer < 0) return 8;
  }
  // When no reading passed, the codes and maps written for the last attempts are cleared so that
  // result_f does not apply them to suggestions.
  if (answer == 11) {
    s->slotCaseCodes[0] = s->slotCaseCodes[1] = 0;
    s->slotCapitalMaps[0][0] = s->slotCapitalMaps[0][1] = 0;
  } else {
    s->slotCount = 1;
  }
  r->result = answer;
  return answer;
}

// Handles a break before letter i whose spelling grows by k letters. With "asszony", i = 2 and k =
// 1 it joins "as", "z" and "szony" into "aszszony" and sets bit 2 of the changed mask, the break
// after "asz". When the size test refuses, the plain break set by HUhyphenate stays.
int32_t HUmand(IcRequest* r, int32_t i, int32_t k) {
  HUstate* h = state_of(r);
  SfState* s = word_state(r);
  const WordBlock* b = h->block;
  const int32_t length = b->length;
  // The changed spelling holds 64 letters and its mask 64 positions: a
  // break that would need more is not offered as a changed spelling.
  if (length + k > kMaxLetters || i + k - 1 >= 64 || i + k > length) return 0;
  // Takes back the ordinary break that HUhyphenate has just set at i - 1, since it holds only in
  // the changed spelling. Position p is counted from the top bit: p = 33 is 0x40000000 in the
  // second word.
  if (i >= 1) {
    uint32_t bits[2] = {s->hyphenMask.bits[0], s->hyphenMask.bits[1]};
    const int p = i - 1;
    bits[p >> 5] &= ~(0x80000000u >> (p & 31));
    s->hyphenMask.bits[0] = bits[0];
    s->hyphenMask.bits[1] = bits[1];
  }
  map_set(r->changedMask, i + k - 1);
  // While HUmandin tries a rejoined word (bit 2), only the mask is wanted here; HUmandin fills
  // changedWord itself.
  if ((r->wordResult & 2) == 0) {
    unsigned char* out = r->changedWord;
    std::memcpy(out, b->word, static_cast<size_t>(i));
    std::memcpy(out + i, b->word + i + 1, static_cast<size_t>(k));
    std::memcpy(out + i + k, b->word + i, static_cast<size_t>(length - i));
    out[length + k] = 0;
  }
  set_results(r, 4 | 0x40);
  return 0;
}

// Needs the block of a word just checked with hyphenation on. A mark at i means a break before
// letter i, stored as bit i - 1, the letter it follows; '=' and '#' ask for one or two added
// letters.
int32_t HUhyphenate(IcRequest* r) {
  HUstate* h = state_of(r);
  SfState* s = word_state(r);
  s->hyphenMask = HyphenMask{};
  if (h->hyphen == nullptr) return 0;
  if (hyphen_ate(h->hyphen, h->block) < 0) return 8;
  const WordBlock* b = h->block;
  for (int32_t i = 1; i < b->length && i < 64; ++i) {
    const char m = b->hyphens[i];
    if (m == ' ') continue;
    map_set(s->hyphenMask.bits, i - 1);
    if (m == '=') HUmand(r, i, 1);
    else if (m == '#') HUmand(r, i, 2);
  }
  return 0;
}

// Undoes a changed spelling that was typed out at a break. For "aszszony" with user break bit 2,
// the letters around it are s, z, s, z, so the z at 2 is dropped and "asszony" is verified. The
// loop stops at length - 3 because w[i + 2] must still be a letter.
int32_t HUmandin(IcRequest* r) {
  HUstate* h = state_of(r);
  SfState* s = word_state(r);
  const uint32_t* positions = r->context->userHyphMask;
  const unsigned char* w = r->word;
  const int32_t length = static_cast<int32_t>(bounded_length(w));
  int32_t answer = 11;
  for (int32_t i = 1; i <= length - 3 && i < 64; ++i) {
    if (!map_test(positions, i)) continue;
    auto joinable = [](unsigned char c) { return c == 'y' || c == 'z' || c == 's'; };
    if (!joinable(w[i]) || !joinable(w[i + 2]) || w[i - 1] != w[i + 1]) continue;
    unsigned char joined[kBuffer];
    std::memcpy(joined, w, static_cast<size_t>(i));
    // length - i bytes take the remaining letters and the closing zero together.
    std::memcpy(joined + i, w + i + 1, static_cast<size_t>(length - i));
    const int16_t savedLength = r->wordLen;
    const int32_t savedHyphenate = r->hyphenate;
    // The request must describe the shorter word, with hyphenation on, while HUver runs. Both
    // fields are put back before any return, so the caller's request still matches the typed word.
    r->wordLen = static_cast<int16_t>(savedLength - 1);
    r->hyphenate = 1;
    const int32_t retry = HUver(joined, r);
    r->wordLen = savedLength;
    r->hyphenate = savedHyphenate;
    if (retry == 8) return 8;
    answer = retry;
    if (retry == 11) continue;
    // Must be set before HUhyphenate, because HUmand looks at it to decide whether to write
    // changedWord.
    set_results(r, 2);
    if (HUhyphenate(r) == 8) return 8;
    if ((r->wordResult & 4) != 0) {
      clear_results(r, 4);
      std::memcpy(r->changedWord, joined, bounded_length(joined) + 1);
      // The two masks change places: the break that HUmand found belongs to the typed long
      // spelling, while the remaining breaks belong to the joined word now in changedWord.
      const HyphenMask mask = s->hyphenMask;
      s->hyphenMask.bits[0] = r->changedMask[0];
      s->hyphenMask.bits[1] = r->changedMask[1];
      r->changedMask[0] = mask.bits[0];
      r->changedMask[1] = mask.bits[1];
      return retry;
    }
    // The joined word is valid but has no spelling change at a break, so it is offered as a
    // suggestion and the typed form answers 2.
    SFadd1(joined, static_cast<int16_t>(bounded_length(joined)), s, 1);
    clear_results(r, 2);
    set_context_flags(r, kContextRejoinProposed);
    answer = 2;
  }
  (void)h;
  return answer;
}

// Rejoining is tried only for an unknown word, with hyphenation on and at least one user break.
// HUver has by then set r->result for the last joined try, so the final answer is written over it.
int32_t HUfullver(const unsigned char* word, IcRequest* r) {
  const int32_t answer = HUver(word, r);
  if (answer != 11 || r->hyphenate == 0) return answer;
  const uint32_t* positions = r->context->userHyphMask;
  if (positions[0] == 0 && positions[1] == 0) return answer;
  const int32_t joined = HUmandin(r);
  if (joined != 11) r->result = joined;
  return joined;
}

// Callback by which the suggester asks whether a candidate is a word: 0 means no, a negative value
// a failure. It uses a block of its own, so h->block keeps the typed word and its result code
// during the passes.
int32_t spell_f(void* context, const char* candidate, int32_t mode) {
  auto* h = static_cast<HUstate*>(context);
  char word[kBuffer];
  const size_t n = strnlen(candidate, kMaxLetters + 1);
  // A candidate longer than the speller takes is simply not a word.
  if (n > kMaxLetters) return 0;
  std::memcpy(word, candidate, n + 1);
  WordBlock b{};
  b.word = word;
  b.length = static_cast<int32_t>(n);
  b.flags = static_cast<uint32_t>(mode + 1);
  const int32_t rc = spell_check(h->speller, &b);
  if (rc == 0 || (rc > 0 && b.resultCode == 1)) return 0;
  return rc;
}

// Callback for a found candidate: applies the typed word's capitals and adds it to the
// suggestions. It returns 11, adding nothing, when the user dictionary holds a negative entry for
// it in the same case class; otherwise 10, even for a null or overlong candidate.
int32_t result_f(void* request, const char* candidate) {
  auto* r = static_cast<IcRequest*>(request);
  if (candidate == nullptr) return 10;
  SfState* s = word_state(r);
  uint8_t code = s->slotCaseCodes[0];
  PdWordRequest* pd = s->userDictionaryRequest;
  const size_t n = strnlen(candidate, kMaxLetters + 1);
  if (n > kMaxLetters) return 10;
  if (pd != nullptr && pd->word != nullptr && s->userDictionaryCheck != 0 && s->negativesPresent != 0) {
    std::memcpy(pd->word, candidate, n + 1);
    pd->caseClass = s->wordCaseClass;
    pd->capitalMap[0] = s->wordCapitalMap[0];
    pd->capitalMap[1] = s->wordCapitalMap[1];
    pd->selection = 1;
    // Language 0 selects all languages; otherwise one bit is used, so language 4 gives 8.
    pd->languageMask = r->language == 0 ? 0xFFFFFFFFu : 1u << (r->language - 1);
    PDword(pd, 1, 1);
    pd->selection = 0;
    if (pd->count > 0) {
      s->slotCount = static_cast<int16_t>(pd->count < kSfSlots ? pd->count : kSfSlots);
      // The count of matches can exceed what the batch holds, so reading stops at the capacity.
      const int count = pd->count < pd->capacity ? pd->count : pd->capacity;
      for (int i = 0; i < count; ++i) {
        const PdWordEntry* e = pd->batch[i];
        if (e != nullptr && e->caseClass == code && e->negative != 0) return 11;
      }
    }
  }
  if (s->wordCaseClass == 3 && code == 0) {
    if ((s->wordCapitalMap[0] & 0x80000000u) != 0) code = 1;
    const char* period = std::strchr(candidate, '.');
    // A period followed by a space starts a second word, whose first letter gets a capital: in
    // "ab. cd" the period is at 2 and position 4 is marked.
    if (period != nullptr && period[1] == ' ') {
      code = 3;
      map_set(s->slotCapitalMaps[0], static_cast<int>(period - candidate) + 2);
    }
  }
  unsigned char copy[kBuffer];
  std::memcpy(copy, candidate, n + 1);
  SLrecap(copy, static_cast<int16_t>(n), code, s->slotCapitalMaps[0], s->wordCaseClass, attribute_table(r));
  SFadd1(copy, static_cast<int16_t>(n), s, 1);
  return 10;
}

// Whether the suggestion list holds a word.
bool has_suggestions(IcRequest* r) { return word_state(r)->listWords > 0 && r->sugBuf[0] != 0; }

int32_t run_pass(IcRequest* r, const unsigned char* word, int32_t level) {
  HUstate* h = state_of(r);
  return suggest_words(h->suggest, r, h, spell_f, result_f, reinterpret_cast<const char*>(word),
                       h->block->resultCode, level);
}

// Runs the higher levels, bits 8 to 30, one pass each, and does not stop when words are found.
int32_t HUcormore(IcRequest* r, const unsigned char* word) {
  int32_t last = 0;
  for (uint32_t level = 256; level != 0 && level <= (1u << 30); level <<= 1) {
    last = run_pass(r, word, static_cast<int32_t>(level));
    if (level == (1u << 30)) break;
  }
  return last < 0 ? 8 : 0;
}

// Works in three ways: one pass with all level bits; levels 1 to 128 in turn, going on to
// HUcormore only if the list is still empty; or, with stepMode, one level per call, with
// h->nextLevel carrying the position between calls. 20 is returned only while higher levels remain
// unrun.
int32_t HUcorrect(IcRequest* r, const unsigned char* word) {
  HUstate* h = state_of(r);
  if (h->nextLevel == 1) h->block->resultCode = 8;
  const uint16_t allLevels = r->corrModeB;
  const uint16_t stepMode = r->corrModeA;
  if (stepMode == 0 && allLevels != 0) {
    const int32_t rc = run_pass(r, word, -1);
    return rc < 0 ? 8 : 0;
  }
  if (stepMode == 0) {
    for (int32_t level = 1; level <= 128; level <<= 1) {
      const int32_t rc = run_pass(r, word, level);
      if (rc < 0) return 8;
    }
    if (has_suggestions(r)) return 20;
    return HUcormore(r, word);
  }
  if (h->nextLevel <= 0) return 0;
  const int32_t rc = run_pass(r, word, static_cast<int32_t>(h->nextLevel));
  if (rc < 0) return 8;
  // The level doubles up to bit 30; beyond it no pass is left.
  const uint32_t next = static_cast<uint32_t>(h->nextLevel) << 1;
  h->nextLevel = next > (1u << 30) ? 0 : static_cast<intptr_t>(next);
  if (h->nextLevel <= 0) return 0;
  if (!has_suggestions(r)) return 20;
  return allLevels == 0 ? rc : 20;
}

// Failure here does not stop the set-up: HUinit ignores the answer, and clearing r->hyphenate
// makes later calls skip hyphenation while checking still works.
int32_t HUhyphinit(IcRequest* r) {
  HUstate* h = state_of(r);
  char path[kIcDirSize + kIcNameSize];
  SLfulfspec(r->hyphDir, r->hyphName, path);
  const int32_t rc = hyphen_init(&h->hyphen, h->set, path, nullptr, 0);
  if (rc < 0) {
    h->hyphen = nullptr;
    set_state(r, 0x2000);
    r->hyphenate = 0;
    return 8;
  }
  set_state(r, 0x100);
  return 0;
}

// Also cleans up after a set-up that stopped halfway, so the block's buffers may be null, which
// free accepts. The character set goes last because the other parts were made with it.
int32_t HUterm(IcRequest* r) {
  HUstate* h = state_of(r);
  if (h == nullptr) return 0;
  if (h->hyphen != nullptr) hyphen_finish(h->hyphen);
  suggest_finish(h->suggest);
  spell_finish(h->speller);
  charset_finish(h->set);
  if (h->block != nullptr) {
    std::free(h->block->hyphens);
    std::free(h->block->boundary);
    std::free(h->block->word);
    std::free(h->block);
  }
  // With the pointers zeroed, IChu answers 8 to later checks and corrections. The state structure
  // itself is not freed here.
  std::memset(h, 0, sizeof *h);
  return 0;
}

// Order matters: the speller, suggester and hyphenator all take h->set, so it is made first. Each
// piece is stored in h as soon as it exists, and an early return leaves it there for HUterm to
// release.
int32_t HUinit(IcRequest* r) {
  HUstate* h = state_of(r);
  if (h == nullptr || r->context->sfCtx == nullptr) return 8;
  const uint32_t module = r->language == 4 ? kModuleHungarian : kModulePolish;
  auto* b = static_cast<WordBlock*>(std::calloc(1, sizeof(WordBlock)));
  h->block = b;
  if (b == nullptr) {
    set_state(r, 8);
    return 8;
  }
  b->word = static_cast<char*>(std::malloc(kBuffer));
  b->boundary = static_cast<char*>(std::malloc(kBuffer));
  b->hyphens = static_cast<char*>(std::malloc(kBuffer));
  if (b->word == nullptr || b->boundary == nullptr || b->hyphens == nullptr) {
    set_state(r, 8);
    return 8;
  }
  std::memset(b->word, ' ', kBuffer);
  std::memset(b->boundary, ' ', kBuffer);
  std::memset(b->hyphens, ' ', kBuffer);
  // Makes the block an empty string, so the comparison in hyphenation can be made before any word
  // was checked.
  b->word[0] = 0;
  SfContext* lex = r->context->sfCtx;
  lex->attributeTable = SLLngToA(r->language);
  if (lex->attributeTable == nullptr) {
    set_state(r, 0x4000);
    return 8;
  }
  const CharsetRequest request{'.', ',', '-', '-', '-', module, kCodePage4250};
  if (charset_init(&h->set, &request) != 0) {
    set_state(r, 4);
    return 8;
  }
  char path[kIcDirSize + kIcNameSize];
  SLfulfspec(r->lexDir, r->lexName, path);
  int32_t cache[6];
  getcache(cache, r->cacheBytes);
  if (spell_init(h, h->set, path, cache) < 0) {
    set_state(r, 4);
    return 8;
  }
  h->nextLevel = 1;
  if (suggest_init(&h->suggest, h->set, nullptr, 0xFFFFFFFFu) < 0) return 8;
  if (r->hyphenate != 0) HUhyphinit(r);
  set_state(r, 0x80);
  lex->maxWordLength = 64;
  lex->language = r->language;
  r->optSupported = 128;
  r->dialectSupported = 128;
  r->context->lexFormat = 307;
  return 0;
}

// Verifies first if the word is still unknown or the block holds another spelling, since the marks
// must come from this word's block. It returns 11 when no verification was needed, so the breaks
// are to be read from the masks and not from the answer.
int32_t hyphenation(IcRequest* r, const unsigned char* word) {
  HUstate* h = state_of(r);
  if (r->hyphenate == 0) return 11;
  int32_t answer = 11;
  bool ran = false;
  if (r->result == 11 && (r->wordResult & 0x20) == 0) {
    answer = HUfullver(word, r);
    ran = true;
  } else if (std::strcmp(h->block->word, reinterpret_cast<const char*>(r->word)) != 0 && (r->wordResult & 2) == 0) {
    answer = HUfullver(word, r);
    ran = true;
  }
  if (answer == 8) return 8;
  // After a rejoin (bit 2) HUmandin has already arranged both masks, and another run would
  // overwrite them.
  if (r->result != 11 && (r->wordResult & 2) == 0) {
    if (HUhyphenate(r) == 8) return 8;
  }
  return ran ? answer : 11;
}

}  // namespace
}  // namespace lingu::hungarian

// Dispatches on op: 1 sets up, 2 releases, 3 verifies, 7 hyphenates, 100 corrects and 101 runs the
// higher correction levels. The last four answer 8 until set-up has made the part they need; an
// unknown op answers 11.
int32_t IChu(IcRequest* request, const unsigned char* word) {
  using namespace lingu::hungarian;
  if (request == nullptr) return 8;
  switch (request->op) {
    case 1:
      return HUinit(request);
    case 2:
      return HUterm(request);
    case 3: {
      if (state_of(request) == nullptr || state_of(request)->speller == nullptr) return 8;
      const int32_t rc = HUfullver(word, request);
      return rc;
    }
    case 7:
      if (state_of(request) == nullptr || state_of(request)->speller == nullptr) return 8;
      return hyphenation(request, word);
    case 100: {
      if (state_of(request) == nullptr || state_of(request)->suggest == nullptr) return 8;
      const int32_t rc = HUcorrect(request, word);
      return rc < 0 ? 8 : rc;
    }
    case 101: {
      if (state_of(request) == nullptr || state_of(request)->suggest == nullptr) return 8;
      return HUcormore(request, word);
    }
    default:
      return 11;
  }
}
