// `ICspl`, the word layer's dispatcher: it checks that the request block is
// ready, prepares the spell functions for the request (option word, dialect,
// options), sets the word up (`ICsplini`, which runs the token pre-parse),
// runs the operation and copies the results back into the block
// (`ICsplReturn`).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/compound_state.h"
#include "engine/proof/hyphen_request.h"
#include "engine/proof/language_modules.h"
#include "engine/proof/word_context.h"
#include "engine/support/charset.h"
#include "engine/spell/correction_driver.h"
#include "engine/spell/edit_cost_ranking.h"
#include "engine/support/suggestions.h"
#include "engine/support/text.h"
#include "engine/support/wildcard.h"
#include "engine/spell/word_search.h"
#include "engine/userdict/command_facade.h"
#include "engine/userdict/replacements.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// ICspl handles opening itself, sends a verification to verify and passes the rest to run_other,
// which answers 8 for a code it has no case for, such as 21 or 22.
enum : int32_t {
  kOpOpen = 1,
  kOpClose = 2,
  kOpVerify = 3,
  kOpWildcard = 5,
  kOpAnagram = 6,
  kOpHyphenate = 7,
  kOpUserWildcard = 10,
  kOpUserAnagram = 11,
  kOpFirstSuggestions = 100,
  kOpMoreSuggestions = 101,
  kOpSplitSuggestions = 102,
  kOpUserSuggestions = 103,
  kOpSeparatorSuggestions = 104,
};

// period_to_puntvolat writes this byte before the lexicon is searched, and
// puntvolat_to_period_list takes it out of the finished list again.
constexpr unsigned char kMiddleDot = 183;

// Options and dialect of the request, handed to the spell functions; the
// checks refuse what the lexicon cannot serve.
int32_t prepare(const unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  // The operation is kept in the spell state as well: ICsplini tests this copy for a verification,
  // and ICsplReturn puts it back into r->op at the end.
  s->requestCode = static_cast<uint16_t>(r->op);
  // The spell functions write the list straight into the request's own buffers, so ICsplReturn has
  // only the two counts to carry back.
  s->listText = r->sugBuf;
  s->listOffsets = r->sugIndex;
  s->listSize = sizeof r->sugBuf;
  s->listMax = 20;
  s->negativesPresent = static_cast<uint8_t>(PDchknegs());

  // An option word of exactly 16 is widened to 255, which turns on all eight low bits; 17, for
  // example, stays 17.
  int32_t optionWord = r->optAsked == 16 ? 255 : r->optAsked;
  if (r->language == kLangGerman && (r->optAsked & (16 | 32)) == 0) {
    // German needs one of the bits 16 and 32. When neither was asked for, 16 is taken if the
    // lexicon has it and 32 otherwise: 64 becomes 80 where 16 is supported, else 96. The choice is
    // written into the request itself.
    if ((r->optSupported & 16) != 0)
      r->optAsked = (r->optAsked | 16) & ~32;
    else
      r->optAsked = (r->optAsked | 32) & ~16;
    optionWord = r->optAsked;
  }
  // The lexicon's usage bits are tested against the option word, the
  // spelling rules against the dialect word.
  s->dialectBits = static_cast<int16_t>(optionWord);
  s->optionBits = static_cast<int16_t>(r->dialectAsked & 0xFFFF);

  const int32_t dialect = r->dialectAsked & 0xFFFF;
  // A dialect of zero, or the one ICsplini noted last, is not tested again.
  if (dialect != 0 && dialect != c->lastDialect) {
    bool refused;
    if (r->language == kLangFrench) {
      // French may combine one bit of the pair 64 and 128 with one of the pair 16 and 32. With 240
      // supported, 80 (64 + 16) passes, while 192 and 48 are refused for holding both bits of a
      // pair.
      refused = (dialect & r->dialectSupported) == 0 || ((dialect & 192) == 192) ||
                ((dialect & 48) == 48);
    } else {
      // A single bit vanishes when ANDed with the value one below it: 64 & 63 is 0, but 192 & 191
      // is 128, so 192 is refused here.
      const bool oneBit = (dialect & (dialect - 1)) == 0;
      refused = !oneBit || (dialect & r->dialectSupported) == 0;
    }
    if (refused) {
      // The refusals tell the caller which check failed: 32 for the dialect, 8 for the options.
      // The answer 8 makes ICspl skip the operation.
      r->refusals = static_cast<int16_t>(r->refusals | 32);
      return 8;
    }
  }
  if (r->optSupported == 128) {
    // A lexicon that supports exactly 128 takes no choice of options: whatever was asked is
    // replaced, and the refusal below cannot happen.
    r->optAsked = 128;
    s->dialectBits = 128;
  } else if ((r->optAsked & r->optSupported & 0xFFF0) == 0) {
    // The four low bits do not count as common ground: 17 asked of a lexicon with 33 shares only
    // bit 1 and is refused.
    r->refusals = static_cast<int16_t>(r->refusals | 8);
    return 8;
  }
  // This mark alone refuses nothing; the operation still runs.
  if ((r->optAsked & 1) != 0) r->refusals = static_cast<int16_t>(r->refusals | 16);

  // A new word sets the length. With an empty one the operation works on the text r->word already
  // holds, so that text is measured. The limit of kIcMaxWord + 1 lets a word that is one character
  // too long show as such instead of being counted as just fitting.
  if (word[0] != 0) {
    const int16_t length = text_length(word, kIcMaxWord + 1);
    if (length > kIcMaxWord) return 8;
    r->wordLen = length;
  } else {
    r->wordLen = text_length(r->word, kIcMaxWord);
  }
  return 0;
}

