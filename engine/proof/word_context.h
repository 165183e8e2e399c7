// The word layer's working context of one open language, and the functions of
// the word layer that its files share: the dispatcher's helpers, the language
// open and close, the verified-word cache, the token pre-parse, the
// punctuation rules, the verification order and core, the checks after a hit,
// the corrections, and the hooks of the language branches.
//
// Every function takes the request block (`IcRequest`) of the language and
// answers a word result code: 10 correct, 11 not found, 2 wrong as written
// with the proposal first in the suggestion list, 3 accepted with a flag,
// 4 no word part, 8 refused or failed.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/proof/lexicon_file.h"
#include "engine/proof/sampling_window.h"
#include "engine/proof/word_request.h"
#include "engine/support/charset.h"
#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"
#include "engine/userdict/records.h"

struct CmpState;
struct FoundWords;
struct MissedWords;
struct HUstate;
struct MorfoContext;
struct MorfoRequest;
struct PdAltRequest;

// The previous word of the text, written by the repeated-word check.
struct IcPrevWord {
  unsigned char word[kIcWordSize];
  unsigned char trailPunct[kIcWordSize];
  int16_t caseClass;
  int16_t mismatchFlags;
};

// Result record of a verification inside the buffer spelling pass.
struct WordSummary {
  uint16_t slotAttributes[6];
  uint16_t cltByte;
  uint16_t mismatchFlags;
  uint8_t firstLen;
  uint8_t firstCase;
  uint8_t lastBegin;
  unsigned char word[kIcWordSize];
  uint8_t slotCase[6];
  int16_t slotCount;
};

// Bytes kept per cache entry for its word; words of 18 letters and more are
// not cached.
inline constexpr int kIcCacheWordBytes = 18;
inline constexpr int kIcCacheEntriesPerPage = 8192;

// Room for a word of 64 letters that a rule lengthens by a few characters
// (a final period, an apostrophe, a written-out ligature) and its NUL.
inline constexpr int kIcWorkSize = 72;
inline constexpr int kIcMaxWord = 64;

struct IcContext {
  int16_t wordState;
  int16_t first;
  int16_t last;
  int16_t lastDialect;
  uint16_t lexFormat;
  uint32_t prefillBytes;
  int16_t probeLimit;
  int32_t cacheEntries;
  uint32_t* cachePages[4];
  // Beside each cache entry the word it was stored for (a length byte and up
  // to 17 letters; length 0 for an entry of the pre-fill not yet confirmed),
  // so that a hit is never taken for another word of the same fingerprint.
  unsigned char* cacheWords[4];
  int16_t lastOptions;
  lingu::LINGU_INSTANCE_NS::LexiconFile lexicon;  // the tables the open loads
  IcPrevWord* prevBlock;
  uint16_t minFirstLen;
  uint16_t maxFirstLen;
  uint16_t altEndingSize;
  IhRequest* ihReq;
  MorfoRequest* morfoReq;
  MorfoContext* morfoCtx;
  HUstate* huState;
  PdWordRequest* pdReq;
  PdAltRequest* pdAltReq;
  SfContext* sfCtx;
  SfState* sfState;
  CmpState* cmpBlock;
  WordSummary* summary;
  int8_t lastMode;
  uint8_t lastOp;
  unsigned char corrWord[kIcWordSize + 1];  // the word and a final period
  // Set when the word verified last was read as an elision without its
  // apostrophe (lamico for l'amico): its proposals then hold those of the
  // word read whole as well.
  uint8_t elisionReading;
  // Positions of the ignore characters in the token (user hyphenation points).
  uint32_t userHyphMask[2];
  // The spell state's arrays (six result slots, twenty ranking scores). The
  // entry's extra byte (English article code, Russian and Greek letter
  // positions, French ligature bits) is the state's slot mark; its compound
  // byte is the state's slot extra; its linking index the slot class.
  uint8_t slotCase[kSfSlots];
  uint32_t slotCapMap[kSfSlots][2];
  uint16_t slotFlags[kSfSlots];
  uint16_t slotCode[kSfSlots];
  uint8_t slotUsage[kSfSlots];
  uint8_t slotClasses[kSfSlots];
  uint8_t slotMarks[kSfSlots];
  uint8_t slotExtras[kSfSlots];
  int16_t scores[20];
  // Storage of the user-dictionary request: the word buffer and the batch.
  unsigned char pdWord[kIcWordSize];
  PdWordEntry* pdBatch[20];
  unsigned char pdAltText[kIcWordSize];
  // The word that the word call verified last, so that the proposals for the
  // same word need not verify it again; empty when the block's per-word
  // state belongs to anything else.
  unsigned char verifiedWord[kIcWordSize];
  // The cache fingerprint of the word hashed last: the cache look-up and the
  // store that follows it hash the same word, which is then hashed once.
  unsigned char hashedWord[kIcCacheWordBytes];
  int16_t hashedLength;
  uint16_t hashedHash;
  uint16_t hashedFold;
  // What the cache look-up of the word hashed last saw on its walk when it
  // met no entry of that word: the place the store that follows it would
  // choose, and the last place it visited, valid while `cacheChanges`
  // (counted at every change of an entry) stays as it was then.
  bool walkKnown;
  int32_t walkCandidate;
  int32_t walkLast;
  uint32_t walkChanges;
  uint32_t cacheChanges;
  // Whether the cache pays (verified_cache.cpp).
  lingu::LINGU_INSTANCE_NS::SamplingWindow cacheSampling;
  // The words the lexicon did not find (missed_words.h), and in a compound
  // language those it found with their results (found_words.h); null for
  // none.
  MissedWords* missedWords;
  FoundWords* foundWords;
};

