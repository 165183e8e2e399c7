// `PRword`: one word handed to the database's word request, the results
// copied back into the caller's word block, and a rejected word turned into
// error records; proposals, word lists, and the application's personal
// dictionaries.
#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "engine/proof/word_answers.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_context.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/userdict/command_facade.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// The function numbers a caller passes to `PRword`. The values 3, 5, 6 and 7 also go on to `PRLum`
// unchanged as its mode, so they cannot be renumbered here alone. 103 does not reach `PRLum`:
// `PRword` turns it into 3 with the request's `hyphenate` flag set.
enum : uint16_t {
  kVerify = 3,
  kListWild = 5,
  kListAnagram = 6,
  kHyphenate = 7,
  kPropose = 8,
  kAddPersonal = 9,
  kDeletePersonal = 10,
  kListPersonal = 11,
  kEndListing = 15,
  kRelease = 17,
  kVerifyHyphenate = 103,
};

// The most bytes of a word that are looked at; a word of 70 bytes is handled as its first 64.
constexpr int kWordCut = 64;

// Reads each `next` before its record is freed, and empties the list head at the end so that a
// second call on the same block finds nothing to free.
void free_errors(_PR_WORD_IO* io) {
  _PR_ERROR* e = io->errorList;
  while (e != nullptr) {
    _PR_ERROR* next = e->next;
    PRfreeErr(e);
    e = next;
  }
  io->errorList = nullptr;
}

// Frees the block that `list_personal` hangs on the caller's word block. It outlives
// `end_listing`, so the last batch stays readable until the caller asks for `kRelease`. `masks`
// and `flags` may still be null after a failed allocation, which `free` accepts.
__attribute__((noinline)) void free_listing(_PR_WORD_IO* io) {
  auto* block = static_cast<PrListingBlock*>(io->listingBlock);
  if (block == nullptr) return;
  PRfreeList(block->words);
  PRfreeList(block->replacements);
  std::free(block->masks);
  std::free(block->flags);
  std::free(block);
  io->listingBlock = nullptr;
}

// Texts of the work block cross into the host's code when conversion is on
// (`table`, the engine-to-host table of the language). Without a table the
// conversion refuses and the target keeps what it held.
__attribute__((noinline)) void put_text(unsigned char* target, const unsigned char* source, int size, bool convert,
              const unsigned char* table) {
  if (convert && table == nullptr) return;
  int n = 0;
  if (convert) {
    // Stops one byte short of `size` to leave room for the closing zero: with size 10, at most 9
    // bytes are copied and the zero lands on `target[9]` at the latest.
    for (; n < size - 1 && source[n] != 0; ++n) {
      const unsigned char b = source[n];
      // Bytes below 128 are the same in both codes, and the table covers just the upper half: byte
      // 200 is looked up at index 72.
      target[n] = b < 128 ? b : table[b - 128];
    }
  } else {
    for (; n < size - 1 && source[n] != 0; ++n) target[n] = source[n];
  }
  target[n] = 0;
}

// Copies the word request's results into the caller's block.
void copy_results(_PR_WORD_IO* io, const IcRequest* r, bool convert, uint8_t language) {
  const unsigned char* table = convert ? SLLngToC(0, language) : nullptr;
  io->hyphenMask.bits[0] = r->hyphMask[0];
  io->hyphenMask.bits[1] = r->hyphMask[1];
  io->changedMask.bits[0] = r->changedMask[0];
  io->changedMask.bits[1] = r->changedMask[1];
  put_text(io->changedSpelling, r->changedWord, sizeof io->changedSpelling, convert, table);
  unsigned char* w = io->workBlock;
  if (w == nullptr) return;
  // Clears what an earlier word left, which the skipped empty texts and the unused tails of the
  // fields below rely on.
  std::memset(w, 0, kPrWorkBlockSize);
  std::memcpy(w + 0, r->slashMap, 8);
  std::memcpy(w + 8, r->hyphenMap, 8);
  std::memcpy(w + 16, r->dashMap, 8);
  std::memcpy(w + 24, r->ellipsisMap, 8);
  // The block is all zeros: an empty text (most of them are) leaves its
  // field as it is.
  if (r->preClitic[0] != 0) put_text(w + 32, r->preClitic, 10, convert, table);
  if (r->postClitic[0] != 0) put_text(w + 42, r->postClitic, 13, convert, table);
  if (r->word[0] != 0) put_text(w + 55, r->word, 67, convert, table);
  if (r->leadPunct[0] != 0) put_text(w + 122, r->leadPunct, 65, convert, table);
  if (r->trailPunct[0] != 0) put_text(w + 187, r->trailPunct, 65, convert, table);
  // These five bytes are also an input: when a later call does not ask for punctuation to be split
  // off, `PRword` reads them back from the same offsets into the request.
  w[252] = r->finalPeriod;
  w[253] = r->trailHyphen;
  w[254] = r->leadHyphen;
  w[255] = r->trailApos;
  w[256] = r->leadApos;
}

