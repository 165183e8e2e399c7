// The Boolean search's scan. Three steps keep it from decoding what cannot
// match: the full-text index tells which groups of entries may hold each
// term (the tree decides per group), the codes of table A whose text holds
// a key term or may begin one are marked once per query, and only an entry
// with a marked code is expanded and examined character by character.
//
// The codes are read through the handle's bit-code reader, which the scan
// positions at each group's first code and, between pages, at the entry
// where the last page stopped.
#include "reference/services/search/search_scan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "engine/spell/word_index.h"
#include "engine/support/bit_file.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_text.h"
#include "reference/core/toc.h"
#include "reference/services/search/index_context.h"

namespace lingu::reference::search {

namespace {

// Passed to IsCommonWord as its row limit, so a stop word standing after the first 50 rows is
// looked up in the index like an ordinary word.
constexpr int kStopRowsConsulted = 50;
constexpr std::size_t kMaxIndexWord = 63;
// Bounds both the codes read for one entry and the bytes they expand to, so a damaged stream
// cannot grow the buffers without end.
constexpr std::size_t kMaxEntryText = 65535;

// One scan state per database handle. The map owns the states, so a pointer handed out dies when
// the handle's scan ends or is begun anew.
std::map<int16_t, std::unique_ptr<ScanState>>& scans() {
  static std::map<int16_t, std::unique_ptr<ScanState>> states;
  return states;
}

// Adds 32 to a byte the language table flags as a capital. Without a table, or where the sum would
// pass 255, the byte comes back unchanged.
unsigned char lower(const uint32_t* attributes, unsigned char c) {
  if (attributes != nullptr && (attributes[c] & kAttrCapital) && c + 32 < 256)
    return static_cast<unsigned char>(c + 32);
  return c;
}

// Without an attribute table no byte counts as a word character, and the whole-word tests on
// neighbouring letters then refuse nothing.
bool word_char(const uint32_t* attributes, unsigned char c) {
  return attributes != nullptr && (attributes[c] & (kAttrLetter | kAttrDigit)) != 0;
}

// Folds in case mode 1 only; in other modes bytes compare exactly. Both sides of a comparison must
// pass through here with the same mode.
unsigned char fold(const uint32_t* attributes, unsigned char c, uint16_t caseMode) {
  return caseMode == 1 ? lower(attributes, c) : c;
}

// Whether the code's text holds the folded term or ends with a beginning of
// it; texts with a macro or a middle dot are always kept (the entry check
// passes over them inside a term).
bool code_may_hold(const std::vector<unsigned char>& text, const std::string& term,
                   const uint32_t* attributes, uint16_t caseMode) {
  std::string plain;
  plain.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '{' || c == '\\' || c == 0xB7) return true;
    plain.push_back(static_cast<char>(fold(attributes, c, caseMode)));
  }
  if (term.empty()) return false;
  if (plain.find(term) != std::string::npos) return true;
  // An occurrence spread over several codes begins in one of them, whose text then ends with a
  // beginning of the term. For "house" and the text "warehou", k = 4 compares "ehou" with "hous"
  // and fails, then k = 3 finds "hou". The full length is left to the search above, and a
  // one-letter term skips the loop.
  std::size_t most = std::min(term.size() - 1, plain.size());
  for (std::size_t k = most; k >= 1; --k)
    if (plain.compare(plain.size() - k, k, term, 0, k) == 0) return true;
  return false;
}

// Code 19 is bit 0x08 of byte 2. A code beyond the bitmap counts as unmarked instead of being read
// out of range.
bool marked(const std::vector<uint8_t>& bits, uint32_t code) {
  return code / 8 < bits.size() && (bits[code / 8] & kBits[code % 8]);
}

// The search index as a decoding context with the database's language for
// folding; false when its tables do not hold together.
bool search_context(const RE_rdb* rdb, RfContext* c) {
  if (!index_decoding_context(rdb, c)) return false;
  c->listFlags = rdb->search.listFlags;
  c->longestWord = static_cast<uint16_t>(kMaxIndexWord);
  c->language = static_cast<uint8_t>(rdb->language);
  c->attributeTable = SLLngToA(static_cast<int16_t>(rdb->language));
  return true;
}