// Appends the user-dictionary hits to the list after a listing.
int32_t user_list(IcRequest* r, uint16_t kind) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  fill_pd_request(r, r->word, r->wordLen);
  PdWordRequest* pd = c->pdReq;
  // fill_pd_request leaves the table fields alone, so they are filled in here before PDword gets
  // the request.
  pd->fragments = const_cast<unsigned char*>(c->sfCtx->fragmentTable);
  pd->fragmentSize = c->sfCtx->fragmentBlockSize;
  pd->passes = const_cast<unsigned char*>(c->sfCtx->passTable);
  pd->passSize = c->sfCtx->passTableSize;
  if (s->cliticSplit != nullptr) {
    pd->cliticBlock = reinterpret_cast<unsigned char*>(s->cliticSplit);
    pd->cliticSize = s->cliticSplit->tableSize;
  }
  if (kind == kPdKindAnagrams) pd->anagramMin = r->anagramParam;
  // Set before the search, so the mark also stands on an answer of 11.
  r->wordResult = static_cast<int16_t>(r->wordResult | kWrUserDict);
  PDword(pd, kind, kPdOpBegin);
  s->listMax = 20;
  // An answer of 10 says that entries came back, not that the list grew, since ICPDadd passes over
  // negative ones.
  if (pd->count <= 0) return 11;
  ICPDadd(r, 1);
  return 10;
}

// Catalan with the variant dialect writes '.' between two l letters for the
// middle dot.
bool catalan_variant(const IcRequest* r) {
  return r->language == kLangCatalan && (r->dialectAsked & 0xFFFF) == 64;
}

// Runs the correction driver over every pass it would run for the word.
void run_driver(const unsigned char* word, IcRequest* r) {
  SfState* s = r->context->sfState;
  // Both numbers go back to -1 so that the driver begins at its first pass; SFcorrec keeps its
  // place in the spell state between calls.
  s->passNumber = -1;
  s->lastPass = -1;
  // The loop ends when the list is full or SFcorrec answers 0; the bound of 64 ends it even if
  // neither happens.
  for (int round = 0; round < 64 && s->listWords < s->listMax; ++round)
    if (SFcorrec(word, 0, r->context->sfCtx, s) == 0) break;
}

// A copy of one listed word that outlives the list, which is cleared between the two readings. The
// cost stays 0 until elision_and_whole_word works it out.
struct Proposal {
  std::string text;
  int16_t score;
  int cost;
};

// The proposals of the list, in its order.
void take_list(IcRequest* r, std::vector<Proposal>* out) {
  SfState* s = r->context->sfState;
  for (int k = 0; k < s->listWords; ++k) {
    const unsigned char* text = suggestion_at(r, k);
    if (text == nullptr) continue;
    // Scores are read for the first 20 places only, and a list without a score table gives 0.
    const int16_t score = s->scores != nullptr && k < 20 ? s->scores[k] : 0;
    out->push_back({std::string(reinterpret_cast<const char*>(text)), score, 0});
  }
}

// A word read as an elision without its apostrophe (latomes as l'atomes)
// may as well be a slip in the word itself (atomes, latome): its proposals
// are those of both readings, ranked together by what it costs to type the
// word as written for each of them; on equal costs the elision goes first.
// Only for the languages that rank the whole list so.
int32_t elision_and_whole_word(const unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  // The caller has already tested that the clitic block is present; this function relies on it.
  CltState* clt = s->cliticSplit;
  std::vector<Proposal> all;
  run_driver(word, r);
  // The proposals must be taken before the list is cleared for the second run.
  take_list(r, &all);

  // The proclitic is hidden for the second run only, so that the driver sees the word without a
  // split. It is put back afterwards because ICsplReturn hands it to the caller in preClitic.
  unsigned char proclitic[sizeof clt->procliticText];
  std::memcpy(proclitic, clt->procliticText, sizeof proclitic);
  clt->procliticText[0] = 0;
  suggestions_clear(r);
  run_driver(word, r);
  take_list(r, &all);
  std::memcpy(clt->procliticText, proclitic, sizeof proclitic);

  const int16_t length = text_length(word, kIcWordSize);
  // Both readings are measured against the same typed word, which makes their costs comparable.
  for (Proposal& p : all)
    p.cost = edit_cost(word, length, reinterpret_cast<const unsigned char*>(p.text.data()),
                       static_cast<int>(p.text.size()), r->language, attributes_of(r));
  // The tie rule rests on the sort being stable and on the elision's proposals having been taken
  // first. If the elision gives costs 2 and 3 and the whole word 2 and 1, the order is whole 1,
  // elision 2, whole 2, elision 3.
  std::stable_sort(all.begin(), all.end(),
                   [](const Proposal& a, const Proposal& b) { return a.cost < b.cost; });
  suggestions_clear(r);
  for (const Proposal& p : all) {
    // The place is noted before adding, because SFadd1 moves listWords on. The score is stored
    // there only when the answer is 10, so a word that was not added cannot overwrite a
    // neighbour's score.
    const int16_t at = s->listWords;
    const int32_t added = SFadd1(reinterpret_cast<const unsigned char*>(p.text.data()),
                                 static_cast<int16_t>(p.text.size()), s, 1);
    if (added == 8 || s->listWords >= s->listMax) break;
    if (added == 10 && s->scores != nullptr && at < 20) s->scores[at] = p.score;
  }
  r->sugCount = s->listWords;
  r->sugBytes = s->listUsed;
  // Never 20, since both readings have been run to their end and no further pass is left to ask
  // for.
  return s->listWords >= s->listMax ? 22 : 21;
}

