// The inflected forms of a word (REidxlst 150): the forms the word index
// holds for the word's parts of speech, asked for set by set, and "more " and
// "most " before the word for comparisons formed with words.
#include "reference/services/inflected_forms.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/spell/word_index.h"
#include "engine/support/charset.h"
#include "reference/core/registries.h"
#include "reference/services/word_list_parts.h"

namespace lingu::reference {

namespace {

constexpr uint16_t kModInflected = 475;
constexpr int16_t kErrLookUp = -572;

// The bits (0 to 31, bit k in byte k / 8) a category keeps.
int category_class(uint8_t category) {
  if (category >= 1 && category <= 4) return 2;
  if (category == 5) return 5;
  if ((category >= 11 && category <= 20) || category == 41 || category == 42) return 1;
  if (category >= 21 && category <= 25) return 3;
  if (category >= 31 && category <= 34) return 4;
  return 0;
}

// Clears the bit ranges that belong to other classes than the category's. Bits 0 and 22 to 31 pass
// through for each category, while 20 and 21 are dropped for each. For category 12, which is class
// 1, bits 1 to 7 stay and 8 to 21 go, so a set holding only bits 3 and 9 is left with bit 3.
uint32_t fitting(uint32_t set, uint8_t category) {
  const int c = category_class(category);
  auto clear = [&](int from, int to, bool keep) {
    if (keep) return;
    for (int bit = from; bit <= to; ++bit) set &= ~(uint32_t{1} << bit);
  };
  clear(1, 7, c == 1);
  clear(8, 12, c == 2);
  clear(13, 15, c == 3);
  clear(16, 18, c == 4);
  clear(19, 19, c == 5);
  clear(20, 21, false);
  return set;
}

// The base code (1 noun, 2 verb, 3 adjective, 4 adverb) of a category's
// forms, which their base data name.
uint8_t base_code_of(uint8_t category) {
  // Class numbers and base codes are swapped for the first two kinds: category 12 is class 1 and
  // gives code 2, category 3 is class 2 and gives code 1. Category 5 and unlisted categories give
  // 0.
  switch (category_class(category)) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
  }
}

// The three helpers address a bit as a byte number and a mask within that byte: byte 1 with mask
// 0x40 is bit 14, byte 2 with mask 0x02 is bit 17.
bool has(uint32_t set, int byte, uint8_t bit) { return ((set >> (8 * byte)) & bit) != 0; }
void add(uint32_t& set, int byte, uint8_t bit) { set |= uint32_t{bit} << (8 * byte); }
void move(uint32_t& from, uint32_t& to, int byte, uint8_t bit) {
  if (!has(from, byte, bit)) return;
  from &= ~(uint32_t{bit} << (8 * byte));
  add(to, byte, bit);
}

// Each set is looked up by a run of its own, because whether one set finds anything decides what
// is done for the next.
struct Sets {
  uint32_t own = 0, comparison = 0, plural = 0, afterPlural = 0;
};

Sets sets_of(uint32_t b, const std::string& word) {
  Sets s;
  s.own = b;
  move(s.own, s.comparison, 1, 0x40);
  move(s.own, s.comparison, 1, 0x80);
  // Only a word ending in "ly" has bits 17 and 18 treated as a comparison; for other words they
  // stay in the own set and get no "more " or "most " fallback.
  if (word.size() >= 2 && word.compare(word.size() - 2, 2, "ly") == 0) {
    move(s.own, s.comparison, 2, 0x02);
    move(s.own, s.comparison, 2, 0x04);
  }
  // The tests read the bits as given, not the set being built, so one widening can't set off the
  // other. Bit 10 or 12 adds bit 9; bit 9 alone adds both 10 and 12.
  if (has(b, 1, 0x04) || has(b, 1, 0x10)) {
    add(s.own, 1, 0x02);
  } else if (has(b, 1, 0x02)) {
    add(s.own, 1, 0x04);
    add(s.own, 1, 0x10);
  }
  // Bit 11 leaves the own set so that its result can be told apart: bit 8 is looked up as a
  // substitute only when the plural set finds no form.
  if (has(b, 1, 0x08)) {
    s.own &= ~(uint32_t{0x08} << 8);
    add(s.plural, 1, 0x08);
    add(s.afterPlural, 1, 0x01);
  }
  return s;
}

// The block's list: texts one after another, each NUL-terminated.
struct BlockList {
  RE_idxlst_blk* block;
  uint32_t used = 0;
  // False when the list is full.
  bool add(const std::string& prefix, const std::string& text) {
    const size_t n = prefix.size() + text.size();
    // The extra byte is the closing NUL. With 5 bytes used of 10, a four-letter text just fits, as
    // 5 + 4 + 1 is 10.
    if (block->count >= block->capacity || used + n + 1 > block->resultSize) return false;
    for (uint32_t at = 0, i = 0; i < block->count; ++i) {
      const char* w = reinterpret_cast<const char*>(block->results + at);
      if (prefix + text == w) return true;  // listed already
      at += static_cast<uint32_t>(std::strlen(w)) + 1;
    }
    std::memcpy(block->results + used, prefix.data(), prefix.size());
    std::memcpy(block->results + used + prefix.size(), text.data(), text.size());
    block->results[used + n] = 0;
    used += static_cast<uint32_t>(n) + 1;
    ++block->count;
    return true;
  }
};

}  // namespace