// Keeps a stop asked for by the caller apart from a failed lookup, since the scan can go on after
// the first but reports the second as an error.
enum class Lookup { kDone, kStopped, kFailed };

// Marks with 1 the groups that hold `word` in the search index.
Lookup look_up_groups(RfContext* context, const unsigned char* word, std::size_t length,
                      std::vector<uint8_t>* marks, RE_progress_fn progress) {
  // The word must not be empty, because length - 1 is passed on as an index. RFbisrch supplies the
  // start and count that RFdecode works from, and the marks arrive through entryMarks, which
  // points straight into the caller's vector.
  std::vector<unsigned char> block(context->blockSize);
  RfState s{};
  s.requestCode = 3;
  s.decoderKind = 1;
  s.blockBuffer = block.data();
  s.heldBlock = -1;
  s.batchTop = -1;
  s.entryMarks = marks->data();
  s.entryMarksSize = static_cast<uint32_t>(marks->size());
  s.markValue = 1;
  s.progress = progress;
  uint16_t count = 0;
  int16_t first = RFbisrch(word, 0, static_cast<int16_t>(length - 1), &count, context);
  int32_t answer = RFdecode(word, static_cast<int16_t>(length), first, static_cast<int16_t>(count),
                            context, &s);
  // Tested before the answer, so a cancelled lookup is reported as stopped whatever RFdecode
  // returned.
  if (s.cancelled) return Lookup::kStopped;
  return answer == 8 ? Lookup::kFailed : Lookup::kDone;
}

// Whether the index can answer for a query word: it holds words of at most
// 63 letters cut at blanks, lines and tags; any other word may be anywhere.
bool indexable(const std::string& word) {
  if (word.empty() || word.size() > kMaxIndexWord) return false;
  for (unsigned char c : word)
    if (c == '<' || c == '>' || c == '\\' || c == '{' || c == 0xB7 || c < 32) return false;
  return true;
}

// Turns a stage number into the recorded error and the return value. Stages 45 (the checked word
// may occur) and 110 (the page is full) are successes and record nothing.
int32_t stage(int stageNumber, RE_err_rec* err) {
  switch (stageNumber) {
    case 10: REErrAPI(err, kReError, kErrTermCodes, kModScan); return kReError;
    case 20: case 50: case 90: REErrSet(err, kReError, kErrSeekFile, kModScan); return kReError;
    case 30: REErrAPI(err, kReError, kErrMemory, kModScan); return kReError;
    case 40: REErrSet(err, kReError, kErrNoTermWord, kModScan); return kReError;
    case 45: return kReOk;
    case 60: REErrSet(err, kReWarning, kWarnHeadwordTooLong, kModScan); return kReWarning;
    case 70: REErrSet(err, kReError, kErrScanState, kModScan); return kReError;
    case 100: REErrSet(err, kReError, kErrReadFile, kModScan); return kReError;
    case 110: return kReOk;
    case 120: REErrAPI(err, kReWarning, kWarnEnd, kModScan); return kReWarning;
    default: return kReError;
  }
}

// Leaves group, entry and codeIndex as they are, so the next REbsrch call takes the
// kCounterStopped case and goes on from there.
int32_t stopped(ScanState* scan, RE_err_rec* err) {
  scan->counter = kCounterStopped;
  REErrSet(err, kReWarning, kWarnStopped, kModScan);
  return kReWarning;
}

// A nonzero answer from the callback asks for a stop; without a callback the scan is not
// interrupted here.
bool ask_progress(const RE_vdb* vdb, uint32_t done, uint32_t total) {
  return vdb->progress != nullptr && vdb->progress(done, total) != 0;
}