// The first call sets the word up in c->corrWord and restarts the driver; a later call skips that
// and goes on from the word and pass numbers left in the context. The answer is 20 while more may
// come, 21 at the end and 22 once the list holds 20 words.
int32_t suggestions(IcRequest* r, bool first) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  unsigned char copy[kIcWorkSize];
  if (first) {
    // This must come before ICsplini, which copies r->word into corrWord.
    if (catalan_variant(r)) period_to_puntvolat(r, r->word);
    int early = 0;
    if (r->language == kLangRussian && (r->dialectAsked & 0xFFFF) == 64) {
      text_copy(copy, r->word, kIcWordSize);
      // Two byte values are moved up by 0x44: 0xA1 becomes 0xE5 and 0x81 becomes 0xC5. Only the
      // copy is changed; r->word keeps its bytes.
      for (int i = 0; i < r->wordLen && copy[i] != 0; ++i)
        if (copy[i] == 0xA1 || copy[i] == 0x81) copy[i] = static_cast<unsigned char>(copy[i] + 0x44);
      // The empty token makes ICsplini skip the pre-parse, so the word and clitics parsed by the
      // earlier call are the ones corrected. The list is still cleared and set_up_correction still
      // runs.
      ICsplini(reinterpret_cast<const unsigned char*>(""), r, &early);
      // The copy has to go in after ICsplini, because set_up_correction has just written the
      // unconverted word to corrWord.
      text_copy(c->corrWord, copy, kIcWordSize);
      // The text just replaced had the final period added by set_up_correction, so it is added
      // again.
      if (r->finalPeriod != 0) {
        const int16_t n = text_length(c->corrWord, kIcMaxWord + 1);
        if (n < kIcWordSize) {
          c->corrWord[n] = '.';
          c->corrWord[n + 1] = 0;
        }
      }
    } else {
      ICsplini(reinterpret_cast<const unsigned char*>(""), r, &early);
    }
    s->passNumber = -1;
    s->lastPass = -1;
    s->listMax = 20;
  }
  unsigned char* word = c->corrWord;
  if (catalan_variant(r)) period_to_puntvolat(r, word);
  int32_t answer;
  // set_up_correction records the operation that began the series. After a request for user
  // suggestions, a request for more therefore goes on in the user dictionary instead of starting
  // the correction driver.
  if (c->lastOp == kOpUserSuggestions) {
    fill_pd_request(r, word, text_length(word, kIcWordSize));
    PdWordRequest* pd = c->pdReq;
    // Only the room left is asked for: 15 listed words leave 5. The clamp keeps the difference
    // from going below zero, which would wrap to a huge unsigned capacity.
    pd->capacity = static_cast<uint16_t>(20 - (s->listWords < 20 ? s->listWords : 20));
    const int32_t rc = PDword(pd, kPdKindBatchedCorrections, kPdOpNext);
    bool more = !(rc == 8 || pd->status.statusCode == kPdCorrectionsDone);
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrUserDict);
    // An 8 from ICPDadd means that a word could not be added, so there is no point in offering
    // more.
    if (ICPDadd(r, 1) == 8) more = false;
    answer = more ? 20 : 21;
  } else if (morph_language(r->language)) {
    const int32_t rc = IChu(r, word);
    answer = rc == 0 || rc == 8 ? 21 : 20;
  } else if (JumpOver(word, text_length(word, kIcWordSize))) {
    // A long run of one letter gets an empty list instead of a search.
    suggestions_clear(r);
    answer = 21;
  } else {
    // The two switches make a number from 0 to 3: A alone is 1, B alone is 2, both are 3.
    const int mode = (r->corrModeA != 0 ? 1 : 0) + (r->corrModeB != 0 ? 2 : 0);
    // The joint ranking runs every pass at once, so it is kept for the first, plain request on a
    // word that was read as an elision. In the other cases SFcorrec does one step per call.
    if (first && mode == 0 && c->elisionReading != 0 && s->cliticSplit != nullptr &&
        s->userDictionaryMode != 1 && ranks_by_edit_cost(r->language))
      answer = elision_and_whole_word(word, r);
    else
      answer = SFcorrec(word, static_cast<int16_t>(mode), c->sfCtx, s) != 0 ? 20 : 21;
  }
  // A full list overrides the answer of whichever branch ran.
  if (s->listWords >= 20) answer = 22;
  if (r->language == kLangCatalan) puntvolat_to_period_list(r);
  return answer;
}