// A failure after the word layer answered: the status says what failed, with
// the failure's class, and no error list goes out; the word is never passed
// off as correct.
int32_t failed(PrAppElem* app, _PR_WORD_IO* io, int32_t number, uint16_t fid) {
  free_errors(io);
  // A status that already names an error keeps its number, and just its class is raised to a
  // resource failure. Otherwise the number given here is reported.
  if (io->status.statusClass == 0 || io->status.errorNumber == 0)
    return pr_fail(app, number, kPrResourceFailure, fid);
  io->status.statusClass = kPrResourceFailure;
  return kPrResourceFailure;
}

// Whether the database can hyphenate: its pattern set is open, the
// Hungarian and Polish module hyphenates with its own pattern file, or the
// Finnish module hyphenates.
bool hyphenation_open(const PrDbElem* db, const IcRequest* r) {
  const bool moduleHyphenates =
      morph_language(db->language) && (r->state & kIcStateHyphenationReady) != 0;
  // The database flag alone is not enough: either the pattern request or the ready module must be
  // there as well. The Finnish test below does not look at the flag.
  if ((db->flags & kPrDbHyphenation) != 0 && (r->context->ihReq != nullptr || moduleHyphenates))
    return true;
  return db->language == kLangFinnish && r->context->morfoReq != nullptr;
}

// The error records of a word the word layer refused or flagged, handed to
// the caller's block (in the host's code when conversion is on).
__attribute__((noinline)) int32_t attach_errors(PrAppElem* app, PrDbElem* db, _PR_WORD_IO* io,
                                                unsigned char* word) {
  // A token on the stack serves as the carrier: `PRFillError` hangs the records on it, and on
  // success the list passes to the caller's block, which then owns it until `free_errors`.
  TokenNode token{};
  token.text = word;
  token.length = static_cast<uint16_t>(text_length(word, kWordCut));
  // Records made before the failure still hang on the local token, out of reach of `failed`, so
  // they are freed here first.
  if (PRFillError(app, db, &token, 0) != 0) {
    _PR_ERROR* e = token.errors;
    while (e != nullptr) {
      _PR_ERROR* next = e->next;
      PRfreeErr(e);
      e = next;
    }
    return failed(app, io, kPrErrMemory, kPrFidWord);
  }
  io->errorList = token.errors;
  // A flagged word for which no record was made counts as done, unless a warning was already noted
  // for this call.
  if (io->errorList == nullptr) return io->status.statusClass == kPrWarning ? kPrWarning : kPrDone;
  if (app->conversionOn != 0)
    for (_PR_ERROR* e = io->errorList; e != nullptr; e = e->next)
      ConvertAlts(e->alternatives, 0, db->language);
  return kPrErrorsAttached;
}

// Runs the word through `PRLum` and sorts its answer: 8 is a failure, 4 an accepted word, 2 and 11
// a wrong one. Other answers depend on the flags the request carries. `mode` is 3 or 7, the
// function number itself.
int32_t verify_or_hyphenate(PrAppElem* app, PrDbElem* db, _PR_WORD_IO* io, unsigned char* word,
                            int16_t mode) {
  IcRequest* r = db->request;
  const bool convert = app->conversionOn != 0;
  const int32_t result = PRLum(app, db, db->language, static_cast<int16_t>(db->options),
                               static_cast<int16_t>(db->dialects), word, nullptr, r, mode, 0);
  // Tested before the results are copied, so a failed call does not fill the caller's block with
  // half-made results.
  if (result == 8) return pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kPrFidWord);
  copy_results(io, r, convert, db->language);
  // An accepted word returns before the flags are looked at, so it gets no error records. The
  // class can be a warning here when `PRword` found hyphenation unavailable and went on with a
  // plain verification.
  if (result == 4) return io->status.statusClass == kPrWarning ? kPrWarning : kPrDone;
  const bool wrong = result == 2 || result == 11;
  if (r->wordFlags != 0 || r->wordResult != 0 || wrong) return attach_errors(app, db, io, word);
  return io->status.statusClass == kPrWarning ? kPrWarning : kPrDone;
}

