// Alternatives for a misspelt word: the correction search over the word
// index, then the words of the personal dictionaries open on the handle,
// ranked together.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/spell/word_index_corrections.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/userdict/records.h"
#include "reference/core/registries.h"
#include "reference/services/personal_state.h"
#include "reference/services/personal_store.h"
#include "reference/services/word_list_parts.h"

namespace lingu::reference {

namespace {

constexpr uint16_t kModAlternatives = 110;
// Upper limit for one list, index and personal words together: a block with a larger capacity
// still gets no more than 20.
constexpr int16_t kMostWords = 20;

// Compares byte for byte, so words that differ only in their capitals count as different. The list
// is copied out of the run on each call.
bool in_list(const ListRun& run, const std::string& word) {
  std::vector<std::string> words = run.words();
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Appends a word to the run's list; false when the list is full.
bool append_word(ListRun& run, const std::string& word) {
  RfState& s = run.s;
  // Both limits are tested before anything is written, and the ending NUL counts: with listUsed at
  // 10, "cats" needs 5 bytes, is recorded at offset 10 and moves listUsed to 15.
  if (s.listWords >= s.listMax || static_cast<size_t>(s.listUsed) + word.size() + 1 > s.listSize)
    return false;
  memcpy(s.listText + s.listUsed, word.c_str(), word.size() + 1);
  s.listOffsets[s.listWords++] = static_cast<uint16_t>(s.listUsed);
  s.listUsed = static_cast<int16_t>(s.listUsed + word.size() + 1);
  return true;
}

}  // namespace

// The personal dictionaries' corrections of `word` (lowered) added to the
// run's list, recapitalized to the word's class, deletion markers left out:
// 0, or 8 when the list is full.
int32_t REPDlist(ListRun& run, const std::string& word, const RE_rdb* rdb, int16_t handle,
                 uint16_t room, RE_err_rec* err) {
  // Only words filed under these headword lists are wanted; entries that come back with another
  // did are dropped in the loop below.
  std::vector<uint16_t> headwordDids;
  for (PdHandleElement* h : handles_on(handle))
    for (uint16_t did : {h->record->compHeadwords.did, h->record->editHeadwords.did})
      if (did != 0) headwordDids.push_back(did);
  if (headwordDids.empty() || room == 0) return kReOk;
  // The request works through pointers into entries, so the vector is sized once here and must not
  // grow while batch is in use.
  std::vector<PdWordEntry> entries(room);
  std::vector<PdWordEntry*> batch(room);
  for (uint16_t i = 0; i < room; ++i) batch[i] = &entries[i];
  std::string copy = word;
  PdWordRequest request{};
  request.application = rdb->userDictApp;
  request.word = reinterpret_cast<unsigned char*>(copy.data());
  request.hyphenChar = '=';
  request.languageMask = 0xFFFF;
  request.caseClass = run.s.wordCaseClass;
  request.capitalMap[0] = run.s.wordCapitalMap[0];
  request.capitalMap[1] = run.s.wordCapitalMap[1];
  request.selection = kPdPositives;
  request.passes = const_cast<unsigned char*>(rdb->context.passTable);
  request.passSize = rdb->context.passTableSize;
  request.fragments = const_cast<unsigned char*>(rdb->context.fragmentTable);
  request.fragmentSize = rdb->context.fragmentTableSize;
  request.capacity = room;
  request.batch = batch.data();
  // A dictionary that is not open and the end of the corrections also give a nonzero answer, but
  // they are no failure: the entries counted so far are still used.
  if (PDword(&request, kPdKindCorrections, kPdOpBegin) != 0 &&
      request.status.statusCode != kPdNotOpen && request.status.statusCode != kPdCorrectionsDone) {
    REErrAPI(err, kReError, kErrUserDictApp, kModAlternatives);
    return kReError;
  }
  for (int16_t i = 0; i < request.count && i < static_cast<int16_t>(room); ++i) {
    const PdWordEntry& e = entries[static_cast<size_t>(i)];
    if (e.negative) continue;
    if (std::find(headwordDids.begin(), headwordDids.end(), e.did) == headwordDids.end()) continue;
    std::string found(reinterpret_cast<const char*>(e.word),
                      strnlen(reinterpret_cast<const char*>(e.word), kPdWordLength));
    // The higher case class wins and brings its own capital map; on a tie the entry's map is
    // taken. With class 2 for the entry and 1 for the typed word, class 2 and the entry's map are
    // passed.
    found = pd_recap(found, rdb->language, std::max(e.caseClass, run.s.wordCaseClass),
                     e.caseClass >= run.s.wordCaseClass ? e.capitalMap : run.s.wordCapitalMap);
    if (in_list(run, found)) continue;
    // Nothing is recorded in err here, which is how alternatives tells a full list, which it
    // accepts, from a failed PDword.
    if (!append_word(run, found)) return kReError;
  }
  return kReOk;
}

int32_t alternatives(RE_idxlst_blk* block, uint16_t command) {
  RE_err_rec* err = block->err;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeAlternatives, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModAlternatives);
    return kReError;
  }
  // Each way out after a successful wake passes through here, so the handle is put back to sleep.
  // The sleep reports into a record of its own, which keeps err as the search left it.
  auto done = [&](int32_t answer) {
    if (vdb->progress != nullptr) vdb->progress(0x7FFFFFFF, 0x7FFFFFFF);
    RE_err_rec local{};
    RESleepDatabase(block->handleId, kHandleIdle, &local);
    return answer;
  };
  auto failed = [&](int16_t code) {
    REErrAPI(err, kReError, code, kModAlternatives);
    return done(kReError);
  };
  if (block->stamp != rdb->stamp) return failed(kErrStamp);
  rdb->context.indexFile = vdb->file;
  const size_t n = strnlen(reinterpret_cast<const char*>(block->word), block->wordSize);
  // Only Open resets count; More needs it to know how many words already lie in results.
  if (command == kCmdOpen) {
    block->count = 0;
    if (n == 0) return failed(-303);
    if (n > rdb->context.longestWord || n >= kRfWord) return failed(-302);
  }
  if (block->fullText) return failed(-810);  // no full-text correction table is built
  const uint16_t capacity = std::min<uint16_t>(block->capacity, kMostWords);
  ListRun run(&rdb->context, 101, kMostWords, 64 * kRfWord);
  std::string word = prepared_word(block, rdb, &run.s);
  // The run has storage for 20 words, but the search must stop at what the block can take: a
  // capacity of 5 lowers listMax to 5.
  run.s.listMax = static_cast<int16_t>(capacity);
  run.s.correctionPass = -1;
  run.s.progress = vdb->progress;
  // More: the words already given are in the list, so the search goes on after them.
  uint16_t given = 0;
  if (command == kCmdMore) {
    const unsigned char* at = block->results;
    for (uint16_t i = 0; i < block->count; ++i) {
      std::string w(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), kRfWord));
      append_word(run, w);
      at += w.size() + 1;
    }
    given = block->count;
  }
  int32_t answer = RFcorrec(reinterpret_cast<const unsigned char*>(word.c_str()), 2, &rdb->context, &run.s);
  if (run.s.readFailed) return failed(-204);
  if (answer == 0) REErrAPI(err, kReWarning, -352, kModAlternatives);
  if (run.s.cancelled) REErrAPI(err, kReWarning, kWarnStopped, kModAlternatives);
  if (command == kCmdOpen && vdb->work != nullptr && vdb->work->personalMark != 0) {
    // Personal words get only the places left free by the index search: a capacity of 20 with 14
    // words found leaves room for 6.
    uint16_t room = static_cast<uint16_t>(capacity - std::min<int16_t>(run.s.listWords, capacity));
    run.s.listMax = static_cast<int16_t>(capacity);
    if (REPDlist(run, word, rdb, block->handleId, room, err) != kReOk && err->status == kReError)
      return done(kReError);
    // The -352 was recorded when the index search gave nothing. Once personal words fill the list
    // it no longer holds and is withdrawn; a warning with another code stays.
    if (run.s.listWords > 0 && err->warningCode == -352 && err->status == kReWarning) {
      err->status = kReOk;
      err->warningCode = 0;
    }
    // The range is given by its first and last position, so 6 words are sorted as 0 to 5.
    if (run.s.listWords > 1)
      RFcorsrt(reinterpret_cast<const unsigned char*>(word.c_str()), 0,
               static_cast<int16_t>(run.s.listWords - 1), &rdb->context, &run.s);
  }
  std::vector<std::string> words = run.words();
  // The seeded words are already in the caller's buffer, so they are cut off here; put_results
  // writes behind them and counts on from given.
  if (given > 0) words.erase(words.begin(), words.begin() + std::min<size_t>(given, words.size()));
  block->count = put_results(block, words, given);
  if (block->count == given) REErrAPI(err, kReWarning, -350, kModAlternatives);
  return done(err->status);
}

}  // namespace lingu::reference