// The sources are tried in a fixed order: a user-dictionary entry with the word's own capitals,
// then IChu for the morphology languages, ICfinver for Finnish, and the patterns of IHhyp for the
// rest. ICsplReturn later copies s->hyphenMask over r->hyphMask, so a source's points have to end
// up in the spell state.
int32_t hyphenate(unsigned char* token, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  int early = 0;
  ICsplini(token, r, &early);
  fill_pd_request(r, r->word, r->wordLen);
  PDword(c->pdReq, kPdKindLookup, kPdOpBegin);
  PdWordRequest* pd = c->pdReq;
  if (pd->count > 0) {
    // Only the slots for which entries came back are filled.
    const int count = pd->count < 20 ? pd->count : 20;
    s->slotCount = static_cast<int16_t>(count < kSfSlots ? count : kSfSlots);
    int taken = -1;
    for (int i = 0; i < count; ++i) {
      // An entry counts only if both halves of its capital map equal the word's; the first such
      // entry is taken.
      const PdWordEntry* e = pd->batch[i];
      if (e != nullptr && e->capitalMap[0] == s->wordCapitalMap[0] &&
          e->capitalMap[1] == s->wordCapitalMap[1]) {
        taken = i;
        break;
      }
    }
    if (taken >= 0) {
      const PdWordEntry* e = pd->batch[taken];
      // An entry found beyond the last slot is stored in the last slot, which keeps the index
      // inside the arrays.
      const int slot = taken < kSfSlots ? taken : kSfSlots - 1;
      s->slotCaseCodes[slot] = e->caseClass;
      s->slotCapitalMaps[slot][0] = e->capitalMap[0];
      s->slotCapitalMaps[slot][1] = e->capitalMap[1];
      s->hyphenMask = e->hyphenPoints;
      r->hyphMask[0] = e->hyphenPoints.bits[0];
      r->hyphMask[1] = e->hyphenPoints.bits[1];
      pd->did = e->did;
      // A sole entry of case class 3 does not serve a word of another class. Negative entries and
      // entries without points are passed over too, and the search goes on below.
      const bool lonelyMixed = count == 1 && e->caseClass == 3 && s->wordCaseClass != 3;
      if (!lonelyMixed && e->negative == 0 &&
          (e->hyphenPoints.bits[0] != 0 || e->hyphenPoints.bits[1] != 0)) {
        r->wordResult = static_cast<int16_t>(r->wordResult | kWrUserDict);
        r->userDictHit = e->did;
        return 10;
      }
    }
    // The points of an entry that was not accepted must go before the next source runs, or
    // ICsplReturn would hand them out as the result.
    s->hyphenMask = HyphenMask{};
  }
  if (morph_language(r->language)) {
    r->op = kOpHyphenate;
    const int32_t rc = IChu(r, r->word);
    // The typed capitals are put back on the word, and on the changed spelling if there is one.
    SLrecap(r->word, r->wordLen, s->wordCaseClass, s->wordCapitalMap, 0, attributes_of(r));
    if (r->changedWord[0] != 0)
      SLrecap(r->changedWord, text_length(r->changedWord, kIcMaxWord), s->wordCaseClass,
              s->wordCapitalMap, 0, attributes_of(r));
    return rc == 8 ? 8 : 10;
  }
  if (r->language == kLangFinnish && c->morfoReq != nullptr) {
    ICfinver(c->morfoReq, r, s, r->word);
    // A point counts if either mask has it: 4 from ICfinver and 1 from hyphenMap give 5.
    s->hyphenMask.bits[0] = c->morfoReq->hyphMask[0] | r->hyphenMap[0];
    s->hyphenMask.bits[1] = c->morfoReq->hyphMask[1] | r->hyphenMap[1];
    return 11;
  }
  IhRequest* ih = c->ihReq;
  // Without a hyphenation request attached there are no patterns to use.
  if (ih == nullptr) return 8;
  unsigned char written[kIcWorkSize];
  // The capitals are restored on a copy, so r->word stays as the pre-parse left it.
  text_copy(written, r->word, kIcWordSize);
  SLrecap(written, r->wordLen, s->wordCaseClass, s->wordCapitalMap, 0, attributes_of(r));
  ih->op = 1;
  if (IHhyp(written, ih) == 8) return 8;
  s->hyphenMask = ih->mask;
  if (ih->changed == 0) return 10;
  // The word is spelt differently when divided. The changed text and its own mask go back beside
  // the plain ones, and entry flag 64 decides which of the two change marks is set.
  r->wordResult = static_cast<int16_t>(r->wordResult |
                                       ((s->entryFlags & 64) != 0 ? kWrChanged64 : kWrChanged) |
                                       kWrChangedWord);
  text_copy(r->changedWord, ih->changedWord, kIcWordSize);
  r->changedMask[0] = ih->changedMask.bits[0];
  r->changedMask[1] = ih->changedMask.bits[1];
  SLrecap(r->changedWord, text_length(r->changedWord, kIcMaxWord), s->wordCaseClass,
          s->wordCapitalMap, 0, attributes_of(r));
  return 10;
}

// The repeated-word test and the summary of a verification.
void fill_summary(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  WordSummary* w = c->summary;
  if (w == nullptr) return;
  // The record was cleared by the set-up of this verification (same mode,
  // nothing else writes it in between): only its filled fields are set.
  const int slots = s->slotCount < 0 ? 0 : (s->slotCount > kSfSlots ? kSfSlots : s->slotCount);
  for (int i = 0; i < slots; ++i) {
    // The slot's mark fills the high byte and selected flags are moved to new places: mark 2 with
    // flag 0x1000 gives 0x0200 | 0x4000 = 0x4200.
    uint16_t a = static_cast<uint16_t>(s->slotMarks[i] << 8);
    const uint16_t flags = s->slotFlags[i];
    if ((flags & 0x1000) != 0) a |= 0x4000;
    if ((flags & 0x2000) != 0) a |= 0x8000;
    if ((flags & 0x800) != 0) a |= 0x80;
    switch (r->language) {
      case kLangCatalan: case kLangFrench: case kLangSpanish: case kLangItalian:
      case kLangPortuguese: case 0:
        // Usage bits 1 to 4 move to bits 4 to 7: a usage of 6 gives 3, stored as 0x30.
        a |= static_cast<uint16_t>(((s->slotUsage[i] >> 1) & 15) << 4);
        break;
      case kLangGerman:
        // Flag bits 4 to 7 move down to the four low bits, so 0x50 gives 5.
        a |= static_cast<uint16_t>((flags >> 4) & 15);
        break;
      case kLangEnglish:
        a |= static_cast<uint16_t>(s->slotMarks[i] & 3);
        break;
      default:
        break;
    }
    w->slotAttributes[i] = a;
    w->slotCase[i] = s->slotCaseCodes[i];
  }
  if (s->cliticSplit != nullptr) w->cltByte = static_cast<uint16_t>(s->cliticSplit->entryCliticCode);
  w->mismatchFlags = static_cast<uint16_t>(s->entryFlags & 12);
  // The lengths of the parts have a meaning only for a word found to be a compound; otherwise the
  // fields keep the zeros of the set-up.
  if ((c->wordState & kWsCompound) != 0 && c->cmpBlock != nullptr) {
    w->firstLen = static_cast<uint8_t>(c->cmpBlock->firstLen);
    w->firstCase = c->cmpBlock->firstCase;
    w->lastBegin = static_cast<uint8_t>(c->cmpBlock->lastBegin);
  }
  text_copy(w->word, r->word, kIcWordSize);
  w->slotCount = static_cast<int16_t>(slots);
}

