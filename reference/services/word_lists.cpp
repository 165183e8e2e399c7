/*
 * Answers requests for lists of index words: anagrams, wildcard matches, the words of a block or
 * around a word, and a test whether a word is there. REidxlst takes the engine lock, clears the
 * error record and picks the list function, which wakes the handle through Awake, lets the engine
 * fill a ListRun and has put_results pack the words into the caller's buffer. Wildcard listings
 * outlive a call: they wait in a map keyed by the block's address, so that the next call on the
 * same block can go on from where the last one ended.
 */
#include "reference/services/word_lists.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/spell/word_index.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/support/wildcard.h"
#include "reference/core/engine_lock.h"
#include "reference/core/registries.h"
#include "reference/services/inflected_forms.h"
#include "reference/services/word_list_parts.h"

namespace lingu::reference {

namespace {

// Module numbers for the error record: REidxlst reports under kModList, the list functions each
// under their own, so the record shows where a failure was met.
constexpr uint16_t kModList = 470;
constexpr uint16_t kModWild = 880;
constexpr uint16_t kModAnagram = 120;
constexpr uint16_t kModBlock = 468;
constexpr uint16_t kModAround = 220;
constexpr uint16_t kModVerify = 474;

// Adds 32 to A-Z and to the accented capitals 0xC0 to 0xDE, so 0xC9 becomes 0xE9. In Latin-1 terms
// 0xD7 is the multiplication sign, which has no small form and must stay as it is.
unsigned char lowered(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

// A paged wildcard listing between its calls.
struct WildListing {
  std::string pattern;     // prepared
  // Handle and stamp are compared on each later call, since the map knows a listing only by its
  // block's address and that address can be used again.
  int16_t handle = 0;      // where it runs
  uint32_t stamp = 0;
  ListRun run;
};

// The map owns the listings, and erasing an entry frees its run. It has no lock of its own and
// relies on the engine lock that REidxlst holds.
std::map<const RE_idxlst_blk*, std::unique_ptr<WildListing>>& listings() {
  static std::map<const RE_idxlst_blk*, std::unique_ptr<WildListing>> all;
  return all;
}

// Gives back kReError so that a caller can record a failure and answer it in one expression.
int32_t fail(RE_err_rec* err, int16_t code, uint16_t module) {
  REErrAPI(err, kReError, code, module);
  return kReError;
}

void report_progress(RE_vdb* vdb) {
  if (vdb != nullptr && vdb->progress != nullptr) vdb->progress(0x7FFFFFFF, 0x7FFFFFFF);
}

}  // namespace

// ---- the run of one request over the index ----

ListRun::ListRun(RfContext* c, uint16_t request, uint16_t capacity, uint32_t textSize)
    : context(c) {
  // The vectors must have their final sizes before reset, which stores raw pointers into them in
  // the state. Resizing one later would leave those pointers dangling.
  texts.assign(textSize, 0);
  offsets.assign(capacity, 0);
  records.resize(kRecords);
  recordTexts.resize(kRecords * kRfWord);
  // Each record gets its own slice of kRfWord bytes in recordTexts: record 2 starts at 2 *
  // kRfWord.
  for (size_t i = 0; i < kRecords; ++i) records[i].text = &recordTexts[i * kRfWord];
  caseCodes.resize(kRecords);
  maps.resize(kRecords * 2);
  blockBuffer.resize(c->blockSize);
  reset(request);
}

// Clears the whole state, including the capitalization that prepared_word put there, and ties it
// to the run's buffers again. The buffers keep their old contents; listWords going back to zero is
// what empties the list.
void ListRun::reset(uint16_t request) {
  s = RfState{};
  s.requestCode = request;
  s.decoderKind = context->decoderKind;
  s.records = records.data();
  s.recordTextSize = kRfWord;
  s.slotCaseCodes = caseCodes.data();
  // maps holds two 32-bit words for each record, seen here as an array of pairs.
  s.slotCapitalMaps = reinterpret_cast<uint32_t(*)[2]>(maps.data());
  s.blockBuffer = blockBuffer.data();
  s.heldBlock = -1;
  s.batchTop = -1;
  s.listText = texts.data();
  // The state's size field is narrower than the vector's size, so the value is clipped rather than
  // wrapped: 70000 bytes of text are offered as 65535.
  s.listSize = static_cast<uint16_t>(std::min<size_t>(texts.size(), 0xFFFF));
  s.listOffsets = offsets.data();
  s.listMax = static_cast<int16_t>(std::min<size_t>(offsets.size(), 0x7FFF));
  context->recordCapacity = static_cast<uint16_t>(kRecords);
}

std::vector<std::string> ListRun::words() const {
  std::vector<std::string> out;
  for (int16_t i = 0; i < s.listWords && i < static_cast<int16_t>(offsets.size()); ++i) {
    // An offset outside the text storage ends the list, and strnlen keeps a word without a NUL
    // from being read past the end.
    if (offsets[i] >= texts.size()) break;
    const char* w = reinterpret_cast<const char*>(texts.data() + offsets[i]);
    out.emplace_back(w, strnlen(w, texts.size() - offsets[i]));
  }
  return out;
}

// The block's word lowered, with its capitalization in the state; empty
// when it is too long.
std::string prepared_word(const RE_idxlst_blk* block, const RE_rdb* rdb, RfState* s) {
  size_t n = strnlen(reinterpret_cast<const char*>(block->word), block->wordSize);
  std::string word(reinterpret_cast<const char*>(block->word), n);
  // SLcap takes the position of the last letter, n - 1, which an empty word does not have. It must
  // also run before the lowering below, which wipes out the capitals it looks for.
  if (!word.empty())
    s->wordCaseClass = static_cast<uint8_t>(
        SLcap(reinterpret_cast<const unsigned char*>(word.data()), 0, static_cast<int16_t>(n - 1),
              s->wordCapitalMap, SLLngToA(static_cast<int16_t>(rdb->language))));
  for (char& c : word) c = static_cast<char>(lowered(static_cast<unsigned char>(c)));
  // Modes 2 and 3 are passed on; any other value counts as 0.
  s->capitalMode = block->capitalMode == 2 || block->capitalMode == 3 ? block->capitalMode : 0;
  return word;
}

// Copies words into the block's result buffer; the number copied.
uint16_t put_results(RE_idxlst_blk* block, const std::vector<std::string>& words, uint16_t from) {
  // Finds the write position by stepping over the words already there: with from at 2 and "cat",
  // "cot" in the buffer, writing starts at byte 8.
  uint32_t at = 0;
  for (uint16_t i = 0; i < from && i < block->count; ++i) {
    at += static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(block->results + at),
                                        block->resultSize - at)) + 1;
  }
  uint16_t n = from;
  for (const std::string& w : words) {
    // The first word that does not fit ends the copying, even if a shorter one follows, so the
    // caller gets an unbroken beginning of the list.
    if (n >= block->capacity || at + w.size() + 1 > block->resultSize) break;
    memcpy(block->results + at, w.c_str(), w.size() + 1);
    at += static_cast<uint32_t>(w.size()) + 1;
    ++n;
  }
  // The count includes the from words stepped over: 2 kept and 3 copied give 5.
  return n;
}