// Verification modes of the context's `lastMode`.
inline constexpr int8_t kIcModeBuffer = 11;
inline constexpr int8_t kIcModeList = 6;

// Context word states.
enum : int16_t {
  kWsCached = 1,
  kWsFlagged = 2,
  kWsReplaced = 4,
  kWsCompound = 8,
  kWsFinnish = 16,
  kWsFromCache = 32,
  kWsFromLexicon = 64,
};

// Word flags and word results that several files test.
enum : uint32_t {
  kWfPreClitic = 1,
  kWfPostClitic = 2,
  kWfCliticChanged = 4,
  kWfHyphenPoints = 8,
  kWfFlagged = 16,
  kWfNegative = 32,
  kWfBeforeHyphen = 64,
  kWfAfterHyphen = 128,
  kWfPeriodWord = 0x200,
  kWfCapitalisation = 0x400,
  kWfNotReady = 0x800,
  kWfOrdinal = 0x4000,
  kWfRepeated = 0x8000,
  kWfPunctuation = 0x40000,
  kWfHyphenCompound = 0x400000,
  kWfWithoutSeparators = 0x800000,
  kWfVariant = 0x1000000,
  kWfRule = 0x10000000,
  kWfPunctuationForm = 0x20000000,
};
enum : int16_t {
  kWrCapSettled = 1,
  kWrChanged64 = 2,
  kWrChanged = 4,
  kWrUserPoints = 8,
  kWrCompound = 16,
  kWrUserDict = 32,
  kWrChangedWord = 64,
  kWrAcronym = 128,
  kWrPartByPart = 0x100,
  kWrNegativeReplacement = 0x200,
  kWrEitherCase = 0x400,
  kWrSentenceStart = 0x800,
};

// Engine languages named by the rules.
enum : uint8_t {
  kLangCzech = 1,
  kLangRussian = 2,
  kLangCatalan = 3,
  kLangHungarian = 4,
  kLangFrench = 5,
  kLangGerman = 6,
  kLangSwedish = 7,
  kLangSpanish = 8,
  kLangItalian = 9,
  kLangDanish = 10,
  kLangDutch = 11,
  kLangPortuguese = 12,
  kLangNorwegian = 13,
  kLangFinnish = 14,
  kLangGreek = 15,
  kLangEnglish = 16,
  kLangAfrikaans = 17,
  kLangPolish = 18,
};