// The word a proposal request corrects, set up once the token is parsed:
// the enclitic a split took back on the word where the language wants it,
// and the word in the case the lexicon keeps.
__attribute__((noinline)) void set_up_correction(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  c->lastOp = static_cast<uint8_t>(r->op);
  CltState* clt = s->cliticSplit;
  // Italian and Spanish words are corrected as a whole, so the enclitic is joined on again: a stem
  // of 5 letters and an enclitic of 2 give a length of 7, and c->last moves on by 2. The enclitic
  // text is then emptied, or ICsplReturn would hand it out a second time in postClitic.
  if ((r->language == kLangItalian || r->language == kLangSpanish) && clt != nullptr &&
      clt->encliticText[0] != 0) {
    const int16_t extra = text_length(clt->encliticText, sizeof clt->encliticText - 1);
    if (r->wordLen + extra <= kIcMaxWord) {
      std::memcpy(r->word + r->wordLen, clt->encliticText, static_cast<size_t>(extra));
      r->wordLen = static_cast<int16_t>(r->wordLen + extra);
      r->word[r->wordLen] = 0;
      c->last = static_cast<int16_t>(c->last + extra);
    }
    clt->encliticText[0] = 0;
  }
  // Portuguese keeps the enclitic apart and only puts back its former text and class.
  if (r->language == kLangPortuguese && clt != nullptr && clt->oldEnclitic[0] != 0) {
    text_copy(clt->encliticText, clt->oldEnclitic, sizeof clt->encliticText);
    clt->encliticMask = clt->oldEncliticClass;
  }
  if (r->leadHyphen != 0 && r->trailHyphen != 0 && !has_clitic_table(r))
    r->wordFlags |= kWfBeforeHyphen | kWfAfterHyphen;
  int16_t n = text_length(r->word, kIcMaxWord);
  std::memcpy(c->corrWord, r->word, static_cast<size_t>(n));
  // When the request came with an empty token, r->result may still be the answer of the call
  // before. After an 11 the word keeps its capitals; after another answer they are lowered, unless
  // the case class is 0.
  if (r->result != 11 && s->wordCaseClass != 0)
    for (int i = 0; i < n; ++i) c->corrWord[i] = lower_of(c->corrWord[i], attributes_of(r));
  // The period goes into corrWord only; r->word and its length stay without it.
  if (r->finalPeriod != 0 && n < kIcWordSize) c->corrWord[n++] = '.';
  c->corrWord[n] = 0;
}

// A verification, the operation nearly every call asks for: its path is
// kept apart from the others' code.
int32_t verify(const unsigned char* word, IcRequest* r) {
  unsigned char token[kIcWorkSize];
  // ICpre rewrites the token in place, so the caller's text is copied first.
  text_copy(token, word, kIcWordSize);
  if (token[0] == 0) return 8;
  int early = 0;
  int32_t answer = ICsplini(token, r, &early);
  // An early answer is final: neither ICprever nor the summary follows, and ICsplini has itself
  // run ICdblchk where the answer 4 needs it.
  if (early != 0) return answer;
  // The answer of the pre-parse is dropped here; the verification decides.
  answer = ICprever(token, r);
  if (r->context->lastMode == kIcModeBuffer && answer != 11) fill_summary(r);
  ICdblchk(r);
  return answer;
}

