// Opening and closing a language in the word layer: the working context with
// the spell functions' records, the main lexicon with its tables (loaded into
// memory), the verified-word cache and its pre-fill, the hyphenation pattern
// set and, for Finnish, the Finnish module. A failed open releases all it
// made; the close releases everything in a fixed order whatever was made.
#include <cstdlib>
#include <cstring>

#include "engine/proof/compound_state.h"
#include "engine/proof/hyphen_request.h"
#include "engine/proof/language_modules.h"
#include "engine/proof/found_words.h"
#include "engine/proof/missed_words.h"
#include "engine/proof/word_context.h"
#include "engine/support/charset.h"
#include "engine/userdict/spell_context.h"
#include "engine/userdict/replacements.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// 0x20000 is 131072 bytes, exactly four pages of kPageBytes, which matches the four page slots of
// the context.
constexpr uint32_t kLargestCache = 0x20000;
constexpr uint32_t kPageBytes = 32768;

void set_state(IcRequest* r, int16_t bits) { r->state = static_cast<int16_t>(r->state | bits); }

// Divides the cache into at most four pages, each a pair of arrays: 4-byte entries and the words'
// texts. 65536 bytes give 16384 entries over two pages; 0 to 3 bytes give none, and the cache
// stays off. Answers 8 when memory runs out.
int32_t allocate_cache(IcContext* c, uint32_t cacheBytes) {
  c->cacheEntries = static_cast<int32_t>(cacheBytes / 4);
  if (c->cacheEntries <= 0) {
    c->cacheEntries = 0;
    return 0;
  }
  // A cache smaller than one page still gets a page, and perPage then shrinks to the entry count:
  // 4096 bytes make one page of at most 1024 entries.
  const int pages = cacheBytes < kPageBytes ? 1 : static_cast<int>(cacheBytes / kPageBytes);
  const int32_t perPage =
      c->cacheEntries < kIcCacheEntriesPerPage ? c->cacheEntries : kIcCacheEntriesPerPage;
  for (int p = 0; p < pages && p < 4; ++p) {
    c->cachePages[p] = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(perPage), sizeof(uint32_t)));
    c->cacheWords[p] = static_cast<unsigned char*>(
        std::calloc(static_cast<size_t>(perPage), kIcCacheWordBytes));
    // Pages made so far stay in the context, where free_context finds them.
    if (c->cachePages[p] == nullptr || c->cacheWords[p] == nullptr) return 8;
  }
  return 0;
}

// Copes with a half-built context: calloc left every pointer not yet made null. The modules run
// their closing operation before the memory they work on is freed, so keep that order.
void free_context(IcRequest* r) {
  IcContext* c = r->context;
  if (c == nullptr) return;
  if (c->sfCtx != nullptr) c->sfCtx->ready = 0;
  if (morph_language(r->language) && c->huState != nullptr) {
    // The module takes its operation from the same request, so the caller's op is put aside and
    // restored after the closing call.
    const int32_t op = r->op;
    r->op = 2;
    IChu(r, reinterpret_cast<const unsigned char*>(""));
    r->op = op;
  }
  std::free(c->huState);
  lexicon_close(&c->lexicon);
  if (c->morfoReq != nullptr) {
    if (r->finnishSpec != nullptr && r->language == kLangFinnish) {
      c->morfoReq->op = 2;
      Morfo(c->morfoReq);
    }
    std::free(c->morfoCtx);
    std::free(c->morfoReq);
  }
  // The batch entries are one allocation that starts at pdBatch[0]; the other pointers lead into
  // it and must not be freed.
  if (c->pdReq != nullptr) std::free(c->pdBatch[0]);
  std::free(c->pdReq);
  std::free(c->pdAltReq);
  missed_words_free(c->missedWords);
  found_words_free(c->foundWords);
  for (int p = 0; p < 4; ++p) {
    std::free(c->cachePages[p]);
    std::free(c->cacheWords[p]);
  }
  // What hangs from the spell state goes first, since its pointers are lost once the state itself
  // is freed.
  if (c->sfState != nullptr) {
    std::free(c->sfState->blockBuffer);
    SFmemory(&c->sfState->work, kIcWordSize - 1, 0);
    std::free(c->sfState->cliticSplit);
  }
  std::free(c->sfCtx);
  std::free(c->sfState);
  std::free(c->cmpBlock);
  std::free(c->prevBlock);
  if (c->ihReq != nullptr) {
    IHterm(c->ihReq);
    std::free(c->ihReq);
  }
  std::free(c->summary);
  std::free(c);
  // With the pointer cleared, a second close returns at once.
  r->context = nullptr;
}

}  // namespace