// Converts the proposal in place, adds it to the list and converts it back, because the text lies
// in the request's own storage and must be in the engine's code again for later use. The way back
// is taken before `rc` is tested, so a failed add restores the text too.
int32_t add_proposal(PrAppElem* app, PrStringList* list, unsigned char* text, bool convert,
                     uint8_t language) {
  const int16_t n = text_length(text, 255);
  if (convert) SLchcnv(text, n, text, 0, language);
  const int32_t rc = PRaddList(list, text, 1, 0);
  if (convert) SLchcnv(text, n, text, 1, language);
  if (rc != kPrDone) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
  return kPrDone;
}

// Fills the caller's result list with proposals. Sub-function 0 starts afresh for the given word;
// 1, 2 and 64 ignore `word` and go on from what the request still holds, so they need an earlier
// call with 0. The proposals stay in the request, and those not yet handed out are copied from
// there.
__attribute__((noinline)) int32_t propose(PrAppElem* app, PrDbElem* db, _PR_WORD_IO* io,
                                          unsigned char* word, uint16_t sub) {
  IcRequest* r = db->request;
  IcContext* c = r->context;
  const bool convert = app->conversionOn != 0;
  int16_t mode;
  switch (sub) {
    case 0: mode = 100; break;
    case 1: mode = 102; break;
    case 2: mode = 103; break;
    case 64: mode = 101; break;
    default: return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidWord);
  }
  // Only a fresh start resets the correction modes and clears the list; the other sub-functions
  // would lose their place or the proposals already given.
  if (sub == 0) {
    r->corrModeB = 0;
    r->corrModeA = 0;
    if (io->resultList != nullptr) string_list_clear(io->resultList);
    // The proposals for the word just verified need not verify it again.
    const bool known = c != nullptr && c->verifiedWord[0] != 0 &&
                       SLstrcmp(word, c->verifiedWord) == 0;
    if (!known) {
      const int32_t result = PRLum(app, db, db->language, static_cast<int16_t>(db->options),
                                   static_cast<int16_t>(db->dialects), word, nullptr, r, 3, 0);
      if (result == 8) return pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kPrFidWord);
      // The word was accepted, so there is nothing to correct: the caller gets a warning and the
      // proposal step is not run.
      if (result == 4) return pr_fail(app, kPrErrNothingFound, kPrWarning, kPrFidWord);
      copy_results(io, r, convert, db->language);
    }
  }
  static const unsigned char kEmpty[1] = {0};
  // The word is passed empty because the request still holds the word last verified, either by the
  // step above or by an earlier call.
  const int32_t answer = PRLum(app, db, db->language, static_cast<int16_t>(db->options),
                               static_cast<int16_t>(db->dialects), const_cast<unsigned char*>(kEmpty),
                               nullptr, r, mode, 0);
  if (answer == 8) return pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kPrFidWord);
  // Only 20, 21 and 22 come with proposals to copy; another answer goes to the caller as it is,
  // without touching the list.
  if (answer != 20 && answer != 21 && answer != 22) return answer;
  if (io->resultList == nullptr && PRmkList(app, &io->resultList, 20) != kPrDone)
    return kPrResourceFailure;
  PrStringList* list = io->resultList;
  SfState* s = r->context->sfState;
  // Modes 102 and 103 copy the request's words from the first one. The other two skip what the
  // list already has: with 5 entries and 8 words in the request, mode 101 adds those at 5, 6 and
  // 7. After sub-function 0 the list is empty, so copying starts at 0.
  int k = (mode == 102 || mode == 103) ? 0 : list->entries;
  // Ends at the list's capacity as well as at the last word, so a full list is not an error here.
  for (; k < s->listWords && PRhasFreeSlots(list, 1, 0); ++k) {
    unsigned char* text = suggestion_at(r, k);
    if (text == nullptr) continue;
    const int32_t rc = add_proposal(app, list, text, convert, db->language);
    if (rc != kPrDone) return rc;
  }
  // With answer 21, finding nothing is reported as a warning, but only if both the caller's list
  // and the request are empty; proposals from an earlier call still count as success.
  if (answer == 21) {
    if (list->entries > 0 || s->listWords > 0) return kPrDone;
    return pr_fail(app, kPrErrNothingFound, kPrWarning, kPrFidWord);
  }
  if (answer == 22) {
    io->listFull = 1;
    return kPrDone;
  }
  // Reached only with answer 20. It is handed on as 240 and not as `kPrDone`, so a caller can tell
  // it from answers 21 and 22.
  return 240;
}