// Every operation but a verification.
__attribute__((noinline)) int32_t run_other(const unsigned char* word, IcRequest* r) {
  IcContext* c = r->context;
  unsigned char token[kIcWorkSize];
  text_copy(token, word, kIcWordSize);
  int early = 0;
  switch (r->op) {
    case kOpClose:
      return ICtrm(r);
    case kOpWildcard:
    case kOpAnagram: {
      if (morph_language(r->language)) return 11;
      SfState* s = c->sfState;
      ICsplini(token, r, &early);
      s->listMax = 20;
      if (r->op == kOpWildcard) {
        unsigned char pattern[kIcWorkSize];
        // SLwldpro works on the pattern in place, so it gets a copy, and the length is measured
        // only afterwards.
        text_copy(pattern, r->word, kIcWordSize);
        int16_t minimum = 0, maximum = 0;
        SLwldpro(pattern, &minimum, &maximum, kIcMaxWord);
        return SFwild(pattern, text_length(pattern, kIcMaxWord), c->sfCtx, s);
      }
      s->anagramMinLength = static_cast<int16_t>(r->anagramParam);
      return SFanagrm(r->word, r->wordLen, s, c->sfCtx);
    }
    case kOpHyphenate:
      return hyphenate(token, r);
    case kOpUserWildcard:
    case kOpUserAnagram: {
      ICsplini(token, r, &early);
      if (r->op == kOpUserWildcard) {
        suggestions_clear(r);
      } else {
        c->sfState->listWords = 0;
        c->sfState->listUsed = 0;
        r->sugCount = 0;
        r->sugBytes = 0;
      }
      return user_list(r, r->op == kOpUserWildcard ? kPdKindWildcard : kPdKindAnagrams);
    }
    case kOpFirstSuggestions:
      return suggestions(r, true);
    case kOpMoreSuggestions:
      return suggestions(r, false);
    case kOpSplitSuggestions: {
      // For this operation ICsplini also fills corrWord, which is the text read below.
      ICsplini(token, r, &early);
      c->sfState->listMax = 20;
      const unsigned char* w = c->corrWord;
      const int16_t n = text_length(w, kIcWordSize);
      const uint32_t* attributes = attributes_of(r);
      const bool digit = n > 0 && (attributes[w[0]] & kAttrDigit) != 0;
      switch (r->language) {
        case kLangCzech: case kLangRussian: case kLangCatalan: case kLangFrench:
        case kLangSpanish: case kLangItalian: case kLangPortuguese: case kLangGreek:
        case kLangEnglish:
          // Splitting is tried from six characters up, or at any length when the first one is a
          // digit: "infact" is tried, "alot" is not. The count includes a final period added by
          // set_up_correction.
          if (n >= 6 || digit) ICcorspl(w, c->sfState, r);
          break;
        default:
          break;
      }
      return 21;
    }
    case kOpUserSuggestions: {
      SfState* s = c->sfState;
      ICsplini(token, r, &early);
      fill_pd_request(r, c->corrWord, text_length(c->corrWord, kIcWordSize));
      PdWordRequest* pd = c->pdReq;
      pd->capacity = static_cast<uint16_t>(20 - (s->listWords < 20 ? s->listWords : 20));
      // With corrModeA the batched search begins here, and suggestions carries the same kind on
      // with kPdOpNext.
      const int32_t rc = r->corrModeA != 0 ? PDword(pd, kPdKindBatchedCorrections, kPdOpBegin)
                                           : PDword(pd, kPdKindCorrections, kPdOpBegin);
      const bool more = !(rc == 8 || pd->status.statusCode == kPdCorrectionsDone);
      if (pd->count > 0) {
        r->wordResult = static_cast<int16_t>(r->wordResult | kWrUserDict);
        if (ICPDadd(r, 1) == 8) return 22;
      }
      return more ? 20 : 21;
    }
    case kOpSeparatorSuggestions: {
      // The middle dot must be in place before the pre-parse gets to see the token.
      if (catalan_variant(r)) period_to_puntvolat(r, token);
      ICsplini(token, r, &early);
      c->sfState->listMax = 20;
      // Only a word with a hyphen or slash in the first half of its map, and without a trailing
      // clitic, is tried in parts.
      if ((r->hyphenMap[0] != 0 || r->slashMap[0] != 0) && r->postClitic[0] == 0)
        ICcorucf(r->word, r);
      if (r->language == kLangCatalan) puntvolat_to_period_list(r);
      return 21;
    }
    default:
      return 8;
  }
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

// Resets the user-dictionary request for one word and copies the parsed word's capitals into it.
// Callers set their own capacity or tables after this call, because the capacity goes back to 20
// here.
void fill_pd_request(IcRequest* r, const unsigned char* word, int16_t length) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  PdWordRequest* pd = c->pdReq;
  const int16_t n = length < 0 ? 0 : (length > kIcMaxWord ? kIcMaxWord : length);
  // The spell functions point the request at buffers of their own; it is
  // pointed back at the context's word buffer for every request.
  pd->word = c->pdWord;
  // The source may overlap the buffer, which memmove allows; if it is the buffer itself, nothing
  // needs moving.
  if (word != c->pdWord) std::memmove(c->pdWord, word, static_cast<size_t>(n));
  c->pdWord[n] = 0;
  pd->did = 0;
  pd->application = s->userDictionaryApplication;
  pd->hyphenChar = r->ignoreChar;
  pd->caseClass = s->wordCaseClass;
  pd->capitalMap[0] = s->wordCapitalMap[0];
  pd->capitalMap[1] = s->wordCapitalMap[1];
  pd->hyphenPoints = HyphenMask{};
  // Language n selects bit n - 1, so language 3 gives the mask 4. Language 0, and numbers above 32
  // for which the mask has no bit, select all languages.
  pd->languageMask = r->language == 0 ? 0xFFFFFFFFu
                     : r->language <= 32 ? (uint32_t{1} << (r->language - 1))
                                         : 0xFFFFFFFFu;
  pd->excludeBits1 = pd->excludeBits2 = 0;
  pd->selection = 0;
  pd->wantByte3 = 0;
  pd->wantWord = 0;
  pd->minTag = 0;
  pd->capacity = 20;
  pd->count = 0;
  pd->batch = c->pdBatch;
}