// The power-of-two test comes before the upper limit, so 200000 becomes 8192 and not 131072, while
// 262144 is cut to 131072 and 4096 stays as it is.
uint32_t ICcacheSize(uint32_t bytes) {
  // Fewer than 4 bytes hold no entry: the cache is off.
  if (bytes < 4) return 0;
  if (ICisPow2(bytes) == 0) return 8192;
  return bytes > kLargestCache ? kLargestCache : bytes;
}

// n & (n - 1) drops the lowest set bit, so only a single-bit number leaves zero: 8 & 7 is 0, but
// 12 & 11 is 8. The evenness test also refuses 1.
int32_t ICisPow2(uint32_t n) { return (n & 1) == 0 && n != 0 && (n & (n - 1)) == 0 ? 1 : 0; }

// Builds the context and wires its records together without reading any file. On failure it
// answers 8 and leaves whatever was made attached to the request, where ICtrm can release it.
int32_t ICallocCtx(IcRequest* r) {
  auto* c = static_cast<IcContext*>(std::calloc(1, sizeof(IcContext)));
  if (c == nullptr) {
    set_state(r, kIcStateMemory);
    return 8;
  }
  r->context = c;
  // The zero left by calloc could pass for a file handle; -1 means that no lexicon is open.
  c->lexicon.handle = -1;
  c->probeLimit = 10;
  bool ok = true;
  if (morph_language(r->language)) {
    c->huState = static_cast<HUstate*>(std::calloc(1, kHuStateBytes));
    ok = c->huState != nullptr;
  }
  c->sfCtx = static_cast<SfContext*>(std::calloc(1, sizeof(SfContext)));
  c->sfState = static_cast<SfState*>(std::calloc(1, sizeof(SfState)));
  c->cmpBlock = static_cast<CmpState*>(std::calloc(1, sizeof(CmpState)));
  c->prevBlock = static_cast<IcPrevWord*>(std::calloc(1, sizeof(IcPrevWord)));
  c->summary = static_cast<WordSummary*>(std::calloc(1, sizeof(WordSummary)));
  c->pdReq = static_cast<PdWordRequest*>(std::calloc(1, sizeof(PdWordRequest)));
  c->pdAltReq = static_cast<PdAltRequest*>(std::calloc(1, sizeof(PdAltRequest)));
  ok = ok && c->sfCtx != nullptr && c->sfState != nullptr && c->cmpBlock != nullptr &&
       c->prevBlock != nullptr && c->summary != nullptr && c->pdReq != nullptr &&
       c->pdAltReq != nullptr;
  if (ok) {
    SfState* s = c->sfState;
    s->cliticSplit = static_cast<CltState*>(std::calloc(1, sizeof(CltState)));
    // One block serves all twenty entries. If it fails, pdBatch keeps its null pointers and the
    // test below reports the failure.
    auto* entries = static_cast<PdWordEntry*>(std::calloc(20, sizeof(PdWordEntry)));
    if (entries != nullptr)
      for (int i = 0; i < 20; ++i) c->pdBatch[i] = entries + i;
    ok = s->cliticSplit != nullptr && entries != nullptr && SFmemory(&s->work, kIcWordSize, 1) == 1;
  }
  if (!ok) {
    set_state(r, kIcStateMemory);
    return 8;
  }
  SfContext* lex = c->sfCtx;
  SfState* s = c->sfState;
  // Stays 0 until all the pointers below are set.
  lex->ready = 0;
  lex->blockBase = kLexiconHeaderSize;
  lex->language = r->language;
  // The slot arrays and scores lie inside the context, so the spell state only borrows them: they
  // are never freed on their own.
  s->slotCaseCodes = c->slotCase;
  s->slotCapitalMaps = c->slotCapMap;
  s->slotFlags = c->slotFlags;
  s->slotEntryNumbers = c->slotCode;
  s->slotUsage = c->slotUsage;
  s->slotClasses = c->slotClasses;
  s->slotMarks = c->slotMarks;
  s->slotExtras = c->slotExtras;
  s->scores = c->scores;
  s->dialectBits = static_cast<int16_t>(r->optAsked);
  s->heldBlock = -1;
  std::memset(r->sugBuf, 0, sizeof r->sugBuf);
  std::memset(r->sugIndex, 0, sizeof r->sugIndex);
  // Suggestions are written straight into the request's own buffers, so the request must stay at
  // the same address while the language is open.
  s->listText = r->sugBuf;
  s->listOffsets = r->sugIndex;
  s->listSize = sizeof r->sugBuf;
  s->listMax = 20;
  c->pdReq->word = c->pdWord;
  // Must match the twenty entries allocated for pdBatch.
  c->pdReq->capacity = 20;
  c->pdReq->batch = c->pdBatch;
  c->pdAltReq->buffer = c->pdAltText;
  s->userDictionaryRequest = c->pdReq;
  s->userDictionaryCheck = 1;
  s->userDictionaryApplication = r->userDictApp;
  lex->ready = 1;
  // This bit tells that the context is built, not that the language opened: ICint can still fail
  // later with it set.
  set_state(r, kIcStateReady);
  return 0;
}