// Lists words for `kListWild` and `kListAnagram`, whose numbers serve as the mode. `PRword` has
// already emptied an existing result list, so the words found stand alone in it. Finding none is
// not an error: the call ends with `kPrDone` and an empty list.
__attribute__((noinline)) int32_t word_list(PrAppElem* app, PrDbElem* db, _PR_WORD_IO* io,
                                            unsigned char* word, uint16_t function) {
  IcRequest* r = db->request;
  const bool convert = app->conversionOn != 0;
  // Overrides what `PRword` took from the caller's block: the word goes in whole, with no
  // punctuation split off.
  r->splitPunct = 0;
  r->anagramParam = static_cast<uint16_t>(io->listParameter);
  r->prevWord[0] = 0;
  const int32_t result = PRLum(app, db, db->language, static_cast<int16_t>(db->options),
                               static_cast<int16_t>(db->dialects), word, nullptr, r,
                               static_cast<int16_t>(function), 0);
  if (result == 8) return pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kPrFidWord);
  if (io->resultList == nullptr && PRmkList(app, &io->resultList, 20) != kPrDone)
    return kPrResourceFailure;
  SfState* s = r->context->sfState;
  // At most 20 words are taken, the capacity of the list made above.
  for (int k = 0; k < s->listWords && k < 20; ++k) {
    unsigned char* text = suggestion_at(r, k);
    if (text == nullptr) continue;
    const int32_t rc = add_proposal(app, io->resultList, text, convert, db->language);
    if (rc != kPrDone) return rc;
  }
  return kPrDone;
}

// Answers null both for a slot out of range and for a slot with no dictionary, so the three
// callers need one test and report one error for both.
PrPersonalDict* personal_of(PrAppElem* app, const _PR_WORD_IO* io) {
  if (io->dictionarySlot >= kPrPersonalSlots) return nullptr;
  return app->personal[io->dictionarySlot];
}

__attribute__((noinline)) int32_t edit_personal(PrAppElem* app, PrDbElem* db, _PR_WORD_IO* io,
                                                uint16_t function) {
  PrPersonalDict* dict = personal_of(app, io);
  if (dict == nullptr || dict->request == nullptr)
    return pr_fail(app, kPrErrNoPersonalDictionary, kPrBadCall, kPrFidWord);
  IcPdRequest* pd = dict->request;
  const bool convert = app->conversionOn != 0;
  const uint8_t language = io->dictionaryLanguage;
  // The request keeps a pointer to this buffer after the function returns, so it cannot be on the
  // stack. Being per thread, it is not overwritten by an edit in another thread.
  static thread_local unsigned char replacement[kPdReplacementLength + 1];
  // Clears what the previous edit left, so that a deletion or an addition without a replacement
  // does not carry an old one along.
  pd->replacement = nullptr;
  pd->replacementLength = 0;
  // A replacement goes in only when a negative entry is added and the caller gave a spelling for
  // it; otherwise the entry is made without one.
  if (function == kAddPersonal && io->negative != 0 && io->changedSpelling[0] != 0) {
    const int16_t n = text_length(io->changedSpelling, sizeof io->changedSpelling - 1);
    if (convert)
      SLchcnv(io->changedSpelling, n, replacement, 1, language);
    else {
      std::memcpy(replacement, io->changedSpelling, static_cast<size_t>(n));
      replacement[n] = 0;
    }
    pd->replacement = replacement;
    pd->replacementLength = static_cast<uint16_t>(n);
  }
  const unsigned char* word = io->word != nullptr ? io->word : reinterpret_cast<const unsigned char*>("");
  const int16_t n = text_length(word, kPdMarkedWordLength);
  if (convert)
    SLchcnv(word, n, pd->word, 1, language);
  else {
    std::memcpy(pd->word, word, static_cast<size_t>(n));
    pd->word[n] = 0;
  }
  // Only an addition sets the mark; a deletion leaves the request's value as it was.
  if (function == kAddPersonal) pd->negative = io->negative;
  pd->did = dict->dictionaryId;
  pd->command = function == kAddPersonal ? kIcPdAdd : kIcPdDelete;
  if (ICpd(db->request, pd) == 8) {
    // A word that is already there gets its own error number, so the caller can tell it from an
    // edit that failed for another reason.
    if (pd->status.statusCode == kPdDuplicate)
      return pr_fail(app, kPrErrAlreadyPresent, kPrBadCall, kPrErrPersonalAdd);
    return pr_fail(app, function == kAddPersonal ? kPrErrPersonalAdd : kPrErrPersonalDelete,
                   kPrBadCall, kPrFidWord);
  }
  return kPrDone;
}