// ---- the lists ----

namespace {

// Wakes a handle for one list call. There is no destructor to undo it: once ok is true, each way
// out must call sleep or finish. With ok false the failure is recorded and the handle needs no
// sleep, so callers just return.
struct Awake {
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  int16_t handle = 0;
  RE_err_rec* err = nullptr;
  bool ok = false;
  Awake(RE_idxlst_blk* block, int16_t mode, uint16_t module) : handle(block->handleId), err(block->err) {
    if (REWakeDatabase(handle, mode, &rdb, &vdb, block->err) != 0) {
      REErrAPI(block->err, kReError, kErrWake, module);
      return;
    }
    // A block whose stamp differs from the database's is turned away. The sleep comes first so
    // that the stamp failure is recorded after anything the sleep reports.
    if (block->stamp != rdb->stamp) {
      RESleepDatabase(handle, kHandleIdle, block->err);
      REErrAPI(block->err, kReError, kErrStamp, module);
      return;
    }
    rdb->context.indexFile = vdb->file;
    ok = true;
  }
  // Sleeps without the failure of the call already recorded making the
  // sleep look failed.
  void sleep(int16_t state) {
    // The sleep reports into a local record; its failure reaches the caller's record only when no
    // error stands there yet.
    RE_err_rec local{};
    if (RESleepDatabase(handle, state, &local) != 0 && err->status != kReError)
      REErrAPI(err, kReError, kErrRegistry, 470);
  }
  // Ends a listing call: the caller's progress hears that the run is over,
  // the handle goes back to sleep, and the call answers `answer`.
  int32_t finish(int32_t answer) {
    report_progress(vdb);
    sleep(kHandleIdle);
    return answer;
  }
};

int32_t wildcards(RE_idxlst_blk* block, uint16_t command) {
  RE_err_rec* err = block->err;
  block->count = 0;
  auto& all = listings();
  auto found = all.find(block);
  Awake a(block, kModeWildcard, kModWild);
  if (!a.ok) return kReError;
  // A listing of another handle or database (a block made again at the same
  // place) is over.
  if (found != all.end() &&
      (found->second->handle != block->handleId || found->second->stamp != a.rdb->stamp)) {
    all.erase(found);
    found = all.end();
  }
  // The run is kept between calls, but the database record is looked up anew on each wake, so the
  // run is pointed at the current context.
  if (found != all.end()) found->second->run.context = &a.rdb->context;
  // Open starts afresh even when a listing for this block exists; the other commands go on with
  // it.
  const bool listing = found != all.end() && command != kCmdOpen;
  // Closing drops the listing and sets the handle idle, and it succeeds when there is nothing to
  // drop.
  if (command == kCmdClose) {
    if (found != all.end()) all.erase(found);
    report_progress(a.vdb);
    a.sleep(kHandleIdle);
    return kReOk;
  }
  if (!listing) {
    if (found != all.end()) all.erase(found);
    if (command != kCmdOpen) {
      a.sleep(kHandleIdle);
      return fail(err, -350, kModWild);
    }
    // The listing is built outside the map and enters it only after the pattern has passed its
    // checks, so a refused pattern leaves no entry behind.
    auto l = std::make_unique<WildListing>();
    // The state holds pointers into the run's vectors. This assignment moves the vectors, which
    // keeps their storage in place and the pointers valid; a copy would leave them aimed at the
    // temporary.
    l->run = ListRun(&a.rdb->context, 5, block->capacity, block->resultSize + 1);
    std::string word = prepared_word(block, a.rdb, &l->run.s);
    if (word.size() > a.rdb->context.longestWord || word.size() >= kRfWord) {
      a.sleep(kHandleIdle);
      return fail(err, -302, kModWild);
    }
    // A word without ? or * is not a wildcard request and is refused with -300.
    if (word.find_first_of("?*") == std::string::npos) {
      a.sleep(kHandleIdle);
      return fail(err, -300, kModWild);
    }
    std::vector<unsigned char> pattern(word.begin(), word.end());
    pattern.push_back(0);
    SLWildPro(pattern.data(), &l->run.s.wildMinLength, &l->run.s.wildMaxLength,
              static_cast<int16_t>(a.rdb->context.longestWord), 1);
    l->pattern = reinterpret_cast<const char*>(pattern.data());
    // The caller's word is replaced by the prepared pattern, cut to wordSize.
    memcpy(block->word, l->pattern.c_str(), std::min<size_t>(l->pattern.size() + 1, block->wordSize));
    l->run.s.batchTop = 0;
    l->handle = block->handleId;
    l->stamp = a.rdb->stamp;
    found = all.emplace(block, std::move(l)).first;
  }
  WildListing& l = *found->second;
  RfState& s = l.run.s;
  // Only the word list is emptied for the new page. A full reset would also lose the place in the
  // index from which RFwild goes on.
  s.listWords = 0;
  s.listUsed = 0;
  s.progress = a.vdb->progress;
  s.wildContinuation = static_cast<int16_t>(command);
  const auto* pattern = reinterpret_cast<const unsigned char*>(l.pattern.c_str());
  int32_t answer = RFwild(pattern, static_cast<int16_t>(l.pattern.size()), &a.rdb->context, &s);
  // A read failure ends the listing for good: a later continue finds no entry and gets -350.
  if (answer == 8 || s.readFailed) {
    all.erase(found);
    a.sleep(kHandleIdle);
    return fail(err, -204, kModWild);
  }
  if (s.cancelled) {
    REErrAPI(err, kReWarning, kWarnStopped, kModWild);
    all.erase(found);
    a.sleep(kHandleIdle);
    return kReWarning;
  }
  block->count = put_results(block, l.run.words(), 0);
  if (block->count == 0) REErrAPI(err, kReWarning, -350, kModWild);
  // The handle stays reserved, not idle, because the listing may be continued. This holds for an
  // empty page too; closing the listing makes it idle.
  a.sleep(kHandleReserved);
  return err->status;
}

int32_t anagrams(RE_idxlst_blk* block) {
  RE_err_rec* err = block->err;
  const size_t n = strnlen(reinterpret_cast<const char*>(block->word), block->wordSize);
  // Tested before the wake, so no handle has to be put back to sleep. For "listen" the lengths 0
  // and 2 to 6 are accepted; 1, 7 and negative ones get -404.
  if (block->anagramLength == 1 || block->anagramLength < 0 ||
      static_cast<size_t>(block->anagramLength) > n)
    return fail(err, -404, kModAnagram);
  Awake a(block, kModeAnagrams, kModAnagram);
  if (!a.ok) return kReError;
  auto done = [&](int32_t answer) {
    a.sleep(kHandleIdle);
    return answer;
  };
  if (n == 0) return done(fail(err, -303, kModAnagram));
  if (n > a.rdb->context.longestWord || n >= kRfWord) return done(fail(err, -302, kModAnagram));
  block->count = 0;
  ListRun run(&a.rdb->context, 6, block->capacity, block->resultSize + 1);
  std::string word = prepared_word(block, a.rdb, &run.s);
  if (word.find_first_of("?*") != std::string::npos) return done(fail(err, -301, kModAnagram));
  memcpy(block->word, word.c_str(), word.size() + 1);
  // A length of 0 asks for anagrams that use the whole word: "listen" then gives a minimum of 6.
  run.s.anagramMinLength = static_cast<int16_t>(block->anagramLength != 0 ? block->anagramLength : n);
  run.s.progress = a.vdb->progress;
  int32_t answer = RFanagrm(reinterpret_cast<const unsigned char*>(word.c_str()),
                            static_cast<int16_t>(n), &run.s, &a.rdb->context);
  report_progress(a.vdb);
  if (answer == 8 || run.s.readFailed) return done(fail(err, -204, kModAnagram));
  if (run.s.cancelled) REErrAPI(err, kReWarning, kWarnStopped, kModAnagram);
  std::vector<std::string> words = run.words();
  // Shorter words come first and equal lengths keep the order of the search: "tea", "ate", "at"
  // becomes "at", "tea", "ate".
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& x, const std::string& y) { return x.size() < y.size(); });
  block->count = put_results(block, words, 0);
  if (block->count == 0) {
    REErrAPI(err, kReWarning, -350, kModAnagram);
    return done(kReWarning);
  }
  return done(err->status);
}