// Group candidates of every term (step 3 of the setup).
int32_t find_groups(const RE_rdb* rdb, RE_vdb* vdb, ScanState* scan, uint16_t function,
                    const uint32_t* attributes, RE_err_rec* err) {
  RfContext context{};
  // Only function 145 consults the index. For others each term gets its bit in all groups, which
  // leaves the decision to the marked codes and the entry check.
  const bool useIndex = function == 145;
  if (useIndex && !search_context(rdb, &context)) return stage(40, err);
  const auto& stop = rdb->search.search330.bytes;
  std::vector<uint8_t> all(scan->groups.size()), one(scan->groups.size());
  for (int16_t i = 0; i < scan->terms.count; ++i) {
    const uint8_t bit = kBits[i];
    const std::string& term = scan->terms.terms[static_cast<std::size_t>(i)].text;
    if (!useIndex) {
      for (uint8_t& g : scan->groups) g |= bit;
      continue;
    }
    // Starts with all groups allowed and lets each indexed word narrow them. A term made up solely
    // of stop words or unindexable words therefore keeps all groups.
    std::fill(all.begin(), all.end(), 1);
    std::size_t at = 0;
    while (at < term.size()) {
      std::size_t end = term.find(' ', at);
      if (end == std::string::npos) end = term.size();
      std::string word;
      // Lowered whatever the case mode is; a case-sensitive search gets its exact comparison
      // later, in the entry check.
      for (std::size_t k = at; k < end; ++k)
        word.push_back(static_cast<char>(lower(attributes, static_cast<unsigned char>(term[k]))));
      // Steps past the blank. Two blanks in a row give an empty word, which is skipped below.
      at = end + 1;
      if (word.empty()) continue;
      const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
      if (!indexable(word) ||
          IsCommonWord(stop.data(), stop.size(), w, kStopRowsConsulted) == 1)
        continue;  // may stand in any group
      std::fill(one.begin(), one.end(), 0);
      Lookup l = look_up_groups(&context, w, word.size(), &one, vdb->progress);
      if (l == Lookup::kStopped) return stopped(scan, err);
      if (l == Lookup::kFailed) return stage(40, err);
      // A phrase needs its words in the same group: marks 1,0,1 for one word and 1,1,0 for the
      // next leave 1,0,0. Whether they stand side by side is settled on the decoded text.
      for (std::size_t g = 0; g < all.size(); ++g) all[g] &= one[g];
    }
    for (std::size_t g = 0; g < all.size(); ++g)
      if (all[g]) scan->groups[g] |= bit;
  }
  return kReOk;
}

// Reads the group's 32-bit little-endian value. The offset is computed in size_t so that a large
// group number cannot wrap past the size test.
uint32_t group_value(const RE_rdb* rdb, uint32_t group, bool* ok) {
  *ok = group < rdb->groupCount && size_t{group} * 4 + 4 <= rdb->groups.bytes.size();
  return *ok ? read_le32(&rdb->groups.bytes[size_t{group} * 4]) : 0;
}

// SFSeekBF takes a signed position, so an index above 0x7FFFFFFF is refused before the cast could
// make it negative.
bool seek_codes(RE_vdb* vdb, uint32_t index) {
  return vdb->reader != nullptr && index <= 0x7FFFFFFF &&
         SFSeekBF(vdb->reader, static_cast<int32_t>(index), 0) >= 0;
}

// Reads the codes of one entry up to its terminator: false on a read
// failure or a stream that ends first.
bool read_entry_codes(const RE_rdb* rdb, RE_vdb* vdb, std::vector<uint16_t>* codes,
                      ScanFigures* figures) {
  codes->clear();
  for (;;) {
    int32_t code = lingu::bit_file_next_code(vdb->reader);
    if (code < 0) return false;
    ++figures->codesRead;
    // The terminator is consumed but not stored, which is why callers advance codeIndex by the
    // number of codes plus one.
    if (static_cast<uint32_t>(code) == rdb->endCode) return true;
    if (codes->size() >= kMaxEntryText) return false;
    codes->push_back(static_cast<uint16_t>(code));
  }
}

// The next group whose candidates the tree accepts, after scan->group.
int32_t next_group(const ScanState* scan) {
  // With scan->group at -1 the search starts at group 0. The result is -1 when no further group
  // qualifies.
  for (std::size_t g = static_cast<std::size_t>(scan->group + 1); g < scan->groups.size(); ++g) {
    if (scan->groups[g] == 0) continue;
    uint16_t found[kMaxTerms];
    // Spreads the group's bits into one flag per term: 5 gives 1,0,1 and then zeros. Position
    // starts at 0 for each group because the evaluation moves it through the tree.
    for (int i = 0; i < kMaxTerms; ++i) found[i] = (scan->groups[g] >> i) & 1;
    int16_t position = 0;
    if (sblock_eval(scan->tree, &position, found)) return static_cast<int32_t>(g);
  }
  return -1;
}