// Hands out a personal dictionary in batches. The first call opens the listing, prepares the room
// and fetches a batch; while `listingMode` is set, later calls skip to the fetch and no longer
// look at `sub` or the batch size. `end_listing` must close it before another listing of this
// dictionary can start.
__attribute__((noinline)) int32_t list_personal(PrAppElem* app, PrDbElem* db, _PR_WORD_IO* io,
                                                uint16_t sub) {
  PrPersonalDict* dict = personal_of(app, io);
  if (dict == nullptr || dict->request == nullptr)
    return pr_fail(app, kPrErrNoPersonalDictionary, kPrBadCall, kPrFidWord);
  IcPdRequest* pd = dict->request;
  pd->did = dict->dictionaryId;
  const bool convert = app->conversionOn != 0;
  const uint16_t batch = io->batchSize;
  if (dict->listingMode == 0) {
    uint8_t command;
    if (sub == 3)
      command = 4;
    else if (sub == 4)
      command = 5;
    else
      return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidWord);
    // Allows 1 to 20 entries, which also fits the 8-bit `capacity` of the request.
    if ((batch & 0xFF) == 0 || batch > 20) return pr_fail(app, kPrErrBatchSize, kPrBadCall, kPrFidWord);
    pd->command = command;
    pd->capacity = static_cast<uint8_t>(batch);
    if (ICpd(db->request, pd) == 8) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
    // Set as soon as the listing is open and before the allocations below, so that `kEndListing`
    // can still close it if one of them fails.
    dict->listingMode = sub;
    auto* block = static_cast<PrListingBlock*>(io->listingBlock);
    if (block == nullptr) {
      block = static_cast<PrListingBlock*>(std::calloc(1, sizeof(PrListingBlock)));
      if (block == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
      // Attached to the caller's block before its lists are made, so that `kRelease` can free it
      // when one of them cannot be made.
      io->listingBlock = block;
      if (PRmkList(app, &block->words, static_cast<int16_t>(batch)) != kPrDone ||
          PRmkList(app, &block->replacements, static_cast<int16_t>(batch)) != kPrDone)
        return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
    }
    if (block->capacity == 0 || block->capacity < batch) {
      std::free(block->masks);
      std::free(block->flags);
      block->masks = static_cast<HyphenMask*>(std::calloc(batch, sizeof(HyphenMask)));
      block->flags = static_cast<uint8_t*>(std::calloc(batch, 1));
      // Both arrays or neither: if one allocation fails the capacity becomes 0, and the next
      // opening call replaces them both.
      block->capacity = block->masks != nullptr && block->flags != nullptr ? batch : 0;
      if (block->capacity == 0) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
    }
    std::free(pd->results);
    // One allocation holds the pointers and the records behind them: for a batch of 20,
    // `results[0]` to `results[19]` are pointers and the first record starts where `results[20]`
    // would be. A single `free` of `results` releases both.
    pd->results = static_cast<IcPdResult**>(std::calloc(batch, sizeof(IcPdResult*) + sizeof(IcPdResult)));
    if (pd->results == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
    auto* records = reinterpret_cast<IcPdResult*>(pd->results + batch);
    for (uint16_t i = 0; i < batch; ++i) pd->results[i] = records + i;
  }
  auto* block = static_cast<PrListingBlock*>(io->listingBlock);
  // A continued listing needs the room made by the first call; it is gone if the caller released
  // the word block or passes a different one in between.
  if (block == nullptr || pd->results == nullptr)
    return pr_fail(app, kPrErrListing, kPrBadCall, kPrFidWord);
  // Emptied before the fetch, so a batch without entries leaves empty lists and not those of the
  // batch before.
  string_list_clear(block->words);
  string_list_clear(block->replacements);
  pd->command = kIcPdNextBatch;
  if (ICpd(db->request, pd) == 8) return pr_fail(app, kPrErrListing, kPrBadCall, kPrFidWord);
  const uint16_t count = pd->resultCount < pd->capacity ? pd->resultCount : pd->capacity;
  for (uint16_t i = 0; i < count && i < block->capacity; ++i) {
    IcPdResult* e = pd->results[i];
    if (convert) {
      SLchcnv(e->word, text_length(e->word, 65), e->word, 0, io->dictionaryLanguage);
      SLchcnv(e->replacement, text_length(e->replacement, kPdReplacementLength), e->replacement, 0,
              io->dictionaryLanguage);
    }
    if (PRaddList(block->words, e->word, 1, i) != kPrDone ||
        PRaddList(block->replacements, e->replacement, 1, i) != kPrDone)
      return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
    block->masks[i] = e->hyphenMask;
    block->flags[i] = static_cast<uint8_t>(e->negative);
  }
  return kPrDone;
}

// Closes the listing that `list_personal` opened: mode 3 is closed with command 7, mode 4 with
// command 8. If closing fails, the mode and the results stay, so the call can be made again. The
// caller's listing block is left to `kRelease`.
__attribute__((noinline)) int32_t end_listing(PrAppElem* app, PrDbElem* db, _PR_WORD_IO* io) {
  PrPersonalDict* dict = personal_of(app, io);
  if (dict == nullptr || dict->request == nullptr)
    return pr_fail(app, kPrErrNoPersonalDictionary, kPrBadCall, kPrFidWord);
  IcPdRequest* pd = dict->request;
  if (dict->listingMode == 3)
    pd->command = 7;
  else if (dict->listingMode == 4)
    pd->command = 8;
  else
    return pr_fail(app, kPrErrUnknownFunction, kPrBadCall, kPrFidWord);
  if (ICpd(db->request, pd) == 8) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidWord);
  std::free(pd->results);
  pd->results = nullptr;
  // Lets the next `list_personal` call open a new listing.
  dict->listingMode = 0;
  return kPrDone;
}

}  // namespace