// The words of block `b` from position `from` on (into following blocks up
// to `span` more), at most `most`.
int32_t list_from(ListRun& run, int16_t b, int16_t span, int16_t from, int16_t most,
                  std::vector<std::string>* out, uint16_t request) {
  // Starts from a cleared state, so that around can use one run for block after block.
  run.reset(request);
  run.s.listFrom = from;
  run.s.listUntil = most;
  const unsigned char a[] = "a";
  int32_t answer = RFdecode(a, 1, b, span, run.context, &run.s);
  if (answer == 8 || run.s.readFailed) return kReError;
  *out = run.words();
  if (static_cast<int16_t>(out->size()) > most) out->resize(static_cast<size_t>(most));
  return kReOk;
}

int32_t block_list(RE_idxlst_blk* block) {
  RE_err_rec* err = block->err;
  Awake a(block, kModeWildcard, kModBlock);
  if (!a.ok) return kReError;
  auto done = [&](int32_t answer) { return a.finish(answer); };
  RfContext* c = &a.rdb->context;
  // Blocks count from 0: with 40 blocks, 39 is the last one accepted.
  if (block->blockNumber < 0 || block->blockNumber >= c->blockCount)
    return done(fail(err, -420, kModBlock));
  block->count = 0;
  ListRun run(c, 17, block->capacity, block->resultSize + 1);
  run.s.capitalMode = 0;
  run.s.progress = a.vdb->progress;
  std::vector<std::string> words;
  // The span covers all blocks after the first: block 10 of 40 leaves 29 more to run into.
  if (list_from(run, block->blockNumber, static_cast<int16_t>(c->blockCount - 1 - block->blockNumber),
                0, static_cast<int16_t>(block->capacity), &words, 17) != kReOk)
    return done(fail(err, -204, kModBlock));
  if (words.empty()) {
    if (run.s.cancelled) {
      REErrAPI(err, kReWarning, kWarnStopped, kModBlock);
      return done(kReWarning);
    }
    return done(fail(err, -350, kModBlock));
  }
  if (run.s.cancelled) REErrAPI(err, kReWarning, kWarnStopped, kModBlock);
  block->count = put_results(block, words, 0);
  // Fewer words than asked for, because the index or the result buffer came to its end, is a
  // warning and the words still count.
  if (block->count < block->capacity) REErrAPI(err, kReWarning, -352, kModBlock);
  return done(err->status);
}