// Refuses a full page or a headword longer than textSize. A headword of exactly textSize bytes is
// accepted and its NUL goes to index textSize, so a hit's text needs one byte more than that.
bool record_hit(RE_search_blk* block, uint32_t entry, const std::vector<unsigned char>& headword) {
  if (block->count >= block->capacity || headword.size() > block->textSize) return false;
  RE_search_hit& hit = block->hits[block->count];
  hit.value = entry;
  std::memcpy(hit.text, headword.data(), headword.size());
  hit.text[headword.size()] = 0;
  ++block->count;
  return true;
}

}  // namespace

ScanState* begin_search_scan(int16_t handle, const RE_rdb* rdb, const unsigned char* query,
                             uint8_t wholeWord, uint8_t caseMode) {
  auto state = std::make_unique<ScanState>();
  state->rdb = rdb;
  state->counter = kCounterNew;
  // Reads at most 1023 bytes of the query; anything longer is cut there.
  const std::size_t n = strnlen(reinterpret_cast<const char*>(query), kQueryArea - 1);
  state->storedQuery.assign(reinterpret_cast<const char*>(query), n);
  state->wholeWord = wholeWord;
  state->caseMode = caseMode;
  state->groups.assign(rdb->groupCount, 0);
  // One bit per code, with the extra byte covering the remainder: 20 codes take 20 / 8 + 1 = 3
  // bytes.
  state->interesting.assign(rdb->stringCodeCount / 8 + 1, 0);
  // Taken before the move, which leaves the unique_ptr empty. Storing the state destroys an
  // earlier one of the same handle.
  ScanState* made = state.get();
  scans()[handle] = std::move(state);
  return made;
}

// Null when the handle has no scan. The pointer stays owned by the map.
ScanState* search_scan_of(int16_t handle) {
  auto it = scans().find(handle);
  return it == scans().end() ? nullptr : it->second.get();
}

// Kept outside the states so that the counts can still be read after the scan is erased.
ScanFigures& ended_figures() {
  static ScanFigures figures;
  return figures;
}

void end_search_scan(int16_t handle) {
  auto it = scans().find(handle);
  if (it == scans().end()) return;
  // Copied before the erase, which destroys the state holding the figures.
  ended_figures() = it->second->figures;
  scans().erase(it);
}

ScanFigures last_scan_figures() { return ended_figures(); }

int32_t getInterestingCodes(const RE_rdb* rdb, ScanState* scan, const uint32_t* attributes,
                            RE_err_rec* err) {
  (void)err;
  std::fill(scan->interesting.begin(), scan->interesting.end(), 0);
  const auto& a = rdb->stringOffsets.bytes;
  const auto& b = rdb->stringLengths.bytes;
  const uint32_t terminals = rdb->strings.present ? rdb->codesInUse : 0;
  std::vector<unsigned char> text;
  for (int16_t i = 0; i < scan->terms.count; ++i) {
    const Term& t = scan->terms.terms[static_cast<std::size_t>(i)];
    // Only terms flagged by key() mark codes, so the flags must be set before this runs. REbsrch
    // passes over entries without a marked code, except where a group holds a single entry.
    if (!t.key) continue;
    std::string term;
    for (char c : t.text) term.push_back(static_cast<char>(fold(attributes, static_cast<unsigned char>(c), scan->caseMode)));
    // Codes must be taken in ascending order: the pair shortcut below relies on both lower parts
    // having been decided for this term already. If code 300 joins 40 and 75 and neither is
    // marked, 300 is skipped without being expanded. Marks left by earlier terms can only cause an
    // extra expansion, not a miss.
    for (uint32_t c = 0; c < rdb->stringCodeCount; ++c) {
      if (c == rdb->endCode || marked(scan->interesting, c)) continue;
      if (c == 0 && rdb->strings.present) continue;
      // Both tables need a full 16-bit row for the code; as offsets only grow, the first missing
      // row ends the loop.
      if (size_t{c} * 2 + 2 > a.size() || size_t{c} * 2 + 2 > b.size()) break;
      uint16_t first = read_le16(&a[size_t{c} * 2]);
      // The stored value 0xFFFF becomes -1 here, which keeps the code out of the pair shortcut and
      // has it expanded.
      int16_t second = static_cast<int16_t>(read_le16(&b[size_t{c} * 2]));
      // A pair of lower codes holds the term only through a part that holds
      // it or begins it.
      if (second != -1 && c >= terminals && first < c && static_cast<uint16_t>(second) < c &&
          !marked(scan->interesting, first) && !marked(scan->interesting, static_cast<uint16_t>(second)))
        continue;
      text.clear();
      if (!expand_code(rdb, c, &text)) continue;  // an entry using it fails when read
      ++scan->figures.codesExpanded;
      if (code_may_hold(text, term, attributes, scan->caseMode))
        scan->interesting[c / 8] |= kBits[c % 8];
    }
  }
  scan->codesMarked = true;
  return kReOk;
}