// Clears what the last call left, finds the application and its database, prepares the request,
// and then either answers from the kept answers or hands the word to the function asked for. The
// lists and the listing block hang on `io` between calls, so the caller must end with `kRelease`.
int32_t PRword(_PR_WORD_IO* io, uint16_t function, uint16_t sub) {
  if (io == nullptr) return kPrBadCall;
  status_clear(&io->status);
  if (function == kVerify || function == kVerifyHyphenate || function == kHyphenate ||
      function == kRelease)
    free_errors(io);
  // Comes before the application is looked up, so a word block can be released even when its
  // application is no longer there.
  if (function == kRelease) {
    PRfreeList(io->resultList);
    io->resultList = nullptr;
    free_listing(io);
    return kPrDone;
  }
  // Emptied but not freed, so the list is used again. `kPropose` is left out because its
  // continuing sub-functions add to the list; its sub-function 0 clears it itself.
  if (function != kPropose && io->resultList != nullptr) string_list_clear(io->resultList);
  PrAppElem* app = PRGetAppElem(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, kPrFidWord);
  // Must come before the first `pr_fail`, which is given just the application and reports through
  // this pointer.
  app->status = &io->status;
  app->errorCount = 0;
  // The database element of the application just found (what PRGetDbElem
  // would look up again under the table's lock).
  PrDbElem* db = io->dbId < app->dbSlotCount ? app->dbSlots[io->dbId] : nullptr;
  if (db == nullptr) return pr_fail(app, kPrErrNoDatabase, kPrBadCall, kPrFidWord);
  IcRequest* r = db->request;
  if (r == nullptr || r->context == nullptr)
    return pr_fail(app, kPrErrNoWordRequest, kPrBadCall, kPrFidWord);

  r->hyphenate = function == kVerifyHyphenate || function == kHyphenate ? 1 : 0;
  if (function == kVerifyHyphenate) function = kVerify;
  // Pure hyphenation cannot go on without patterns, but verification with hyphenation can: it
  // notes a warning and continues as a plain verification.
  if (r->hyphenate != 0 && !hyphenation_open(db, r)) {
    if (function == kHyphenate)
      return pr_fail(app, kPrErrHyphenationUnavailable, kPrBadCall, kPrFidWord);
    pr_fail(app, kPrErrHyphenationUnavailable, kPrWarning, kPrFidWord);
    r->hyphenate = 0;
  }
  r->splitPunct = static_cast<uint8_t>(io->splitPunctuation != 0 ? 1 : 0);
  // Without splitting, the caller says which punctuation stood around the word, in the bytes that
  // `copy_results` filled for an earlier call. They are read now because this call's results will
  // overwrite the block.
  if (r->splitPunct == 0 && io->workBlock != nullptr) {
    r->finalPeriod = io->workBlock[252];
    r->trailHyphen = io->workBlock[253];
    r->leadHyphen = io->workBlock[254];
    r->trailApos = io->workBlock[255];
    r->leadApos = io->workBlock[256];
  }
  // Each call stands on its own: no earlier word counts as the previous
  // word of this one.
  r->prevWord[0] = 0;

  // The word: at most 64 bytes, copied as it is measured and followed by
  // zeros (the kept answers read the token as whole slots); then in the
  // engine's code.
  unsigned char buffer[kWordCut + 16] = {};
  static_assert(sizeof buffer > kWordCut && sizeof buffer >= kAnswerTokenRoom);
  const unsigned char* given = io->word != nullptr ? io->word : reinterpret_cast<const unsigned char*>("");
  int16_t length = 0;
  for (unsigned char c; length < kWordCut && (c = given[length]) != 0; ++length) buffer[length] = c;
  // A token found correct before is answered as it was then.
  const bool recallable = function == kVerify && sub == 0 && r->hyphenate == 0 && r->splitPunct != 0;
  const AnswerSetting setting{app->conversionOn};
  uint16_t errorsMade = 0;
  if (recallable && answer_recall(db->answers, buffer, length, setting, io, &errorsMade)) {
    // The word layer did not see this token: proposals must verify it anew.
    r->context->verifiedWord[0] = 0;
    app->errorCount = errorsMade;
    return io->errorList != nullptr ? kPrErrorsAttached : kPrDone;
  }
  if (app->conversionOn != 0) {
    // Done after the recall, since kept answers are found by the caller's own bytes. It reads from
    // `given` again and replaces the unconverted copy in the buffer.
    SLchcnv(given, length, buffer, 1, db->language);
    buffer[length] = 0;
  }
  unsigned char* word = buffer;

  switch (function) {
    case kVerify:
    case kHyphenate: {
      if (sub != 0) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidWord);
      const int32_t rc = verify_or_hyphenate(app, db, io, word, static_cast<int16_t>(function));
      // A token found part by part has its records made by the rule
      // switches and check level of the moment: such answers are not kept.
      const bool keptErrors = rc == kPrErrorsAttached && io->errorList != nullptr &&
                              (r->wordResult & kWrPartByPart) == 0;
      // Keeps only answers that a later call could repeat in full. With conversion on but no
      // table, `put_text` leaves `changedSpelling` as the caller had it, so that answer would hold
      // leftovers of this block. The token is kept as `given`, because the buffer may by now be in
      // the engine's code.
      if (recallable && ((rc == kPrDone && io->errorList == nullptr) || keptErrors) &&
          io->status.statusClass == 0 && io->status.errorNumber == 0 &&
          (app->conversionOn == 0 || SLLngToC(0, db->language) != nullptr))
        answer_keep(&db->answers, given, length, setting, io, app->errorCount);
      return rc;
    }
    case kPropose:
      return propose(app, db, io, word, sub);
    case kListWild:
    case kListAnagram:
      if (sub != 0) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kPrFidWord);
      return word_list(app, db, io, word, function);
    case kAddPersonal:
    case kDeletePersonal:
      return edit_personal(app, db, io, function);
    case kListPersonal:
      return list_personal(app, db, io, sub);
    case kEndListing:
      return end_listing(app, db, io);
    // `kRelease` and `kVerifyHyphenate` do not get this far: the first has returned and the second
    // has become `kVerify`.
    default:
      return pr_fail(app, kPrErrUnknownFunction, kPrBadCall, kPrFidWord);
  }
}