namespace lingu::LINGU_INSTANCE_NS {

// Small accessors.
inline SfState* spell_state(IcRequest* r) { return r->context->sfState; }
inline const uint32_t* attributes_of(const IcRequest* r) { return r->context->sfCtx->attributeTable; }
inline bool morph_language(uint8_t language) { return language == 4 || language == 18; }
// These run several times for every word, on words of a few letters: they
// are inline, and the lengths are counted in place rather than by a library
// call whose set-up costs more than the count.

// Languages that hyphenate compounds themselves: 6, 7, 10, 11, 13, 17 and 0.
inline bool compound_hyphen_language(uint8_t language) {
  switch (language) {
    case 0: case kLangGerman: case kLangSwedish: case kLangDanish: case kLangDutch:
    case kLangNorwegian: case kLangAfrikaans:
      return true;
    default:
      return false;
  }
}
// The language has a clitic table in its lexicon.
inline bool has_clitic_table(const IcRequest* r) {
  const SfState* s = r->context->sfState;
  return s->cliticSplit != nullptr && s->cliticSplit->tableSize != 0;
}
// The lexicon has a compound first-part filter.
inline bool has_compound_filter(const IcRequest* r) { return r->context->sfCtx->compoundHashSize != 0; }
// Bounded length of a NUL-terminated text.
inline int16_t text_length(const unsigned char* text, int16_t limit) {
  // Empty texts (most punctuation fields) are answered without the call.
  if (text == nullptr || limit <= 0 || text[0] == 0) return 0;
  return static_cast<int16_t>(strnlen(reinterpret_cast<const char*>(text), static_cast<size_t>(limit)));
}
// Copies at most `size` - 1 bytes and a NUL (the texts may overlap).
inline void text_copy(unsigned char* target, const unsigned char* source, int size) {
  if (size <= 0) return;
  size_t n = 0;
  if (source != nullptr && size > 1 && source[0] != 0) {
    n = strnlen(reinterpret_cast<const char*>(source), static_cast<size_t>(size - 1));
    std::memmove(target, source, n);
  }
  target[n] = 0;
}
// Lower case by the attribute table (a capital is its small letter + 32 below).
inline unsigned char lower_of(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & lingu::kAttrCapital) != 0 && c <= 255 - 32)
    return static_cast<unsigned char>(c + 32);
  return c;
}
inline unsigned char upper_of(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & lingu::kAttrSmall) != 0 && c >= 32 &&
      (attributes[c - 32] & lingu::kAttrCapital) != 0)
    return static_cast<unsigned char>(c - 32);
  return c;
}

// The spell state's suggestion list.
void suggestions_clear(IcRequest* r);
int32_t suggestion_add(IcRequest* r, const unsigned char* text, int16_t length);
// The text of entry i, or null.
unsigned char* suggestion_at(IcRequest* r, int i);

// Dispatcher helpers.
int32_t ICsplini(const unsigned char* word, IcRequest* r, int* answeredEarly);
int32_t ICsplReturn(int32_t answer, IcRequest* r);
int32_t ICPDadd(IcRequest* r, int skipNegatives);
void period_to_puntvolat(IcRequest* r, unsigned char* text);
void puntvolat_to_period_list(IcRequest* r);
int32_t JumpOver(const unsigned char* text, int16_t length);
// Fills the user-dictionary request with a word and its capitalisation.
void fill_pd_request(IcRequest* r, const unsigned char* word, int16_t length);

// Language open and close.
int32_t ICint(IcRequest* r);
int32_t ICtrm(IcRequest* r);
int32_t ICallocCtx(IcRequest* r);
uint32_t ICcacheSize(uint32_t bytes);
int32_t ICisPow2(uint32_t n);