int32_t macrocmp(const unsigned char* term, int16_t length, const unsigned char* text,
                 std::size_t at, uint16_t caseMode, uint16_t wholeWord,
                 const uint32_t* attributes) {
  // These are skipped whole, and only when all their bytes stand directly before the current
  // position.
  static const char* const kMacros[] = {"<{BPRIME}>", "<{LPRIME}>", "\\BPRIME/", "\\LPRIME/"};
  if (length <= 0) return 0;
  long t = static_cast<long>(at);
  // Goes backwards because the caller knows where a term would end, while its start shifts with
  // the macros and dots inside. They are skipped before each term character, the last one
  // included, so text[at] may itself belong to a macro.
  for (int k = length - 1; k >= 0; --k) {
    // Stress macros and middle dots inside the term are passed over.
    for (bool passed = true; passed && t >= 0;) {
      passed = false;
      if (text[t] == 0xB7) {
        --t;
        passed = true;
        continue;
      }
      for (const char* m : kMacros) {
        long n = static_cast<long>(std::strlen(m));
        if (t + 1 >= n && std::memcmp(text + t - n + 1, m, static_cast<std::size_t>(n)) == 0) {
          t -= n;
          passed = true;
          break;
        }
      }
    }
    // The text ran out before the term did.
    if (t < 0) return 0;
    if (fold(attributes, term[k], caseMode) != fold(attributes, text[t], caseMode)) return 0;
    --t;
  }
  const long start = t + 1;
  if (t >= 0) {
    const unsigned char before = text[t];
    if (!wholeWord) {
      // Keeps a term from matching the beginning of a tag name: "b" is not found in "<b>" or
      // "</b>".
      if (before == '<' || (before == '/' && t > 0 && text[t - 1] == '<')) return 0;
    } else {
      // A term that itself begins with a tag may follow a letter directly, since the tag already
      // forms the boundary. "<{" opens a macro and gets no such exception.
      bool tagStart = text[start] == '<' && text[start + 1] != '{';
      if (word_char(attributes, before) && !tagStart) return 0;
      if (before == 0xB7 || before == '\\' || before == '/' || before == '<') return 0;
    }
  }
  // The match covers t + 1 to at, which is at - t characters. For "cat" in "a cat", at is 4 and t
  // ends at 1, giving 4; a middle dot inside the word would give 5. A match thus returns at least
  // 2 and cannot be mistaken for the 0 of a mismatch.
  return static_cast<int32_t>(static_cast<long>(at) - t + 1);
}