// Clears what the last word left behind and runs the pre-parse if there is a token. Only a
// verification can be answered for good here, and the flag then stays 1; in every other case it is
// 0 and the caller goes on. An empty token gives 11.
int32_t ICsplini(const unsigned char* word, IcRequest* r, int* answeredEarly) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  *answeredEarly = 1;
  if (c->lastMode == kIcModeBuffer && c->summary != nullptr) std::memset(c->summary, 0, sizeof *c->summary);
  suggestions_clear(r);
  r->sugCount = 0;
  r->sugBytes = 0;
  s->slotCount = 0;
  for (int i = 0; i < 2; ++i) {
    s->slotCaseCodes[i] = 0;
    s->slotCapitalMaps[i][0] = s->slotCapitalMaps[i][1] = 0;
  }
  c->userHyphMask[0] = c->userHyphMask[1] = 0;
  s->hyphenMask = HyphenMask{};
  r->hyphMask[0] = r->hyphMask[1] = 0;
  r->changedMask[0] = r->changedMask[1] = 0;
  // Also for a token answered early: no earlier word's changed spelling.
  r->changedWord[0] = 0;
  c->wordState = 0;
  // The cache is emptied when options or dialect differ from those of the last word, so that no
  // answer found under other settings is reused. A stored zero means that there is nothing to
  // compare with yet.
  if ((c->lastOptions != 0 && c->lastOptions != s->dialectBits) ||
      (c->lastDialect != 0 && c->lastDialect != s->optionBits))
    cache_clear(c);
  c->lastOptions = s->dialectBits;
  if (c->cmpBlock != nullptr) {
    c->cmpBlock->outcome = 0;
    c->cmpBlock->firstExtra = 0;
  }
  int32_t answer = 11;
  if (word[0] != 0) {
    r->result = 11;
    c->elisionReading = 0;
    CltState* clt = s->cliticSplit;
    // The clitic block is reset only for a new token. With an empty one the earlier split must
    // survive, since set_up_correction and the correction driver still use it.
    if (clt != nullptr) {
      clt->procliticCase = clt->encliticCase = 0;
      clt->procliticText[0] = clt->encliticText[0] = 0;
      clt->procliticClasses = clt->encliticClasses = 0;
      clt->stemCaseClass = 0;
      clt->stemCapitalMap[0] = clt->stemCapitalMap[1] = 0;
      clt->baseLength = 0;
    }
    // The dialect is noted only when a token is parsed, unlike the options above. prepare skips
    // its check while the dialect stays the same.
    c->lastDialect = s->optionBits;
    // The pre-parse rewrites the token in place.
    answer = ICpre(const_cast<unsigned char*>(word), r);
    if (s->requestCode == kOpVerify) {
      // A token answered here is not verified further, where the Czech "ne"
      // and "-li" are set: none of an earlier word's may remain.
      const bool early = answer == 4 || answer == 9 || (answer == 2 && (s->wordFlags & 1) != 0);
      if (early && !has_clitic_table(r)) r->preClitic[0] = r->postClitic[0] = 0;
      if (answer == 4) {
        // verify returns at once on an early answer, so the repeated-word test has to run here.
        ICdblchk(r);
        return (r->wordFlags & kWfCapitalisation) != 0 ? 2 : 4;
      }
      // The 9 of the pre-parse is turned into 11 for the caller.
      if (answer == 9) return 11;
      if (answer == 2 && (s->wordFlags & 1) != 0) return 2;
    }
  }
  *answeredEarly = 0;
  if (answer == 11) suggestions_clear(r);
  r->changedWord[0] = 0;
  // These operations correct c->corrWord, which must be built after the pre-parse has settled
  // r->word and the clitics.
  if (r->op == kOpFirstSuggestions || r->op == kOpSplitSuggestions ||
      r->op == kOpUserSuggestions)
    set_up_correction(r);
  return answer;
}

int32_t ICsplReturn(int32_t answer, IcRequest* r) {
  // After an opening or closing the spell state must not be touched, so the operation is tested
  // before the context is used.
  if (r == nullptr || r->op == kOpOpen || r->op == kOpClose || r->context == nullptr) return answer;
  SfState* s = r->context->sfState;
  r->op = s->requestCode;
  r->hyphMask[0] = s->hyphenMask.bits[0];
  r->hyphMask[1] = s->hyphenMask.bits[1];
  r->sugCount = s->listWords;
  r->sugBytes = s->listUsed;
  if (has_clitic_table(r)) {
    text_copy(r->preClitic, s->cliticSplit->procliticText, sizeof r->preClitic);
    text_copy(r->postClitic, s->cliticSplit->encliticText, sizeof r->postClitic);
  }
  return answer;
}

// Adds the entries found to the suggestion list in their typed case. Answers 8 as soon as a word
// cannot be added, leaving the words before it in the list, and 0 otherwise, also when nothing was
// found.
int32_t ICPDadd(IcRequest* r, int skipNegatives) {
  IcContext* c = r->context;
  PdWordRequest* pd = c->pdReq;
  if (pd->count <= 0) return 0;
  const int count = pd->count < 20 ? pd->count : 20;
  for (int i = 0; i < count; ++i) {
    PdWordEntry* e = pd->batch[i];
    if (e == nullptr) continue;
    if (skipNegatives != 0 && e->negative != 0) continue;
    unsigned char text[kIcWordSize];
    // SLrecap changes the text in place, so the dictionary's entry is copied first.
    text_copy(text, e->word, kIcWordSize);
    const int16_t n = text_length(text, kIcMaxWord);
    SLrecap(text, n, e->caseClass, e->capitalMap, 0, attributes_of(r));
    if (suggestion_add(r, text, n) == 8) return 8;
    // After several additions the dictionary of the last added entry remains.
    r->userDictHit = e->did;
  }
  return 0;
}