// Verified-word cache.
int32_t ICcchver(const unsigned char* word, int16_t length, int* singleHit, IcRequest* r);
int32_t ICcchadd(const unsigned char* word, int16_t length, uint8_t caseClass, int slot,
                 int singleHit, IcRequest* r);
void cache_clear(IcContext* c);
// Fills the cache from the lexicon's pre-fill records.
void cache_prefill(IcContext* c, uint32_t cacheBytes);

// Token pre-parse and punctuation rules.
int32_t ICpre(unsigned char* token, IcRequest* r);
int32_t ICpar(unsigned char* bareForm, unsigned char* markedForm, IcRequest* r);
void ICchkprepos(IcRequest* r);

// Verification order.
int32_t ICprever(const unsigned char* token, IcRequest* r);
int32_t ICacrnym(unsigned char* word, int16_t length, const uint32_t capMap[2], IcRequest* r);
int32_t ichhchk(const unsigned char* token, IcRequest* r);
void ICaddbit(uint32_t map[2], int position, int bit);
void ICadjpost(unsigned char* text);
void ICreadjpo(unsigned char* text, int size);
int32_t ICremacc(unsigned char* word, int mode, IcRequest* r);

// Verification core.
int32_t ICverify(unsigned char* word, int16_t length, IcRequest* r);
int32_t ICget(const unsigned char* word, int16_t length, IcRequest* r);
// The same for a word the caller has just found not among the words the
// lexicon missed (with the spell state's dialect bits and no listing of
// every result): the missed words are not asked again.
int32_t ICget_not_missed(const unsigned char* word, int16_t length, IcRequest* r);
int32_t process_neg(IcRequest* r, int entryIndex, int16_t* stateBits);
int32_t ICfoldio(const unsigned char* word, int16_t length, IcRequest* r);
// Hyphenates a word found in the lexicon or a user dictionary (compound
// languages) and records a changed spelling.
void hyphenate_found(unsigned char* word, bool capitalFirst, IcRequest* r);
int32_t ICfinver(MorfoRequest* m, IcRequest* r, SfState* s, const unsigned char* word);

// Checks after a hit.
int32_t ICfndchk(IcRequest* r);
int32_t ICcapcod(unsigned char* word, IcRequest* r);
int32_t ICEndToken(IcRequest* r);
int32_t ligature(unsigned char* word, IcRequest* r, int32_t answer);
int32_t lig_pos(const unsigned char* word, int* pairPosition, IcRequest* r);
void puntvolat_to_dot(IcRequest* r, unsigned char* text);
// The slot whose case class equals the word's (or slot 0).
int matching_slot(SfState* s);

// Corrections.
int32_t ICdblchk(IcRequest* r);
// Builds the word with its clitics, lower-cased; answers its length.
int16_t buildfullword(unsigned char* dest, IcRequest* r);
int32_t icwrdlist(const unsigned char* word, const unsigned char* list);
int32_t ICcorucf(const unsigned char* text, IcRequest* r);
int32_t ICcorspl(const unsigned char* word, SfState* s, IcRequest* r);
int32_t icisint(uint8_t language, const unsigned char* text, const uint32_t* attributes);
int32_t icisupperletter(const unsigned char* text, const uint32_t* attributes);

// Hooks of the language branches (clitics, Greek rules, compounds, the
// part-by-part verification of hyphenated tokens). Until the branches are
// built they run the plain look-up where the branch would begin with it and
// otherwise answer "not found".
int32_t ICclt(unsigned char* word, IcRequest* r);
int32_t ICcltcap(IcRequest* r);
int32_t ICcltuna(unsigned char* word, int16_t length, IcRequest* r);
int32_t ICcltunaLen(const unsigned char* word, IcRequest* r, uint16_t* position);
int32_t ICgreek(IcRequest* r, uint8_t mode);
int32_t ICcmpver(IcRequest* r);
int32_t ICdblver(const unsigned char* token, IcRequest* r);

}  // namespace lingu::LINGU_INSTANCE_NS