void check_entry_text(const unsigned char* text, std::size_t n, TermTable* table, uint8_t caseMode,
                      uint8_t wholeWord, uint8_t nearWindow, const uint32_t* attributes,
                      std::vector<unsigned char>* headword, std::size_t headwordRoom) {
  // 0xFFFF means the term has not been met yet, or not since the first line ended.
  uint16_t lastWord[kMaxTerms];
  for (int k = 0; k < kMaxTerms; ++k) {
    lastWord[k] = 0xFFFF;
    table->terms[static_cast<std::size_t>(k)].found = 0;
    table->terms[static_cast<std::size_t>(k)].near = 0;
  }
  headword->clear();
  bool headTaken = false, pronunciation = false;
  int words = 0;
  // Yields 0 past the end, so the look-ahead of one or two characters needs no bounds test of its
  // own.
  auto at = [&](std::size_t i) -> unsigned char { return i < n ? text[i] : 0; };
  // Terms ending at e, the character after them at e + 1.
  auto look = [&](std::size_t e) {
    const unsigned char after = at(e + 1);
    if (after == '/' || after == '\\' || after == 0xB7) return;
    if (wholeWord) {
      // In whole-word mode "dog" is not found in "dog's".
      if (after == '\'') return;
      // A term ending with a tag's '>' may be followed directly by a letter; a '>' that closes a
      // macro ("}>") may not.
      bool tagEnd = text[e] == '>' && !(e > 0 && text[e - 1] == '}');
      if (word_char(attributes, after) && !tagEnd) return;
      if (after == '<' && at(e + 2) == '{') return;
    }
    for (int16_t k = 0; k < table->count; ++k) {
      Term& t = table->terms[static_cast<std::size_t>(k)];
      const std::size_t len = t.text.size();
      if (len == 0 || len > e + 1) continue;
      const auto* term = reinterpret_cast<const unsigned char*>(t.text.data());
      // A cheap test of the last character spares most calls of macrocmp. A middle dot or '>' is
      // let through because macrocmp may step back over it to the term's real last character.
      if (fold(attributes, term[len - 1], caseMode) != fold(attributes, text[e], caseMode) &&
          text[e] != 0xB7 && text[e] != '>')
        continue;
      if (macrocmp(term, static_cast<int16_t>(len), text, e, caseMode, wholeWord, attributes) == 0)
        continue;
      const int w = words;
      for (int16_t j = 0; j < table->count; ++j) {
        if (j == k || lastWord[j] == 0xFFFF) continue;
        // The distance is counted in words from the other term's latest occurrence. With a window
        // of 8, words 3 and 10 are near (7) and words 3 and 11 are not (8). Two terms at the same
        // count, d = 0, are not near. The bit is set on both terms, so their order in the text
        // does not matter.
        int d = w - lastWord[j];
        if (d > 0 && d < nearWindow) {
          t.near |= kBits[j];
          table->terms[static_cast<std::size_t>(j)].near |= kBits[k];
        }
      }
      // Capped at 0xFFFE so that a very long entry cannot produce the 0xFFFF marker.
      lastWord[k] = static_cast<uint16_t>(w > 0xFFFE ? 0xFFFE : w);
      t.found = 1;
    }
  };
  // Runs one step past the end, with c = 0, because each round examines the character before p;
  // otherwise a term ending on the last character would be missed.
  for (std::size_t p = 0; p <= n; ++p) {
    const unsigned char c = at(p);
    if (p >= 1 && text[p - 1] == '<' && c != '{') pronunciation = false;
    // Text from "<PR" on is not searched until another tag opens. A "<{" macro does not end the
    // stretch, and the flag is updated before look() runs, so the '<' of the ending tag is
    // examined again.
    if (p >= 2 && text[p - 2] == '<' && text[p - 1] == 'P' && c == 'R') pronunciation = true;
    if (p >= 1 && !pronunciation) look(p - 1);
    if (p >= 2 && p <= n) {
      const unsigned char a = text[p - 1], b = text[p - 2];
      // Counted after look(), so a term ending at this character still has the old word number. A
      // run of blanks counts once, and so does a run of adjacent tags; a tag after a blank adds
      // one more.
      if ((a == ' ' && b != ' ') || (a == '<' && b != '>')) ++words;
    }
    if (p < n && c == 0xFF && !headTaken) {
      std::vector<unsigned char> room(headwordRoom + 2, 0);
      // The zeroed buffer and the bounded strnlen give a definite length even if no NUL is
      // written.
      extractWord(text, p, room.data(), room.size());
      std::size_t length = strnlen(reinterpret_cast<const char*>(room.data()), room.size());
      headword->assign(room.begin(), room.begin() + static_cast<long>(length));
      headTaken = true;
      // The first line holds the headword and, in these databases, the
      // definition: what NEAR found there stands, but its words are not
      // near those of the next line.
      words = 0;
      for (int k = 0; k < kMaxTerms; ++k) lastWord[k] = 0xFFFF;
    }
  }
  // Without a line end the whole text is treated as the first line.
  if (!headTaken) {
    std::vector<unsigned char> room(headwordRoom + 2, 0);
    extractWord(text, n, room.data(), room.size());
    std::size_t length = strnlen(reinterpret_cast<const char*>(room.data()), room.size());
    headword->assign(room.begin(), room.begin() + static_cast<long>(length));
  }
}