void period_to_puntvolat(IcRequest* r, unsigned char* text) {
  if ((r->dialectAsked & 0xFFFF) != 64) return;
  const int16_t n = text_length(text, kIcWorkSize);
  if (n < 2) return;
  auto is_l = [](unsigned char ch) { return ch == 'l' || ch == 'L'; };
  // Only a period with an l on both sides is changed, so the first and last characters are left
  // out: in "col.lega" the period at index 3 becomes the middle dot. The length stays the same.
  for (int i = 1; i < n - 1; ++i)
    if (text[i] == '.' && is_l(text[i - 1]) && is_l(text[i + 1])) text[i] = kMiddleDot;
}

void puntvolat_to_period_list(IcRequest* r) {
  SfState* s = spell_state(r);
  // prepare stored the low 16 bits of the dialect here, so this is the same test as in
  // period_to_puntvolat.
  if (s->optionBits != 64) return;
  auto is_l = [](unsigned char ch) { return ch == 'l' || ch == 'L'; };
  for (int k = 0; k < s->listWords; ++k) {
    unsigned char* text = suggestion_at(r, k);
    if (text == nullptr) continue;
    const int16_t n = text_length(text, kIcWordSize);
    // One byte replaces one byte, so the offsets of the listed words stay valid.
    for (int i = 1; i < n - 1; ++i)
      if (text[i] == kMiddleDot && is_l(text[i - 1]) && is_l(text[i + 1])) text[i] = '.';
  }
}

// Answers 1 for seven or more characters whose first six are the same: "aaaaaab" is jumped over,
// "aaaaaa" is not.
int32_t JumpOver(const unsigned char* text, int16_t length) {
  if (length < 7) return 0;
  for (int i = 1; i < 6; ++i)
    if (text[i] != text[0]) return 0;
  return 1;
}

int32_t word_layer_lexicon_file(const IcRequest* request) {
  if (request == nullptr || request->context == nullptr) return -1;
  return request->context->lexicon.handle;
}

void word_layer_set_user_dict_app(IcRequest* request, uint16_t application) {
  if (request == nullptr || request->context == nullptr) return;
  // fill_pd_request copies this value into each user-dictionary request it prepares.
  request->context->sfState->userDictionaryApplication = application;
}

IhRequest* word_layer_hyphenation(IcRequest* request) {
  return request != nullptr && request->context != nullptr ? request->context->ihReq : nullptr;
}

void word_layer_attach_hyphenation(IcRequest* request, IhRequest* hyphenation) {
  if (request == nullptr || request->context == nullptr) return;
  request->context->ihReq = hyphenation;
  // A request that brings its own attribute table keeps it; otherwise it borrows the lexicon's.
  if (hyphenation != nullptr && hyphenation->attrTable == nullptr)
    hyphenation->attrTable = request->context->sfCtx->attributeTable;
}

// The caller gets the pointer and the context forgets it, after which hyphenate answers 8 for
// languages that depend on the patterns.
IhRequest* word_layer_detach_hyphenation(IcRequest* request) {
  IhRequest* hyphenation = word_layer_hyphenation(request);
  if (hyphenation != nullptr) request->context->ihReq = nullptr;
  return hyphenation;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t ICspl(const unsigned char* word, IcRequest* request) {
  if (request == nullptr) return 8;
  static const unsigned char kEmpty[1] = {0};
  if (word == nullptr) word = kEmpty;
  // The flags of the last call are cleared before any return below, so what the caller reads
  // belongs to this call.
  request->wordFlags = 0;
  request->ruleCode = 0;
  request->refusals = 0;
  const int32_t op = request->op;
  if (op == kOpOpen) {
    request->state = 0;
    int32_t answer = ICint(request);
    // A failed opening is torn down at once, so the caller need not close it.
    if (answer == 8) ICtrm(request);
    request->result = answer;
    return answer;
  }
  if ((request->state & kIcStateReady) == 0 || request->context == nullptr) {
    request->wordFlags |= kWfNotReady;
    request->result = 8;
    return 8;
  }
  // Hyphenation that was not loaded is answered with 11, not as an error, and before prepare could
  // record a refusal.
  if (op == kOpHyphenate && request->hyphenate == 0) {
    request->result = 11;
    return 11;
  }
  int32_t answer = 0;
  // Closing needs no word or options, and the codes 21 and 22 skip the checks too. A refusal
  // leaves 8 here, which skips the operation but still passes through ICsplReturn.
  if (op != kOpClose && op != 21 && op != 22) answer = prepare(word, request);
  if (answer != 8) answer = op == kOpVerify ? verify(word, request) : run_other(word, request);
  request->result = answer;
  return ICsplReturn(answer, request);
}

// Lends the user-dictionary layer pointers to the live fields of the request and its context.
// Changes made through them are seen on both sides, and they must not be used after the language
// is closed.
int32_t ICpdWordLayer(IcRequest* wordRequest, IcPdWordLayer* layer) {
  if (wordRequest == nullptr || layer == nullptr || wordRequest->context == nullptr) return 8;
  IcContext* c = wordRequest->context;
  layer->spellState = c->sfState;
  layer->wordRequest = c->pdReq;
  layer->altRequest = c->pdAltReq;
  layer->splitPunctuation = wordRequest->splitPunct;
  layer->wordFirst = &c->first;
  layer->wordLast = &c->last;
  layer->suggestionBuffer = wordRequest->sugBuf;
  layer->suggestionIndex = wordRequest->sugIndex;
  layer->suggestionCount = &wordRequest->sugCount;
  layer->suggestionBytes = &wordRequest->sugBytes;
  return 0;
}