// The block of the first index word at or after `word`, and that word;
// false when there is none.
bool locate(ListRun& run, const std::string& word, int16_t* blockOut, std::string* located,
            bool* failed) {
  RfContext* c = run.context;
  const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
  uint16_t count = 0;
  int16_t b = RFbisrch(w, 0, static_cast<int16_t>(word.size() - 1), &count, c);
  // A negative answer from the block search is taken as the start of the index, unlike in verify,
  // where it means the word is not there.
  if (b < 0) b = 0;
  // A block may hold nothing at or after the word, so the search moves on block by block until one
  // gives a word.
  for (int16_t from = b; from < c->blockCount; ++from) {
    run.reset(13);
    int32_t answer = RFdecode(w, static_cast<int16_t>(word.size()), from, 0, c, &run.s);
    if (answer == 8 || run.s.readFailed) {
      *failed = true;
      return false;
    }
    std::vector<std::string> found = run.words();
    // A word of the index itself is matched rather than listed.
    if (found.empty() && (run.s.slotCount > 0 || run.s.found)) found.push_back(word);
    if (!found.empty()) {
      *blockOut = from;
      *located = found.front();
      return true;
    }
  }
  return false;
}

int32_t around(RE_idxlst_blk* block) {
  RE_err_rec* err = block->err;
  Awake a(block, kModeWildcard, kModAround);
  if (!a.ok) return kReError;
  auto done = [&](int32_t answer) { return a.finish(answer); };
  RfContext* c = &a.rdb->context;
  block->count = 0;
  // Whole blocks are read to find the neighbours, so the run has its own generous storage instead
  // of the block's capacity.
  ListRun run(c, 13, 4096, 0xFFFF);
  std::string word = prepared_word(block, a.rdb, &run.s);
  if (word.empty() || word.size() >= kRfWord) return done(fail(err, -350, kModAround));
  int16_t located = 0;
  std::string locatedWord;
  bool failed = false;
  if (!locate(run, word, &located, &locatedWord, &failed))
    return done(fail(err, failed ? -204 : -350, kModAround));
  // The located word's place among the words of its block.
  std::vector<std::string> blockWords;
  if (list_from(run, located, 0, 0, 0x7FFF, &blockWords, 17) != kReOk)
    return done(fail(err, -204, kModAround));
  int16_t position = 0;
  auto low = [](std::string w) {
    for (char& ch : w) ch = static_cast<char>(lowered(static_cast<unsigned char>(ch)));
    return w;
  };
  // Both sides are lowered, since the listing may carry capitals where the located word has none.
  for (size_t i = 0; i < blockWords.size(); ++i)
    if (low(blockWords[i]) == low(locatedWord)) {
      position = static_cast<int16_t>(i);
      break;
    }
  const int16_t capacity = static_cast<int16_t>(block->capacity);
  // Half of the capacity, rounded down, goes to earlier words and the rest to the located word and
  // those after it: 9 splits into 4 and 5, and 1 leaves just the located word.
  const int16_t before = capacity <= 1 ? 0 : static_cast<int16_t>(capacity / 2);
  const int16_t after = static_cast<int16_t>(capacity - before);
  std::vector<std::string> next;
  // Listing starts again at the head of the located block, so the words before the position are
  // asked for too and then cut off: position 3 with 5 wanted lists 8 and drops 3.
  if (list_from(run, located, static_cast<int16_t>(c->blockCount - 1 - located), 0,
                static_cast<int16_t>(position + after), &next, 17) != kReOk)
    return done(fail(err, -204, kModAround));
  next.erase(next.begin(), next.begin() + std::min<size_t>(next.size(), static_cast<size_t>(position)));
  if (next.empty()) return done(fail(err, -350, kModAround));
  if (static_cast<int16_t>(next.size()) < after) REErrAPI(err, kReWarning, -352, kModAround);
  std::vector<std::string> earlier;  // last first
  int16_t firstBlock = located;
  // Walks back block by block, taking words from the end of each until enough are found. In the
  // located block only the words before the position count.
  for (int16_t b = located; b >= 0 && static_cast<int16_t>(earlier.size()) < before; --b) {
    std::vector<std::string> words;
    if (b == located)
      words.assign(blockWords.begin(), blockWords.begin() + position);
    else if (list_from(run, b, 0, 0, 0x7FFF, &words, 17) != kReOk)
      return done(fail(err, -204, kModAround));
    for (auto it = words.rbegin(); it != words.rend() && static_cast<int16_t>(earlier.size()) < before; ++it) {
      earlier.push_back(*it);
      // Follows the word taken last, so it ends as the block of the earliest word listed, which
      // the caller gets in blockNumber.
      firstBlock = b;
    }
    // Block 0 is used up and words are still wanting: the list begins at the start of the index.
    if (b == 0 && static_cast<int16_t>(earlier.size()) < before) REErrAPI(err, kReWarning, -352, kModAround);
  }
  std::vector<std::string> all(earlier.rbegin(), earlier.rend());
  all.insert(all.end(), next.begin(), next.end());
  block->count = put_results(block, all, 0);
  block->blockNumber = firstBlock;
  return done(err->status);
}