int32_t REinflec(RE_idxlst_blk* block, uint8_t /*flag*/) {
  RE_err_rec* err = block->err;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeInflected, &rdb, &vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, kModInflected);
    return kReError;
  }
  // Every way out after the database is awake must pass through here, or it would stay awake.
  // Sleeping reports into a local record, so that a code already stored in err is not touched by
  // it.
  auto done = [&](int32_t answer) {
    if (vdb->progress != nullptr) vdb->progress(0x7FFFFFFF, 0x7FFFFFFF);
    RE_err_rec local{};
    if (RESleepDatabase(block->handleId, kHandleIdle, &local) != 0) {
      REErrSet(err, kReError, -252, kModInflected);
      return kReError;
    }
    return answer;
  };
  auto failed = [&](int16_t code) {
    REErrAPI(err, kReError, code, kModInflected);
    return done(kReError);
  };
  if (block->stamp != rdb->stamp) return failed(kErrStamp);
  rdb->context.indexFile = vdb->file;
  if ((rdb->context.indexFlags & 0x04) == 0) {
    block->count = 0;
    REErrSet(err, kReWarning, -215, kModInflected);
    return done(kReWarning);
  }
  const size_t n = strnlen(reinterpret_cast<const char*>(block->word), block->wordSize);
  if (n == 0) return failed(-303);
  if (n > rdb->context.longestWord || n >= kRfWord) return failed(-302);
  std::string written(reinterpret_cast<const char*>(block->word), n);
  if (written.find_first_of("?*") != std::string::npos) return failed(-301);
  const uint8_t* pos = block->workArea;
  // Built byte by byte, lowest first, so the bit numbers are the same on any byte order: bytes 02
  // 04 00 00 give bits 1 and 10.
  const uint32_t bits = pos == nullptr ? 0
                                       : uint32_t{pos[0]} | uint32_t{pos[1]} << 8 |
                                             uint32_t{pos[2]} << 16 | uint32_t{pos[3]} << 24;
  if (bits == 0) {
    REErrAPI(err, kReWarning, -350, kModInflected);
    return done(kReError);
  }
  block->count = 0;
  // Lowered with the database language's attribute table.
  const uint32_t* attributes = SLLngToA(static_cast<int16_t>(rdb->language));
  // The lowered copy is used for the look-ups and for the "ly" test, while the written form is
  // kept for the "more " and "most " texts, which therefore keep the caller's capitals.
  std::string word = written;
  for (char& c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (attributes != nullptr && (attributes[u] & kAttrCapital) != 0) c = static_cast<char>(u + 32);
  }
  const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
  const int16_t length = static_cast<int16_t>(word.size());
  RfContext* context = &rdb->context;
  ListRun run(context, 12, block->capacity, block->resultSize);
  BlockList list{block};
  const Sets sets = sets_of(bits, word);
  bool full = false;

  // The forms of one set: 1 some, 0 none, -1 the look-up failed.
  auto forms_of = [&](uint32_t set) -> int {
    // Sets are narrowed to the category here, so a set made only of foreign bits costs no search
    // and answers 0, the same as a search without a hit.
    set = fitting(set, block->category);
    if (set == 0) return 0;
    run.reset(12);
    run.s.listMax = static_cast<int16_t>(block->capacity);
    run.s.posSet = set;
    run.s.numberFilter = block->inflection;
    run.s.progress = vdb->progress;
    // The last index of the search key, which covers at most four letters: a word of two letters
    // gives 1, a word of seven gives 3.
    const int16_t key = static_cast<int16_t>(length < 4 ? length - 1 : 3);
    uint16_t count = 0;
    const int16_t first = RFbisrch(w, 0, key, &count, context);
    if (first < 0) return 0;
    run.s.posValue = base_code_of(block->category);
    // The blocks left after the first one: with 50 blocks and a start at 10, 39 further ones may
    // be read.
    const int16_t further = static_cast<int16_t>(context->blockCount - 1 - first);
    const int32_t answer = RFdecode(w, length, first, further, context, &run.s);
    // A stopped search is no failure: its warning is recorded and the forms found so far are still
    // listed.
    if (run.s.cancelled) REErrAPI(err, kReWarning, kWarnStopped, kModInflected);
    if (answer == 8 || run.s.readFailed) return -1;
    std::vector<std::string> found = run.words();
    // Forms spelt otherwise than the word (mice, went, better) lie where the
    // word's item keys point: the forms there whose base form is the word.
    uint8_t keys[kRfItemKeys][4];
    const int keyCount = run.s.itemKeyCount < kRfItemKeys ? run.s.itemKeyCount : kRfItemKeys;
    // The keys are copied out because the same run is reset and used again for each of them.
    std::memcpy(keys, run.s.itemKeys, sizeof keys);
    for (int k = 0; k < keyCount; ++k) {
      const int16_t keyLength = static_cast<int16_t>(strnlen(reinterpret_cast<const char*>(keys[k]), 4));
      // An empty key would make the last index below -1.
      if (keyLength == 0) continue;
      run.reset(10);
      run.s.listMax = static_cast<int16_t>(block->capacity);
      run.s.posSet = set;
      run.s.posValue = base_code_of(block->category);
      run.s.progress = vdb->progress;
      uint16_t blocks = 0;
      const int16_t at = RFbisrch(keys[k], 0, static_cast<int16_t>(keyLength - 1), &blocks, context);
      if (at < 0) continue;
      // The key's blocks and the one after them: a form may open the next.
      int16_t more = static_cast<int16_t>(blocks + 1);
      // Keeps the range inside the index: with 50 blocks, a start at 48 and 3 more wanted, only
      // block 49 is left, so 1 is read.
      if (at + more > context->blockCount - 1) more = static_cast<int16_t>(context->blockCount - 1 - at);
      const int32_t keyAnswer = RFdecode(w, length, at, more, context, &run.s);
      if (run.s.cancelled) REErrAPI(err, kReWarning, kWarnStopped, kModInflected);
      if (keyAnswer == 8 || run.s.readFailed) return -1;
      for (const std::string& f : run.words()) found.push_back(f);
    }
    for (const std::string& f : found)
      if (!list.add("", f)) full = true;
    // Judged by what was found, not by what fitted, so a full list does not set off the fallbacks
    // for a missing form.
    return found.empty() ? 0 : 1;
  };

  if (forms_of(sets.own) < 0) return failed(kErrLookUp);
  const int comparisons = forms_of(sets.comparison);
  if (comparisons < 0) return failed(kErrLookUp);
  if (comparisons == 0) {
    // Bits 14 and 17 ask for "more ", bits 15 and 18 for "most ". If "quickly" carries bit 17 and
    // the index yields no comparison form, "more quickly" is listed.
    if ((has(sets.comparison, 1, 0x40) || has(sets.comparison, 2, 0x02)) && !list.add("more ", written))
      full = true;
    if ((has(sets.comparison, 1, 0x80) || has(sets.comparison, 2, 0x04)) && !list.add("most ", written))
      full = true;
  }
  const int plurals = forms_of(sets.plural);
  if (plurals < 0) return failed(kErrLookUp);
  if (plurals == 0 && forms_of(sets.afterPlural) < 0) return failed(kErrLookUp);
  if (block->count == 0) {
    REErrAPI(err, kReWarning, -350, kModInflected);
    return done(kReWarning);
  }
  if (full) {
    REErrAPI(err, kReWarning, -351, kModInflected);
    return done(kReWarning);
  }
  // Passes on the warning of a stopped search, which the look-ups recorded without breaking off.
  return done(err->status);
}

}  // namespace lingu::reference