// Opens the language in dependent steps: the lexicon supplies the tables, sizes and language code
// that the later steps read. A return of 8 leaves the partial context in place, with the cause in
// the state bits.
int32_t ICint(IcRequest* r) {
  if (ICallocCtx(r) == 8) return 8;
  IcContext* c = r->context;
  SfState* s = c->sfState;
  SfContext* lex = c->sfCtx;
  if (morph_language(r->language)) {
    // The module reads its own files; the word layer still classes the
    // characters of the language's words.
    lex->attributeTable = SLLngToA(r->language);
    if (lex->attributeTable == nullptr) {
      set_state(r, kIcStateTooOld);
      return 8;
    }
    r->optSupported = 128;
    r->dialectSupported = 128;
    r->ignoreChar = '=';
    return IChu(r, reinterpret_cast<const unsigned char*>(""));
  }

  // lexicon_open may change the language through this copy; the request takes it over only after
  // success.
  uint8_t language = r->language;
  uint32_t failure = 0;
  if (lexicon_open(r->lexDir, r->lexName, &language, &c->lexicon, &failure, true) != 0) {
    set_state(r, static_cast<int16_t>(failure != 0 ? failure : kIcStateOpenFailed));
    if ((failure & kLexiconOldFormat) != 0) r->wordFlags |= kWfNotReady;
    return 8;
  }
  r->language = language;
  // ICallocCtx stored the language before the lexicon was read, so the settled code replaces it
  // here.
  lex->language = language;
  const LexiconHeader& h = c->lexicon.header;
  lexicon_fill_context(&c->lexicon, lex);
  lexicon_prepare_state(&c->lexicon, s);
  c->lexFormat = h.format;
  c->prefillBytes = c->lexicon.sectionSize[kSectionPrefill];
  c->minFirstLen = h.minFirstLength;
  // A maximum not above the minimum counts as unset: 3 and 3 give 64, while 3 and 20 keep 20.
  c->maxFirstLen = h.maxFirstLength > h.minFirstLength ? h.maxFirstLength : 64;
  c->altEndingSize = static_cast<uint16_t>(c->lexicon.sectionSize[kSectionAlternativeEndings]);

  // The adjusted size goes back into the request, so the cache, its pre-fill and the memos all
  // work from the same number.
  r->cacheBytes = ICcacheSize(r->cacheBytes);
  if (allocate_cache(c, r->cacheBytes) != 0) {
    set_state(r, kIcStateMemory);
    return 8;
  }
  // The pages come zeroed from allocate_cache: the cache starts empty.
  cache_prefill(c, r->cacheBytes);
  // Neither memo is tested for null, so failing to make one does not fail the open.
  c->missedWords = missed_words_make(r->cacheBytes);
  if (lex->compoundHashSize != 0) c->foundWords = found_words_make(r->cacheBytes);

  // Finnish is left out because its module receives the hyphenation file names itself, further
  // down.
  if (r->hyphenate != 0 && r->language != kLangFinnish) {
    auto* ih = static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)));
    if (ih == nullptr) {
      set_state(r, kIcStateMemory);
      return 8;
    }
    ih->op = 0;
    ih->language = r->language;
    ih->attrTable = lex->attributeTable;
    std::memcpy(ih->dir, r->hyphDir, sizeof ih->dir);
    std::memcpy(ih->name, r->hyphName, sizeof ih->name);
    ih->dir[sizeof ih->dir - 1] = 0;
    ih->name[sizeof ih->name - 1] = 0;
    // Here nonzero means failure, and it is not fatal: the language opens without hyphenation. The
    // request is not yet in the context, so it must be released on the spot.
    if (IHhyp(reinterpret_cast<const unsigned char*>(""), ih) != 0) {
      IHterm(ih);
      std::free(ih);
      set_state(r, kIcStateHyphenationFailed);
      r->hyphenate = 0;
    } else {
      // From here the context owns the request, and free_context ends and frees it.
      c->ihReq = ih;
      set_state(r, kIcStateHyphenationReady);
    }
  }

  r->optSupported = h.optionsSupported;
  // The values are sums of bits: 192 is 128 + 64, and 240 adds 32 and 16 to that.
  switch (r->language) {
    case kLangRussian: case kLangCatalan: case kLangSpanish: case kLangGreek:
      r->dialectSupported = 192;
      break;
    case kLangFrench:
      r->dialectSupported = 240;
      break;
    default:
      r->dialectSupported = 128;
      break;
  }
  r->ignoreChar = '=';
  // After "EN", a C adds 6 to the refusals and an M adds 7; other marks leave them alone.
  if (h.mark[0] == 'E' && h.mark[1] == 'N') {
    if (h.mark[2] == 'C') r->refusals = static_cast<int16_t>(r->refusals | 4 | 2);
    if (h.mark[2] == 'M') r->refusals = static_cast<int16_t>(r->refusals | 1 | 4 | 2);
  }
  if (h.blockSize != 0) {
    s->blockBuffer = static_cast<unsigned char*>(std::malloc(h.blockSize));
    if (s->blockBuffer == nullptr) {
      set_state(r, kIcStateMemory);
      return 8;
    }
  }
  // The new buffer is uninitialised, and -1 keeps it from being taken for a loaded block.
  s->heldBlock = -1;

  // Without a file block or a module name, Finnish opens on the lexicon alone.
  if (r->language == kLangFinnish && r->finnishSpec != nullptr && r->finnishSpec->name[0] != 0) {
    c->morfoReq = static_cast<MorfoRequest*>(std::calloc(1, sizeof(MorfoRequest)));
    c->morfoCtx = static_cast<MorfoContext*>(std::calloc(1, kMorfoContextBytes));
    if (c->morfoReq == nullptr || c->morfoCtx == nullptr) {
      set_state(r, kIcStateMemory);
      return 8;
    }
    MorfoRequest* m = c->morfoReq;
    m->budget = 0;
    m->op = 1;
    m->context = c->morfoCtx;
    m->attrTable = lex->attributeTable;
    std::memcpy(m->morphDir, r->finnishSpec->dir, sizeof m->morphDir);
    std::memcpy(m->morphName, r->finnishSpec->name, sizeof m->morphName);
    std::memcpy(m->hyphDir, r->hyphDir, sizeof m->hyphDir);
    std::memcpy(m->hyphName, r->hyphName, sizeof m->hyphName);
    m->morphDir[sizeof m->morphDir - 1] = m->morphName[sizeof m->morphName - 1] = 0;
    m->hyphDir[sizeof m->hyphDir - 1] = m->hyphName[sizeof m->hyphName - 1] = 0;
    m->hyphenate = static_cast<uint8_t>(r->hyphenate != 0);
    // Unlike IHhyp, Morfo answers 0 for failure, and this failure ends the open.
    if (Morfo(m) == 0) {
      set_state(r, kIcStateFinnishFailed);
      return 8;
    }
  }
  // Needed for Finnish, which skipped the hyphenation step above. After a failed IHhyp, hyphenate
  // is already 0 and the bit stays clear.
  if (r->hyphenate != 0) set_state(r, kIcStateHyphenationReady);
  return 0;
}

// Accepts a null request or one without a context. Only the ready bit is cleared, so the bits that
// explain a failed open can still be read afterwards.
int32_t ICtrm(IcRequest* r) {
  if (r == nullptr) return 0;
  free_context(r);
  r->state = static_cast<int16_t>(r->state & ~kIcStateReady);
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