int32_t verify(RE_idxlst_blk* block) {
  RE_err_rec* err = block->err;
  Awake a(block, kModeVerifyList, kModVerify);
  if (!a.ok) return kReError;
  auto done = [&](int32_t answer) { return a.finish(answer); };
  block->exactFlag = block->phraseFlag = 0;
  ListRun run(&a.rdb->context, 18, 1, 256);
  std::string word = prepared_word(block, a.rdb, &run.s);
  if (word.empty() || word.size() >= kRfWord) return done(fail(err, -350, kModVerify));
  const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
  uint16_t count = 0;
  int16_t b = RFbisrch(w, 0, static_cast<int16_t>(word.size() - 1), &count, &a.rdb->context);
  if (b < 0) return done(fail(err, -350, kModVerify));
  run.reset(18);
  run.s.capitalMode = 0;
  // The span must not run past the last block: for block 38 of 40 and a count of 2, the 3 wanted
  // are cut to 1.
  int16_t span = static_cast<int16_t>(std::min<int>(count + 1, a.rdb->context.blockCount - 1 - b));
  int32_t answer = RFdecode(w, static_cast<int16_t>(word.size()), b, span, &a.rdb->context, &run.s);
  if (answer == 8 || run.s.readFailed) return done(fail(err, -204, kModVerify));
  block->exactFlag = run.s.wordFound;
  block->phraseFlag = run.s.wordBegins;
  // Neither the word itself nor a word beginning was found, which is answered as an error, not as
  // a warning.
  if (!block->exactFlag && !block->phraseFlag) return done(fail(err, -350, kModVerify));
  return done(kReOk);
}

}  // namespace

}  // namespace lingu::reference