int32_t REbsrch(const RE_rdb* rdb, RE_vdb* vdb, ScanState* scan, RE_search_blk* block,
                uint16_t function) {
  RE_err_rec* err = block->err;
  const uint32_t* attributes = SLLngToA(static_cast<int16_t>(rdb->language));
  const uint32_t shift = rdb->groupShift;
  const uint32_t perGroup = uint32_t{1} << shift;
  // The counter carries the state between calls: new and word check do the setup, scanning,
  // restart and stopped go on with what the setup left, and any other value, the ended one
  // included, is refused with stage 70.
  switch (scan->counter) {
    case kCounterNew:
    case kCounterWordCheck: {
      const bool check = scan->counter == kCounterWordCheck;
      std::fill(scan->groups.begin(), scan->groups.end(), 0);
      if (check) {
        scan->terms = TermTable{};
        std::string word;
        for (char c : scan->storedQuery)
          word.push_back(static_cast<char>(lower(attributes, static_cast<unsigned char>(c))));
        // The word check skips the parser: the lowered query becomes term 0, and only the group
        // lookup runs.
        scan->terms.terms[0].text = word;
        scan->terms.count = 1;
        scan->counter = kCounterEnded;
      } else {
        scan->counter = kCounterScanning;
        if (parse_query(scan->storedQuery, &scan->tree, &scan->terms) != 0) return stage(70, err);
        int16_t position = 0;
        // Must come after parsing, which fills the tree and terms, and before getInterestingCodes,
        // which reads the key flags.
        key(scan->tree, &position, 1, &scan->terms);
        // The block receives a pointer into the database's own stop list, not a copy, so it is
        // valid only as long as that buffer.
        block->stopList = rdb->search.search330.bytes.empty() ? nullptr : rdb->search.search330.bytes.data();
        block->stopListSize = static_cast<uint16_t>(rdb->search.search330.bytes.size());
        if (getInterestingCodes(rdb, scan, attributes, err) != 0) return stage(10, err);
        scan->group = -1;
        scan->entry = 0;
        scan->lastOfGroup = 0;
        scan->pending = false;
      }
      int32_t found = find_groups(rdb, vdb, scan, function, attributes, err);
      if (found != kReOk) return found;
      if (check) {
        // The check succeeds when at least one group may hold the word, and no entry is read. A
        // stop word passes this way too, as it rules out no group.
        bool any = std::any_of(scan->groups.begin(), scan->groups.end(), [](uint8_t g) { return g != 0; });
        return stage(any ? 45 : 40, err);
      }
      break;
    }
    case kCounterScanning:
      if (scan->pending) {
        // The hit stays pending when this page's text room is too small, so a later call with more
        // room can still deliver it.
        if (scan->pendingHeadword.size() > block->textSize) return stage(60, err);
        record_hit(block, scan->pendingEntry, scan->pendingHeadword);
        scan->pending = false;
      }
      break;
    // Resets only the position. Terms, tree, group bits and marked codes are kept, so the scan
    // repeats without a new setup.
    case kCounterRestart:
      scan->counter = kCounterScanning;
      scan->group = -1;
      scan->entry = 0;
      scan->lastOfGroup = 0;
      scan->pending = false;
      break;
    case kCounterStopped:
      scan->counter = kCounterScanning;
      break;
    default:
      return stage(70, err);
  }

  std::vector<uint16_t> codes;
  std::vector<unsigned char> text, piece, headword;
  // False at the start of each call, so the reader is positioned anew before its first entry and
  // not assumed to stand where the last page left it.
  bool positioned = false;
  for (;;) {
    if (scan->group < 0 || scan->entry > scan->lastOfGroup) {
      if (ask_progress(vdb, scan->codeIndex, rdb->codesInUse)) return stopped(scan, err);
      int32_t g = next_group(scan);
      if (g < 0) {
        scan->counter = kCounterEnded;
        return stage(120, err);
      }
      scan->group = g;
      ++scan->figures.groupsRead;
      bool ok = false;
      uint32_t value = group_value(rdb, static_cast<uint32_t>(g), &ok);
      if (!ok || !seek_codes(vdb, value)) {
        scan->counter = kCounterEnded;
        return stage(20, err);
      }
      // The group's value is the beginning of the entry before its first.
      if (!read_entry_codes(rdb, vdb, &codes, &scan->figures)) return stage(100, err);
      // The lead-in entry is read only to get past it; the first entry of the group begins after
      // its codes and terminator.
      scan->codeIndex = value + static_cast<uint32_t>(codes.size()) + 1;
      // With 16 entries to a group, group 2 covers entries 32 to 47 and group 0 covers 1 to 15,
      // entry 0 being its lead-in. The last group is cut at entryCount, and the 64-bit product
      // keeps its end from wrapping.
      scan->entry = g == 0 ? 1 : static_cast<uint32_t>(g) * perGroup;
      uint64_t last = (uint64_t{static_cast<uint32_t>(g)} + 1) * perGroup - 1;
      scan->lastOfGroup = static_cast<uint32_t>(std::min<uint64_t>(last, static_cast<uint32_t>(rdb->entryCount)));
      positioned = true;
      if (scan->entry > scan->lastOfGroup) continue;
    }
    if (!positioned) {
      if (!seek_codes(vdb, scan->codeIndex)) return stage(90, err);
      positioned = true;
    }
    if (!read_entry_codes(rdb, vdb, &codes, &scan->figures)) return stage(100, err);
    // Entry and codeIndex move on before any test, so each continue below leaves them at the next
    // entry, in step with the reader.
    const uint32_t entry = scan->entry++;
    scan->codeIndex += static_cast<uint32_t>(codes.size()) + 1;
    // Entries for which REtoclix returns nonzero are passed over, but only after their codes have
    // been read, which keeps the stream aligned.
    if (REtoclix(vdb, entry) != 0) continue;
    // With one entry to a group the accepted group already singles out the entry, so no marked
    // code is asked for.
    bool candidate = shift == 0;
    for (std::size_t i = 0; i < codes.size() && !candidate; ++i) candidate = marked(scan->interesting, codes[i]);
    if (!candidate) continue;
    if (ask_progress(vdb, scan->codeIndex, rdb->codesInUse)) {
      // The entry is examined again when the scan goes on.
      scan->entry = entry;
      scan->codeIndex -= static_cast<uint32_t>(codes.size()) + 1;
      return stopped(scan, err);
    }
    text.clear();
    for (uint16_t c : codes) {
      piece.clear();
      // A code that cannot be expanded ends the page with a read error, as does text beyond 65535
      // bytes.
      if (!expand_code(rdb, c, &piece) || text.size() + piece.size() > kMaxEntryText) return stage(100, err);
      text.insert(text.end(), piece.begin(), piece.end());
    }
    ++scan->figures.entriesChecked;
    check_entry_text(text.data(), text.size(), &scan->terms, scan->caseMode, scan->wholeWord,
                     scan->nearWindow, attributes, &headword, rdb->longestHeadword);
    // The group test and the marked codes only narrow the choice; this evaluation on the decoded
    // text decides the hit.
    int16_t position = 0;
    if (!eval(scan->tree, &position, scan->terms)) continue;
    if (block->count >= block->capacity || headword.size() > block->textSize) {
      // The scan has already moved past this entry, so the hit is saved whole and opens the next
      // page. An overlong headword takes the same way and is reported by stage 60 on the next
      // call.
      scan->pending = true;
      scan->pendingEntry = entry;
      scan->pendingHeadword = headword;
      return stage(110, err);
    }
    record_hit(block, entry, headword);
  }
}

}  // namespace lingu::reference::search