using namespace lingu::reference;

int32_t REidxlst(RE_idxlst_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  // Without an error record nothing can be reported, so the answer 8 is all the caller gets.
  if (block == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  auto refused = [&]() {
    REErrAPI(err, kReError, kErrCommand, kModList);
    return kReError;
  };
  // Adds the dispatcher's own code to a failed list and answers with the record's status, so a
  // warning reaches the caller. Function 210 does without this and returns its own answer.
  auto listed = [&](int32_t answer, int16_t code) {
    if (answer == kReError) REErrAPI(err, kReError, code, kModList);
    return err->status;
  };
  switch (function) {
    case 120:
      if (command != kCmdOpen) return refused();
      return anagrams(block);
    case 130: case 140: case 240:
      return err->status;
    case 147:
      if (command != kCmdOpen) return refused();
      return listed(block_list(block), -474);
    case 150:
      return listed(REinflec(block, 1), -472);
    case 180:
      if (command != kCmdOpen) return refused();
      return listed(around(block), -474);
    case 210:
      if (command != kCmdOpen && command != kCmdMore) return refused();
      return alternatives(block, command);
    case 250:
      if (command != kCmdOpen && command != kCmdContinue && command != kCmdPrevious &&
          command != kCmdClose)
        return refused();
      return listed(wildcards(block, command), -465);
    case 260:
      if (command != kCmdOpen) return refused();
      return listed(verify(block), -474);
    default:
      REErrAPI(err, kReError, kErrFunction, kModList);
      return kReError;
  }
}
