// The reference engine's word-index decoder: the block loop over the index
// blocks, the step machine over an entry's bytes and what each request does
// with a decoded entry.
#include "engine/spell/word_index.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "engine/support/suggestions.h"
#include "engine/support/text.h"
#include "engine/support/wildcard.h"
#include "engine/spell/word_search.h"
#include "engine/spell/accept_word.h"
#include "engine/spell/brute_compare.h"

namespace {

using lingu::LINGU_INSTANCE_NS::DuplicateCheck;
using lingu::LINGU_INSTANCE_NS::suggestion_list_add;

constexpr int kMaxLetters = 64;        // longest word of an index entry
// Room for a base text or an item text. feed drops the bytes past it, so a longer text is cut
// instead of running over the buffer.
constexpr int kMaxBase = 2 * kRfWord - 2;
// The attribute bit of a capital letter. The tests with 0x60000000 below ask for this bit or the
// one under it, which stands for a letter of either case.
constexpr uint32_t kCapitalBit = 0x40000000u;
constexpr int kExpansionStack = 4096;  // pairs nest no deeper than the code count

// The part of an entry that the next byte belongs to. Letters lead to the usage byte and then the
// numbers, or straight to the numbers for kind 1. Without base data the next header follows. With
// it come the base code, an optional part-of-speech byte, the base text, optional item groups and
// the item texts. The index flags decide which optional parts are read.
enum Step : uint8_t {
  kHeader = 0, kLetters = 1, kNumbers = 2, kUsage = 3, kBaseCode = 5, kListCount = 6,
  kItemText = 7, kBaseText = 8, kPos = 9, kItemGroup = 10, kItemCount = 11, kDone = 12,
};

// What the decoder knows of the entry being decoded.
struct Entry {
  int length = 0;
  int kept = 0;                    // letters kept from the previous entry
  bool overlong = false;
  uint8_t header = 0;
  // 0 for no capitals, 1 for a capital at the first letter, 2 for capitals throughout, 3 for a
  // mixture that the map spells out. It is provisional until the last letter is in, since
  // update_case_on_letter revises it.
  uint8_t caseCode = 0;
  // Capital positions. d.text holds lowered letters, so the map and caseCode are what is needed to
  // restore the spelling.
  uint32_t map[2] = {0, 0};
  bool capitalsFollow = false;     // header bit 6 of this entry
  bool previousCapitals = false;   // header bit 6 of the previous entry
  bool baseFollows = false;
  bool ownLetters = false;         // the entry added letters of its own
  uint8_t terminator = 0;
  uint8_t usage = 0;
  // Carried from entry to entry within a block, because the index stores differences. It starts
  // again from 0 with each block.
  int32_t number = 0;
  bool complete = false;           // the numbers completed the entry
  bool handed = false;             // the entry went to the request
  // Set by the request when the entry is the word asked, or, for requests 10 and 12, when it is a
  // candidate that its base text still has to decide. Base and item data of an unmatched entry are
  // read through but have no effect on the results.
  bool matched = false;
  bool pending = false;            // a record waits for its base data
  uint8_t baseCode = 0;
  int baseLength = 0;
  bool baseEscape = false;
  int itemGroups = 0;
  int itemBytes = 0;
  uint8_t itemGroup[5];
  int listCount = 0;
  int listDone = 0;
  // Item texts that passed keep_rule. It differs from listDone, which counts the refused ones too,
  // and it fixes the record the next text goes to.
  int keptTexts = 0;
  int textBytes = 0;
  bool selected = false;           // request 10: the part of speech fits
  // Number bytes.
  int numberBytes = 0;
  int numberNeeded = 0;
  uint32_t numberValue = 0;
  // Terminator 5 in kind 1: after the three number bytes come two-byte sense pairs up to a closing
  // 0xFFFF.
  bool senses = false;
  uint8_t sensePair[2];
  int senseBytes = 0;
  uint16_t previousSense = 0;
  uint16_t highestSense = 0;
};

// State of one RFredecode call. The block loop sets the block, decode_block turns codes into
// bytes, feed moves the step on with each byte, and the request functions write their results to
// `state`. The text buffer must outlive the entry, since the next one keeps its first letters.
struct Decoder {
  const unsigned char* word;
  int16_t length;
  RfContext* context;
  RfState* state;
  ColCString asked{};    // C0
  ColCString entry{};    // C1
  Step step = kHeader;
  int skip = 0;          // bytes still to drop
  Entry e;
  unsigned char text[kMaxLetters + 1];  // the entry's letters, lowered
  unsigned char base[kMaxBase + 1];     // base text, or the item text being read
  int previousLength = 0;
  // The block loop returns this as soon as it is 0 or more, and decode_block reads no further
  // bytes after it is set. Results must therefore be complete before it is assigned.
  int answer = -1;       // set: the request's answer, decoding stops
  // Ends the current block only. The loop then goes on with the next block of the range, unlike
  // with `answer`.
  bool stopBlock = false;
  int16_t block = 0;
  int matchesInBlock = 0;
};

// Entry (C1) against the word asked (C0): in collation order, or as bytes
// when the index compares bytes. `primary` compares at the first level only
// and counts a text that ends first as equal.
int compare_entry(const Decoder& d, bool primary) {
  // List version 0 compares plain bytes. Other versions use the collation strings, which
  // begin_entry and add_letter keep in step with d.text.
  if (d.context->listVersion != 0)
    return RFCollate(&d.entry, &d.asked, primary ? 1 : 0);
  // With bytes, `primary` compares the common length, so "ice" and "iceberg" come out equal.
  // Callers that need the same word must compare the lengths as well.
  const int n = d.e.length < d.length ? d.e.length : d.length;
  int c = std::memcmp(d.text, d.word, static_cast<size_t>(n));
  if (c != 0 || primary) return c;
  return d.e.length - d.length;
}

// Without an attribute table no letter counts as a capital, so add_letter then lowers nothing.
bool is_capital(const RfContext* c, unsigned char ch) {
  return c->attributeTable != nullptr && (c->attributeTable[ch] & kCapitalBit) != 0;
}

// Called for a letter before it is stored, so d.text[0] to d.text[position - 1] are the letters
// before it. Entries without header bit 6 keep the case code begin_entry gave them.
void update_case_on_letter(Decoder& d, int position, bool capital) {
  Entry& e = d.e;
  if (!e.capitalsFollow) return;
  if (!capital) {
    // A small letter ends the assumption of capitals throughout. "USA" stays at 2, while "iPod"
    // falls to 3 at its first letter and remains there.
    if (e.caseCode == 2 && position > 0) e.caseCode = 3;
    if (e.caseCode == 2 && position == 0) e.caseCode = 3;
    return;
  }
  // The second letter settles a leading capital: two capitals in a row make 2. If the first
  // character is no letter in the table, this capital is the first letter of the word, which makes
  // 1.
  if (position == 1) {
    if (e.caseCode == 1 || e.caseCode == 2) {
      e.caseCode = 2;
    } else {
      e.caseCode = d.context->attributeTable != nullptr &&
                           (d.context->attributeTable[d.text[0]] & 0x60000000u) != 0
                       ? 3
                       : 1;
    }
  } else if (position > 1 && e.caseCode != 2) {
    // The same question further on: a capital with nothing but non-letters before it is a leading
    // capital (1), and with a letter before it the entry is mixed (3).
    bool letterBefore = false;
    for (int i = 0; i < position && !letterBefore; ++i)
      letterBefore = d.context->attributeTable != nullptr &&
                     (d.context->attributeTable[d.text[i]] & 0x60000000u) != 0;
    e.caseCode = letterBefore ? 3 : 1;
  }
}

// Starts an entry from its header byte: the low six bits say how many letters of the previous
// entry to drop, bit 7 marks a first capital, and bit 6 says that capitals may stand among the
// letters to come. After "walking" (7 letters) a header of 0x03 keeps 7 - 3 = 4 letters, "walk".
void begin_entry(Decoder& d, uint8_t header) {
  Entry& e = d.e;
  int drop = header & 0x3F;
  int kept = d.previousLength - drop;
  // Damaged blocks can ask to drop more than there is. The clamps keep the count between 0 and the
  // letters d.text really holds.
  if (kept < 0) kept = 0;
  if (kept > e.length) kept = e.length;
  bool previousCapitals = e.capitalsFollow;
  // The old map and the bit 6 flag are read before `e` is overwritten below; the kept letters take
  // their capitals from them.
  uint32_t oldMap[2] = {e.map[0], e.map[1]};
  Entry fresh;
  fresh.length = kept;
  fresh.kept = kept;
  fresh.previousCapitals = previousCapitals;
  // The number bytes that follow may be a difference from the previous entry's number, so it must
  // survive the change of entry.
  fresh.number = e.number;
  fresh.header = header;
  fresh.capitalsFollow = (header & 0x40) != 0;
  // The map keeps the kept positions of a previous entry with bit 6.
  if (previousCapitals) {
    for (int p = 0; p < 64; ++p)
      if (p < kept && lingu::map_test(oldMap, p)) lingu::map_set(fresh.map, p);
  }
  if (header & 0x80) {
    // The first letter's capital comes from this header and not from the previous entry, whatever
    // the copied map said.
    fresh.map[0] |= 0x80000000u;
  } else {
    fresh.map[0] &= ~0x80000000u;
  }
  if (!fresh.capitalsFollow) {
    fresh.caseCode = (header & 0x80) ? 1 : 0;
  } else {
    bool allCapitals = kept > 0;
    for (int p = 0; p < kept; ++p) allCapitals = allCapitals && lingu::map_test(fresh.map, p);
    // With no letters kept, 2 is the starting guess that a small letter later corrects. With
    // letters kept, 2 needs a capital at each kept position, or a small letter among them would go
    // unnoticed.
    fresh.caseCode = kept == 0 || ((header & 0x80) && allCapitals) ? 2 : 3;
  }
  e = fresh;
  // The collation text is rebuilt from the kept letters, and add_letter then appends to it.
  // Version 0 compares bytes and has no need of it.
  d.entry.textLength = 0;
  d.entry.elementsUsed = 0;
  if (d.context->listVersion != 0) RFColCSetString(&d.entry, d.text, static_cast<uint16_t>(kept));
  d.step = kLetters;
}

void add_letter(Decoder& d, unsigned char ch) {
  Entry& e = d.e;
  // Letters past the 64th are dropped and the entry is flagged. The request functions pass a
  // flagged entry over, as its text is incomplete.
  if (e.length >= kMaxLetters) {
    e.overlong = true;
    return;
  }
  bool capital = false;
  // The capital goes into the map and the letter is stored lowered, so comparisons see one case.
  // Adding 32 is the distance from a capital to its small letter in ASCII.
  if (e.capitalsFollow && is_capital(d.context, ch)) {
    capital = true;
    lingu::map_set(e.map, e.length);
    ch = static_cast<unsigned char>(ch + 32);
  }
  // take_number_bytes reads this for kind 1: an entry that adds no letters continues the number of
  // the one before instead of starting afresh.
  e.ownLetters = true;
  update_case_on_letter(d, e.length, capital);
  d.text[e.length++] = ch;
  if (d.context->listVersion != 0) RFColCAppendCharacter(&d.entry, ch);
}

// Kind 2 excludes entries outside the selection.
bool excluded(const Decoder& d) {
  // Numbers of 0 or less name no entry in the selection map, so they are not tested and count as
  // admitted.
  return d.state->decoderKind == 2 && d.e.number > 0 &&
         RFtoclix(d.state, static_cast<uint32_t>(d.e.number)) != 0;
}

bool passes_usage_and_capitals(const Decoder& d) {
  const RfState* s = d.state;
  const Entry& e = d.e;
  if ((e.usage & s->usageMask) != s->usageValue) return false;
  // Mode 3 wants at least the word's capitals: for a word of class 1 ("Paris") an entry of class 0
  // fails, while classes 1, 2 and 3 pass. A word of class 3 needs exactly its own capital
  // positions. Mode 2 wants the same class, and other modes make no test here.
  if (s->capitalMode == 3) {
    if (s->wordCaseClass > e.caseCode) return false;
    if (s->wordCaseClass == 3 &&
        (e.caseCode != 3 || e.map[0] != s->wordCapitalMap[0] || e.map[1] != s->wordCapitalMap[1]))
      return false;
  } else if (s->capitalMode == 2) {
    if (s->wordCaseClass != e.caseCode) return false;
    if (s->wordCaseClass == 3 &&
        (e.map[0] != s->wordCapitalMap[0] || e.map[1] != s->wordCapitalMap[1]))
      return false;
  }
  return true;
}

// The entry recapitalised into `out` (kRfWord bytes); its length.
int recapitalised(const Decoder& d, unsigned char* out) {
  // d.text stays lowered, because the next entry is built on its first letters. The capitals are
  // therefore put back in a copy.
  const Entry& e = d.e;
  std::memcpy(out, d.text, static_cast<size_t>(e.length));
  out[e.length] = 0;
  if (e.caseCode != 0 && d.context->attributeTable != nullptr)
    SLrecap(out, static_cast<int16_t>(e.length), e.caseCode, e.map, 0, d.context->attributeTable);
  return e.length;
}

int32_t list_add(Decoder& d, const unsigned char* text, int length) {
  RfState* s = d.state;
  // 8 is also the answer the callers read as a full list, so a state without list buffers ends
  // those requests in the same way.
  if (s->listText == nullptr || s->listOffsets == nullptr) return 8;
  return suggestion_list_add(text, static_cast<int16_t>(length), &s->listWords, s->listMax,
                             &s->listUsed, s->listSize, s->listText, s->listOffsets,
                             DuplicateCheck::kEveryWord);
}

void copy_text(unsigned char* to, uint16_t size, const unsigned char* from, int length) {
  if (to == nullptr || size == 0) return;
  // Cuts the text to the target's size less one, so the closing zero has a place.
  int n = length < size - 1 ? length : size - 1;
  if (n < 0) n = 0;
  std::memcpy(to, from, static_cast<size_t>(n));
  to[n] = 0;
}

// Fills result record `slot` from the entry; false when the records are full.
bool fill_record(Decoder& d, int slot) {
  RfState* s = d.state;
  if (s->records == nullptr || slot < 0 || slot >= d.context->recordCapacity) return false;
  RfRecord& r = s->records[slot];
  r.entryNumber = static_cast<uint32_t>(d.e.number);
  r.usage = d.e.usage;
  // The base code and part-of-speech set are cleared because they come later, with the base data.
  // A record used before would otherwise show its old values.
  r.baseCode = 0;
  std::memset(r.posSet, 0, sizeof r.posSet);
  if (s->slotCaseCodes) s->slotCaseCodes[slot] = d.e.caseCode;
  if (s->slotCapitalMaps) {
    s->slotCapitalMaps[slot][0] = d.e.map[0];
    s->slotCapitalMaps[slot][1] = d.e.map[1];
  }
  return true;
}

// Marks of kind 1: bounded by the caller's mark area.
void mark_entry(Decoder& d, uint32_t number) {
  RfState* s = d.state;
  // Numbers come from the index and may be damaged or may exceed the caller's area. Those outside
  // it are neither marked nor counted.
  if (s->entryMarks == nullptr || number >= s->entryMarksSize) return;
  // The value is or-ed in, so marks left by earlier searches remain. markCount counts the calls,
  // including those on an entry already marked.
  s->entryMarks[number] |= s->markValue;
  ++s->markCount;
}

// Bit 23 turns the 24-bit value into a run: bits 5 to 22 are the count and bits 0 to 4 the step.
// With entry number 100 and the value 0x800043, the count is 2 and the step 3, so 103 and 106 are
// marked, but not 100 itself. A step of 0 marks nothing.
void mark_numbers(Decoder& d) {
  uint32_t v = d.e.numberValue;
  if (v & 0x800000u) {
    uint32_t count = (v >> 5) & 0x3FFFF;
    uint32_t stepSize = v & 0x1F;
    uint32_t n = static_cast<uint32_t>(d.e.number);
    for (uint32_t k = 1; k <= count && stepSize != 0; ++k) {
      // Worked out in 64 bits, so that a long run cannot wrap round to low numbers. Since the
      // positions rise, the first one outside the area ends the run.
      uint64_t at = n + uint64_t{k} * stepSize;
      if (at >= d.state->entryMarksSize) break;
      mark_entry(d, static_cast<uint32_t>(at));
    }
  } else {
    mark_entry(d, static_cast<uint32_t>(d.e.number));
  }
}

// Requests 3, 11 to 18 at a complete entry.
void lookup_request(Decoder& d) {
  RfState* s = d.state;
  Entry& e = d.e;
  const uint16_t request = s->requestCode;
  if (excluded(d)) return;
  if (!e.complete) return;
  if (e.overlong) return;
  bool filtered = request == 13 || request == 14 || request == 15 || request == 17 || request == 18;
  if (filtered && !passes_usage_and_capitals(d)) return;
  // Counts the entries that got past the filters above. RFredecode sets it to -1, so the first one
  // is number 0, and takeFrom and listFrom refer to this count, not to the position in the index.
  ++s->entryIndex;
  // Request 16 takes one entry by its count. An entry with base data is not finished yet: it stays
  // matched, and end_of_base_text adds the base code and gives the answer.
  if (request == 16) {
    if (s->entryIndex < s->takeFrom) return;
    if (s->takeRecord >= d.context->recordCapacity) {
      d.answer = 10;
      return;
    }
    if (s->records != nullptr) {
      unsigned char out[kRfWord];
      int n = recapitalised(d, out);
      copy_text(s->records[s->takeRecord].text, s->recordTextSize, out, n);
      fill_record(d, s->takeRecord);
    }
    e.matched = true;
    e.pending = e.baseFollows;
    if (!e.baseFollows) d.answer = 0;
    return;
  }
  // Lists a stretch of entries, from count listFrom until the list holds listUntil words. No
  // comparison with the word is made, which is why RFdecode lets request 17 through without one.
  if (request == 15 || request == 17) {
    if (s->entryIndex < s->listFrom) return;
    unsigned char out[kRfWord];
    int n = recapitalised(d, out);
    list_add(d, out, n);
    if (s->listWords >= s->listUntil) d.answer = 0;
    return;
  }
  // Request 14 needs nothing but the count taken above.
  if (request == 14) return;
  if (request == 13) s->lastBlock = d.block;
  // Compare at the primary level.
  int common = 0;
  bool equal = false;
  // Entries of another length cannot be the word, so before a first match the costlier comparison
  // is left out for them. Requests 13 and 18 need it whatever the length.
  if (e.length == d.length || s->found || request == 13 || request == 18) {
    equal = compare_entry(d, true) == 0;
    common = equal ? (e.length < d.length ? e.length : d.length) : 0;
  }
  if (request == 18) {
    // The entry must cover the whole word. For "ice", the entry "ice" sets wordFound and reading
    // goes on; "ice cream" has a blank at position 3, which sets wordBegins and stops the request.
    if (common != d.length) return;
    if (common == e.length) {
      s->wordFound = 1;
    } else if (d.text[common] == ' ') {
      s->wordBegins = 1;
      d.answer = 0;
    }
    return;
  }
  // The first-level comparison accepts a shorter text as equal, so the lengths must agree too.
  bool match = equal && e.length == d.length;
  if (!match) {
    // Entries are in order, so one above the word means the word cannot follow in this block.
    // Request 13 lists that entry as the nearest one after the word; the others go on with the
    // next block.
    if (compare_entry(d, false) > 0) {
      if (request == 13) {
        unsigned char out[kRfWord];
        list_add(d, out, recapitalised(d, out));
        d.answer = 0;
      } else {
        d.stopBlock = true;
      }
    }
    return;
  }
  if (request == 13) {
    unsigned char out[kRfWord];
    list_add(d, out, recapitalised(d, out));
    d.answer = 0;
    return;
  }
  e.matched = true;
  if (s->decoderKind == 2 && request == 3) {
    // An entry with number 0 and base data gets no record: it leads to its base form, which
    // end_of_base_text collects. Other numbers from 0 up take a record, which stays pending while
    // base data follows.
    if (!(e.number < 0 || (e.number == 0 && e.baseFollows))) {
      if (s->slotCount >= d.context->recordCapacity) {
        d.answer = 10;
        return;
      }
      fill_record(d, s->slotCount);
      ++s->slotCount;
      e.pending = e.baseFollows;
    }
  }
  if (request == 12) return;
  // Kind 1 marks entry numbers instead of reporting a find. With sense pairs the number is not
  // marked; take_sense collects the senses.
  if (s->decoderKind == 1) {
    if (!e.senses) mark_numbers(d);
  } else {
    s->found = 1;
  }
}

void wildcard_or_anagram(Decoder& d) {
  RfState* s = d.state;
  Entry& e = d.e;
  if (e.overlong || !e.complete) return;
  // Anagrams may leave letters over, so entries shorter than the word are allowed down to the
  // caller's minimum, but none longer.
  if (s->requestCode == 6) {
    if (e.length > d.length || e.length < s->anagramMinLength) return;
  } else if (e.length < s->wildMinLength || e.length > s->wildMaxLength) {
    return;
  }
  if (!passes_usage_and_capitals(d) || excluded(d)) return;
  unsigned char out[kRfWord];
  int n = recapitalised(d, out);
  if (s->requestCode == 5) {
    unsigned char plain[kRfWord];
    // The pattern is matched against the lowered letters with a closing zero; the recapitalised
    // copy is for the list.
    std::memcpy(plain, d.text, static_cast<size_t>(e.length));
    plain[e.length] = 0;
    if (SLWildCmp(plain, d.word, d.context->doubleByteMode) != 1) return;
    // Counts matches within the block so that a paged list can resume. If the fifth match does not
    // fit, position 4 is stored, and the next call passes over matches 1 to 4 and lists the fifth.
    // The usage, capital and selection filters run before the count, so they must stay the same
    // between the pages.
    ++d.matchesInBlock;
    if (s->batchTop >= 0 && s->batchBlocks[s->batchTop] == static_cast<uint16_t>(d.block) &&
        d.matchesInBlock <= s->batchPositions[s->batchTop])
      return;
  } else if (RFanachk(d.text, static_cast<int16_t>(e.length), s->anagramLetterCounts) != 1) {
    return;
  }
  int32_t added = list_add(d, out, n);
  if (added == 8) {
    if (s->requestCode == 5 && s->batchTop >= 0)
      re_storeBatch(s, static_cast<uint16_t>(d.block), static_cast<uint16_t>(d.matchesInBlock - 1));
    d.answer = 10;
  }
}

// Corrections (requests 100 and up) walk the key being decoded: the
// driver's cursor into its key list. 0 go on, 1 pass the entry over, 2 stop
// this range (answer 10).
int compare4(const unsigned char* a, const unsigned char* b) {
  // Compares four unsigned bytes without collation, so a shorter beginning must be padded with
  // blanks first, as correction_request does.
  for (int k = 0; k < 4; ++k)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return 0;
}

// `kept` is the number of letters shared with the previous entry. The cursor points at a four-byte
// key in a list ended by a zero byte, moves forward only, and is left in st->lastKey for the
// driver and for correction_admits.
int correction_key_step(Decoder& d, const unsigned char entry4[4], int kept) {
  SfState* st = d.state->spell;
  unsigned char* cursor = st->lastKey;
  if (cursor == nullptr) return 0;
  const unsigned char* own = &st->methodKeys[0][0];
  const unsigned char* listEnd = nullptr;
  // If the list lies in the state's own array, its last key slot counts as the end, so a list
  // without a zero byte cannot carry the cursor past the array.
  if (cursor >= own && cursor < own + sizeof st->methodKeys) listEnd = own + sizeof st->methodKeys - 4;
  // The entry sorts before the next key wanted, so it is passed over and the cursor stays where it
  // is.
  if (d.e.length >= 4 && cursor[0] != 0 && compare4(entry4, cursor) < 0) return 1;
  // Four kept letters mean the same first four letters as the entry before, so the cursor has no
  // reason to move.
  if (kept >= 4) return 0;
  while (cursor[0] != 0 && cursor != listEnd && compare4(cursor, entry4) < 0) cursor += 4;
  if (cursor == listEnd) cursor[0] = 0;
  if (cursor[0] == 0) {
    // The keys are used up. 255 in place of the closing zero marks this, and correction_admits
    // does not compare a first byte of 255.
    cursor[0] = 255;
    st->lastKey = cursor;
    return 2;
  }
  const RfContext* c = d.context;
  // The key sorts above the next block's key, so the rest of this block has nothing for it. The
  // range ends with the cursor on that key.
  if (d.block < c->blockCount - 1 && c->blockKeys != nullptr &&
      compare4(cursor, c->blockKeys + 4 * (d.block + 1)) > 0) {
    st->lastKey = cursor;
    return 2;
  }
  st->lastKey = cursor;
  return 0;
}

// The pass's filters and its comparison of the entry with the word.
bool correction_admits(Decoder& d) {
  SfState* st = d.state->spell;
  const Entry& e = d.e;
  // An entry in capitals throughout, such as an abbreviation, is not proposed for a word typed
  // without capitals.
  if (e.caseCode == 2 && st->wordCaseClass == 0) return false;
  if (st->lastKey != nullptr) {
    // The entry must begin as the current key says, where a blank accepts whatever stands there.
    // The key "fi" with two blanks admits "fish" and refuses "fast" at its second letter.
    for (int k = 0; k < 4; ++k) {
      unsigned char key = st->lastKey[k];
      if (key == ' ' || (k == 0 && key == 255)) continue;
      if (k >= e.length || d.text[k] != key) return false;
    }
  }
  const unsigned char* w = d.word;
  const int wl = d.length;
  const int length = e.length;
  st->candidateLength = static_cast<int16_t>(length);
  st->wordLength = static_cast<int16_t>(wl);
  auto same_from_end = [&](int back) {
    return length >= back && wl >= back && d.text[length - back] == w[wl - back];
  };
  // Method 2 at level 0 asks for the same last letter.
  if (st->method == 2) {
    if (st->endingLevel == 0 && !same_from_end(1)) return false;
  } else if (st->method == 7) {
    // Method 7 lets a long word through when its last three letters agree: "fotograph" (9 letters)
    // and "photograph" share "aph". Otherwise level 0 asks for the last two letters, level 1 for
    // the last one, and level 2 or more for none.
    bool lastThree = wl >= 7 && same_from_end(1) && same_from_end(2) && same_from_end(3);
    if (!lastThree && st->endingLevel < 2) {
      if (!same_from_end(1)) return false;
      if (st->endingLevel == 0 && !same_from_end(2)) return false;
    }
  }
  unsigned char candidate[kRfWord];
  std::memcpy(candidate, d.text, static_cast<size_t>(length));
  candidate[length] = 0;
  SfContext* sc = d.state->spellContext;
  if (st->method == 8)
    return SFcorbr8(sc, st, candidate, static_cast<int16_t>(length), w, static_cast<int16_t>(wl)) == 1;
  return SFcorbru(sc, st, candidate, static_cast<int16_t>(length), w, static_cast<int16_t>(wl),
                  st->bruteLimits[1], st->bruteLimits[2], st->bruteLimits[3], st->bruteLimits[4],
                  st->bruteLimits[0]) == 1;
}

// A complete entry of a correction request: a proposal when it passes.
void correction_request(Decoder& d) {
  RfState* s = d.state;
  SfState* st = s->spell;
  Entry& e = d.e;
  if (st == nullptr || s->spellContext == nullptr || e.overlong) return;
  unsigned char entry4[4];
  // Entries shorter than four letters are padded with blanks so that they compare with the keys,
  // which are four bytes wide.
  for (int k = 0; k < 4; ++k) entry4[k] = k < e.length ? d.text[k] : ' ';
  // The key step comes before the length and usage filters, so the cursor keeps pace with the
  // index even where the entry itself is refused.
  int step = correction_key_step(d, entry4, e.kept);
  if (step == 1) return;
  if (step == 2) {
    d.answer = 10;
    return;
  }
  int difference = e.length - d.length;
  if (difference < 0) difference = -difference;
  // bruteLimits[0] is the largest difference in length. This cheap test spares the letter
  // comparison for entries that are much longer or shorter.
  if (difference > st->bruteLimits[0]) return;
  if (!e.complete || !passes_usage_and_capitals(d) || excluded(d)) return;
  if (!correction_admits(d)) return;
  unsigned char* candidate = st->work != nullptr ? st->work->candidateBuffer : nullptr;
  // The buffer belongs to the driver and must hold the letters and a closing zero. An entry that
  // does not fit is left out, not cut.
  if (candidate == nullptr || st->work->bufferSize <= e.length) return;
  std::memcpy(candidate, d.text, static_cast<size_t>(e.length));
  candidate[e.length] = 0;
  // The entry's own capitals, and at least the word's: a word typed with a
  // capital gets its proposals with one.
  const uint8_t wordClass = st->wordCaseClass < 3 ? st->wordCaseClass : 0;
  if ((e.caseCode != 0 || wordClass != 0) && d.context->attributeTable != nullptr)
    SLrecap(candidate, static_cast<int16_t>(e.length), e.caseCode, e.map, wordClass,
            d.context->attributeTable);
  int32_t answer = SFchkwrd(s->spellContext, st, candidate, static_cast<int16_t>(e.length), 0, nullptr);
  if (answer == 8) {
    d.answer = 11;
    return;
  }
  // Stops the range when the list has no place for another word, or no room for another text as
  // long as this one.
  if (st->listWords >= st->listMax || st->listUsed + e.length >= st->listSize) d.answer = 10;
}

// Request 12, the inflected forms of the word (lowered): the candidates are
// the entries that begin with the word's first letters (at most four), and
// the first entry past them ends the range. The word's own entries are the
// form of their part of speech (the usage byte, 1 noun to 4 adverb, gives
// the form's bit); an entry with base data is a form when its base form
// spells the word, its part-of-speech byte being the form's bit. A form is
// listed when the state's set holds its bit.
constexpr uint8_t kOwnFormBit[5] = {0, 8, 1, 13, 16};

// Bits from 32 up are refused first, since a 32-bit set cannot be shifted that far.
bool form_wanted(const RfState* s, uint8_t bit) { return bit < 32 && ((s->posSet >> bit) & 1u) != 0; }

void add_form(Decoder& d) {
  unsigned char out[kRfWord];
  if (list_add(d, out, recapitalised(d, out)) == 8) d.answer = 10;
}

void inflection_request(Decoder& d) {
  Entry& e = d.e;
  if (!e.complete || e.overlong || excluded(d)) return;
  // For "walk" the key is four letters: "walked" and "walking" are candidates, "wall" sorts after
  // them and ends the request with 0. A shorter word such as "go" uses its own length, and an
  // entry shorter than the key is passed over.
  const int key = d.length < 4 ? d.length : 4;
  const int n = e.length < key ? e.length : key;
  const int c = std::memcmp(d.text, d.word, static_cast<size_t>(n));
  if (c > 0) {
    d.answer = 0;
    return;
  }
  if (c < 0 || e.length < key) return;
  if (e.baseFollows) {
    e.matched = true;  // decided at the end of its base text
    return;
  }
  if (e.number >= 1 && e.usage >= 1 && e.usage <= 4 && e.length == d.length &&
      std::memcmp(d.text, d.word, static_cast<size_t>(d.length)) == 0 &&
      form_wanted(d.state, kOwnFormBit[e.usage]))
    add_form(d);
}

void numbers_complete(Decoder& d) {
  // Marks the entry as given to the request, so that the end of its sense pairs does not give it a
  // second time.
  d.e.handed = true;
  switch (d.state->requestCode) {
    case 5:
    case 6:
      wildcard_or_anagram(d);
      break;
    case 12:
      inflection_request(d);
      break;
    case 10:
      // Every entry with base data may be a form of the word: its base text
      // decides.
      if (d.e.complete && !d.e.overlong && d.e.baseFollows && !excluded(d)) d.e.matched = true;
      break;
    case 3: case 11: case 13: case 14: case 15: case 16: case 17: case 18:
      lookup_request(d);
      break;
    default:
      if (d.state->requestCode >= 100) correction_request(d);
      break;
  }
}

// The base form of the entry: the entry without its last d letters and the text.
void end_of_base_text(Decoder& d, int drop) {
  RfState* s = d.state;
  Entry& e = d.e;
  if (!e.matched) return;
  const uint16_t request = s->requestCode;
  if (request == 16) {
    if (s->records && s->takeRecord < d.context->recordCapacity)
      s->records[s->takeRecord].baseCode = e.baseCode;
    d.answer = 0;
    return;
  }
  // The entry "ran" with a drop of 2 and the base text "un" keeps "r" and gives "run". A drop
  // longer than the entry keeps nothing.
  int keep = e.length - drop;
  if (keep < 0) keep = 0;
  int total = keep + e.baseLength;
  // A form that does not fit is ignored. Nothing is confirmed, so a pending record stays pending.
  if (total > kRfWord - 1) return;
  unsigned char form[kRfWord];
  std::memcpy(form, d.text, static_cast<size_t>(keep));
  std::memcpy(form + keep, d.base, static_cast<size_t>(e.baseLength));
  form[total] = 0;
  if (request == 12) {
    // The base form spells the word when lowered as the entry's letters are.
    for (int i = keep; i < total; ++i)
      if (is_capital(d.context, form[i])) form[i] = static_cast<unsigned char>(form[i] + 32);
    if (total == d.length && std::memcmp(form, d.word, static_cast<size_t>(total)) == 0 &&
        form_wanted(s, s->currentPos))
      add_form(d);
    return;
  }
  if (request == 10) {
    // The part-of-speech byte was checked at the kPos step, before this text. What is listed is
    // the inflected entry, not its base form.
    if (!e.selected) return;
    if (total == d.length && std::memcmp(form, d.word, static_cast<size_t>(total)) == 0) {
      unsigned char out[kRfWord];
      if (list_add(d, out, recapitalised(d, out)) == 8) d.answer = 10;
    }
    return;
  }
  std::memcpy(s->baseText, form, static_cast<size_t>(total) + 1);
  if (e.caseCode != 0 && d.context->attributeTable != nullptr)
    SLrecap(s->baseText, static_cast<int16_t>(total), e.caseCode, e.map, 0,
            d.context->attributeTable);
  // Request 11 and entries numbered 0 collect base forms, which keep_rule then checks records
  // against. For a numbered entry the first base form found is put aside and later ones do not
  // replace it.
  if (request == 11 || e.number == 0) {
    re_addBase(s, e.baseCode);
    e.pending = false;  // a base form confirmed it
  } else if (s->firstBase[0] == 0) {
    std::memcpy(s->firstBase, s->baseText, static_cast<size_t>(total) + 1);
  }
}

// Item texts keep their record when no base form was recorded, or when the
// entry's base code is one of the recorded base form's parts of speech.
bool keep_rule(const Decoder& d, RfRecord* r) {
  const RfState* s = d.state;
  int slot = s->baseSlot < kRfBaseSlots ? s->baseSlot : 0;
  if (s->baseSlots[0][0] == 0) {
    // The set is four bytes, lowest bits first: part of speech 13 goes to byte 13 / 8 = 1, bit 13
    // % 8 = 5.
    if (r) r->posSet[d.state->currentPos / 8 % 4] |= static_cast<uint8_t>(1u << (d.state->currentPos % 8));
    return true;
  }
  uint8_t code = d.e.baseCode & 0x3F;
  const RfBasePos& pos = s->basePos[slot];
  // A base form recorded without part-of-speech codes accepts codes below 31; otherwise the code
  // must be one of those recorded.
  bool keep = pos.count == 0 ? code < 31 : false;
  for (int i = 0; i < pos.count && i < 6; ++i) keep = keep || pos.codes[i] == code;
  if (keep && r)
    for (int b = 0; b < 4; ++b) r->posSet[b] = static_cast<uint8_t>(s->basePosSets[slot] >> (8 * b));
  return keep;
}

// An item text of a matched entry goes into record slotCount - 1 + i.
void item_text_done(Decoder& d) {
  RfState* s = d.state;
  Entry& e = d.e;
  int i = e.listDone;  // 0-based
  ++e.listDone;
  if (!e.matched || s->requestCode == 10 || s->requestCode == 11 || s->requestCode == 12) return;
  // The first text goes into the record lookup_request has already counted, later ones into those
  // after it. Since keptTexts grows only for texts that are kept, the next text overwrites a
  // refused one.
  int slot = s->slotCount - 1 + e.keptTexts;
  (void)i;
  if (slot < 0 || s->records == nullptr) return;
  if (slot >= d.context->recordCapacity) {
    d.answer = 10;
    return;
  }
  RfRecord& r = s->records[slot];
  copy_text(r.text, s->recordTextSize, d.base, e.textBytes);
  if (!keep_rule(d, &r)) return;
  r.entryNumber = static_cast<uint32_t>(e.number);
  r.baseCode = e.baseCode;
  if (s->slotCaseCodes) s->slotCaseCodes[slot] = e.caseCode;
  if (s->slotCapitalMaps) {
    s->slotCapitalMaps[slot][0] = e.map[0];
    s->slotCapitalMaps[slot][1] = e.map[1];
  }
  ++e.keptTexts;
}

void end_of_entry(Decoder& d) {
  RfState* s = d.state;
  Entry& e = d.e;
  if (e.matched && e.listCount > 0 && s->requestCode != 10 && s->requestCode != 11 &&
      s->requestCode != 12 && s->slotCount > 0) {
    // The lookup counted one record for the entry. Three kept texts add two more, and none kept
    // takes that one back.
    s->slotCount = static_cast<int16_t>(s->slotCount + e.keptTexts - 1);
    if (s->slotCount < 0) s->slotCount = 0;
    if (s->records && s->slotCount < d.context->recordCapacity && s->records[s->slotCount].text)
      s->records[s->slotCount].text[0] = 0;
  }
  // A header can drop at most 63 letters. Counting a 64-letter entry as 63 lets a drop of 63 still
  // mean that nothing is kept.
  d.previousLength = e.length > 63 ? 63 : e.length;
  d.step = kHeader;
}

// After the entry's numbers: the request, then base data or the next entry.
void after_numbers(Decoder& d) {
  // An entry with sense pairs is complete only if a pair made it so; any other is complete once
  // its numbers are read.
  d.e.complete = !d.e.senses || d.e.complete;
  // The request comes before the base data, because the later steps look at the `matched` and
  // `pending` flags it sets.
  numbers_complete(d);
  if (d.e.baseFollows) {
    d.step = kBaseCode;
  } else {
    end_of_entry(d);
  }
}

// Entry numbers add up differences; damaged blocks may add more than 32 bits
// hold, which wraps instead of overflowing.
int32_t add_wrapping(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void take_number_bytes(Decoder& d) {
  Entry& e = d.e;
  const int16_t kind = d.state->decoderKind;
  if (kind == 2) {
    // Moving the 24 bits up and back spreads their sign: 0xFFFFFE becomes -2, so numbers can also
    // go down.
    int32_t diff = static_cast<int32_t>(e.numberValue << 8) >> 8;  // signed 24 bits
    // In these lists the value stands for number 0 and not for a difference. The next entry's
    // difference then counts from 0.
    if ((d.context->listFlags & 0x02) && d.context->listVersion >= 7 && e.numberValue == 0xFFFFF) {
      e.number = 0;
    } else {
      e.number = add_wrapping(e.number, diff);
    }
    e.complete = true;
  } else if (kind == 1) {
    // In kind 1 bit 23 marks a run, which mark_numbers unpacks from the current number. Without
    // own letters the entry is the word before or a beginning of it, and the value is added; with
    // own letters it is the number itself.
    if (e.numberValue & 0x800000u) {
      // A run of marks; the number stays.
    } else if (!e.ownLetters) {
      e.number = add_wrapping(e.number, static_cast<int32_t>(e.numberValue));
    } else {
      e.number = static_cast<int32_t>(e.numberValue);
    }
    // With terminator 5 the sense pairs still to come decide whether the entry is complete.
    e.complete = e.terminator != 5;
  } else {
    e.complete = true;
  }
}

// A sense pair of kind 1 (terminator 5).
bool take_sense(Decoder& d, uint16_t pair) {
  RfState* s = d.state;
  Entry& e = d.e;
  if (pair == 0xFFFF) return false;
  bool bit13 = (pair & 0x2000) || (pair & 0x8000);
  // With mark value 3 each pair is a difference from the sense before, and the first pair hands
  // the entry to the request, since `matched` must be known before a sense can be collected. With
  // other values a pair without bits 13 and 15 is what completes the entry.
  if (s->markValue == 3) {
    uint16_t sense = static_cast<uint16_t>(pair + e.previousSense);
    e.previousSense = sense;
    e.complete = true;
    if (!e.handed) numbers_complete(d);  // the first pair completes the entry
    // The letters are compared again as bytes, because the request may have matched at the first
    // collation level only. A sense lower than the highest so far is left out.
    if (e.matched && e.length == d.length && std::memcmp(d.text, d.word, e.length) == 0 &&
        !excluded(d) && (sense & 0x1FFF) >= e.highestSense) {
      e.highestSense = sense & 0x1FFF;
      if (s->senseList && s->senseCount < s->senseCapacity && s->senseCount < kRfMaxSenses) {
        // Entry number and sense share one value, the sense in the low 14 bits: entry 5 with sense
        // 3 gives 5 * 16384 + 3 = 81923.
        s->senseList[s->senseCount].value =
            static_cast<uint32_t>(e.number) * 16384u + (sense & 0x3FFF);
        s->senseList[s->senseCount].tag = s->senseTag;
        ++s->senseCount;
      }
    }
  } else if (!bit13) {
    e.complete = true;
  }
  return true;
}

void feed(Decoder& d, unsigned char byte) {
  RfState* s = d.state;
  Entry& e = d.e;
  switch (d.step) {
    case kHeader:
      begin_entry(d, byte);
      return;
    case kLetters:
      // Among the letters, byte 7 is passed over, 10 announces base data, other bytes above 6 are
      // letters, and 0 to 6 end the letters. That last byte is kept, because it also tells how
      // many bytes to skip or that senses follow.
      if (byte == 7) return;
      if (byte == 10) {
        e.baseFollows = true;
        return;
      }
      if (byte > 6) {
        add_letter(d, byte);
        return;
      }
      e.terminator = byte;
      e.numberValue = 0;
      e.numberBytes = 0;
      if (s->decoderKind == 1) {
        d.skip = 0;
        e.numberNeeded = 3;
        e.senses = byte == 5;
        d.step = kNumbers;
      } else {
        d.step = kUsage;
      }
      return;
    case kUsage:
      // The byte is there whether or not the flag is set. Without the flag it is read and dropped,
      // and usage stays 0.
      if (d.context->indexFlags & 0x20) e.usage = byte;
      // The terminator is the number of bytes to drop, at least one for kind 0. In kind 2 with
      // terminator 2, the usage byte is followed by two dropped bytes and three number bytes.
      d.skip = s->decoderKind == 0 ? (e.terminator < 1 ? 1 : e.terminator) : e.terminator;
      e.numberNeeded = s->decoderKind == 2 ? 3 : 0;
      d.step = kNumbers;
      if (d.skip == 0 && e.numberNeeded == 0) {
        take_number_bytes(d);
        after_numbers(d);
      }
      return;
    case kNumbers:
      if (d.skip > 0) {
        // Where no number bytes are wanted, the last dropped byte completes the entry.
        if (--d.skip == 0 && e.numberNeeded == 0) {
          take_number_bytes(d);
          after_numbers(d);
        }
        return;
      }
      if (e.numberBytes < e.numberNeeded) {
        // The highest byte comes first. With sense pairs the step stays at kNumbers, and the bytes
        // after the third are taken in twos.
        e.numberValue = (e.numberValue << 8) | byte;
        if (++e.numberBytes < e.numberNeeded) return;
        take_number_bytes(d);
        if (!e.senses) after_numbers(d);
        return;
      }
      // Sense pairs.
      e.sensePair[e.senseBytes++] = byte;
      if (e.senseBytes < 2) return;
      e.senseBytes = 0;
      if (!take_sense(d, lingu::read_be16(e.sensePair))) {
        // An entry that no pair completed is passed over.
        if (e.complete && !e.handed) numbers_complete(d);
        if (e.baseFollows) {
          d.step = kBaseCode;
        } else {
          end_of_entry(d);
        }
      }
      return;
    case kBaseCode:
      e.baseCode = byte;
      e.baseLength = 0;
      e.baseEscape = false;
      d.step = (d.context->indexFlags & 0x04) ? kPos : kBaseText;
      return;
    case kPos:
      if (e.matched && s->requestCode == 10) {
        // The part of speech must be in the wanted set and the low six bits of the base code must
        // equal posValue. end_of_base_text lists nothing for request 10 without this.
        e.selected = byte < 32 && (s->posSet >> byte & 1u) && (e.baseCode & 0x3F) == s->posValue;
      }
      s->currentPos = byte;
      d.step = kBaseText;
      return;
    case kBaseText:
      // Bytes from 32 up are text, and a lower one ends it and gives the letters to drop. 31
      // announces that the next byte is the count whatever its value, so a drop of 40 is written
      // as 31, 40.
      if (!e.baseEscape && byte >= 32) {
        if (e.baseLength < kMaxBase) d.base[e.baseLength++] = byte;
        return;
      }
      if (!e.baseEscape && byte == 31) {
        e.baseEscape = true;
        return;
      }
      e.baseEscape = false;
      end_of_base_text(d, byte);
      if (d.answer >= 0) return;
      d.step = (d.context->indexFlags & 0x08) ? kItemCount : kListCount;
      return;
    case kItemCount:
      e.itemGroups = byte;
      e.itemBytes = 0;
      d.step = byte != 0 ? kItemGroup : kListCount;
      return;
    case kItemGroup:
      // A group is five bytes: a part-of-speech bit and a four-byte item key.
      e.itemGroup[e.itemBytes++] = byte;
      if (e.itemBytes < 5) return;
      e.itemBytes = 0;
      // The item keys are the word's own: an entry that only begins like it
      // gives none.
      if (e.matched && s->requestCode == 12 && e.itemGroup[0] < 32 &&
          (s->posSet >> e.itemGroup[0] & 1u) && (e.baseCode & 0x3F) == s->posValue &&
          (e.number == 0 || static_cast<uint32_t>(e.number) == s->numberFilter) &&
          e.length == d.length && std::memcmp(d.text, d.word, static_cast<size_t>(d.length)) == 0) {
        bool known = false;
        for (int k = 0; k < s->itemKeyCount; ++k)
          known = known || std::memcmp(s->itemKeys[k], e.itemGroup + 1, 4) == 0;
        if (!known) {
          // A full key table fails the request with 8 instead of handing back an incomplete set.
          if (s->itemKeyCount >= kRfItemKeys) {
            d.answer = 8;
            return;
          }
          std::memcpy(s->itemKeys[s->itemKeyCount++], e.itemGroup + 1, 4);
        }
      }
      if (--e.itemGroups == 0) d.step = kListCount;
      return;
    case kListCount:
      e.listCount = byte;
      e.listDone = 0;
      e.keptTexts = 0;
      e.textBytes = 0;
      if (byte == 0) {
        // An entry without item texts keeps or withdraws its record.
        if (e.matched && e.pending && e.number >= 1 && s->slotCount > 0 &&
            !keep_rule(d, s->records ? &s->records[s->slotCount - 1] : nullptr))
          --s->slotCount;
        e.pending = false;
        end_of_entry(d);
      } else {
        d.step = kItemText;
      }
      return;
    case kItemText:
      if (byte != 0) {
        // Item texts are read into the base buffer, which is free again because end_of_base_text
        // has already used the base text. A zero byte ends each text.
        if (e.textBytes < kMaxBase) d.base[e.textBytes++] = byte;
        return;
      }
      item_text_done(d);
      e.textBytes = 0;
      if (e.listDone >= e.listCount) {
        e.pending = false;
        end_of_entry(d);
      }
      return;
    default:
      return;
  }
}

// Reads block `block` into the state's buffer (or points at the blocks held
// in memory); false when it cannot be read.
const unsigned char* read_block(Decoder& d, int16_t block) {
  RfContext* c = d.context;
  RfState* s = d.state;
  if (block < 0 || block >= c->blockCount || c->blockSize == 0) return nullptr;
  if (c->blockData != nullptr) {
    size_t at = size_t(block) * c->blockSize;
    // The whole block must lie inside the data in memory, because the decoder reads up to
    // blockSize.
    if (at + c->blockSize > c->blockDataSize) return nullptr;
    s->heldBlock = block;
    return c->blockData + at;
  }
  if (s->blockBuffer == nullptr) return nullptr;
  // The buffer still holds this block from an earlier call, so the file is not read again.
  if (s->heldBlock == block) return s->blockBuffer;
  // The read overwrites the buffer, so the old number is withdrawn first. If the read fails, a
  // later call will not take the half-filled buffer for a block.
  s->heldBlock = -1;
  uint32_t got = 0;
  uint64_t offset = c->blockBase + uint64_t(block) * c->blockSize;
  if (offset > 0xFFFFFFFFu || SLSeek(c->indexFile, static_cast<uint32_t>(offset), 0) != 0 ||
      SLHRead(c->indexFile, c->blockSize, s->blockBuffer, &got) != 0 || got != c->blockSize)
    return nullptr;
  s->heldBlock = block;
  return s->blockBuffer;
}

// Expands the codes of one block into the step machine. Answers false when
// the block's codes are damaged.
bool decode_block(Decoder& d, const unsigned char* bytes, bool searchPhase, bool* aboveWord) {
  // In the search phase it stops at the end of the first entry's letters and reports through
  // `aboveWord` whether that entry is at or above the word. No request has seen the entry by then,
  // so the block can be decoded again in full. `aboveWord` may be null outside that phase.
  RfContext* c = d.context;
  const int width = c->codeWidth;
  if (width < 1 || width > 16 || c->codeTable == nullptr || c->codeLengths == nullptr) return false;
  const uint32_t totalBits = uint32_t{c->blockSize} * 8;
  uint32_t bit = 0;
  uint16_t stack[kExpansionStack];
  d.previousLength = 0;
  d.step = kHeader;
  // A block is decoded on its own: its first entry keeps no letters and its numbers count from 0.
  d.e = Entry{};
  d.stopBlock = false;
  d.matchesInBlock = 0;
  bool firstTerminator = true;
  const RfExpansions* x = d.state->expansions;
  // The ready-made expansions serve only if they were built from this very table. Otherwise the
  // codes are expanded on the stack below.
  if (x != nullptr && (x->codeTable != c->codeTable || x->codeCount != c->codeCount)) x = nullptr;
  while (bit + width <= totalBits) {
    // The code's bits lie in at most three bytes from bit's byte on.
    const uint32_t at = bit >> 3;
    const uint32_t size = c->blockSize;
    uint32_t window = uint32_t{bytes[at]} << 16;
    if (at + 1 < size) window |= uint32_t{bytes[at + 1]} << 8;
    if (at + 2 < size) window |= bytes[at + 2];
    // For 12-bit codes at bit 12, the window starts at byte 1 and the shift is 24 - 4 - 12 = 8,
    // which leaves the low half of byte 1 and the whole of byte 2. A width of 16 at bit offset 7
    // needs 23 bits, so 24 are enough.
    const uint32_t code = (window >> (24 - (bit & 7) - width)) & ((1u << width) - 1);
    bit += static_cast<uint32_t>(width);
    // Code 0 ends the block before its bytes run out; what follows it is not read.
    if (code == 0) break;
    if (code >= c->codeCount) return false;
    if (x != nullptr && x->flat[code]) {
      for (uint32_t i = x->begin[code]; i < x->begin[code + 1]; ++i) {
        Step before = d.step;
        feed(d, x->bytes[i]);
        if (searchPhase && firstTerminator && before == kLetters && d.step != kLetters) {
          firstTerminator = false;
          *aboveWord = compare_entry(d, false) >= 0;
          return true;
        }
        if (d.answer >= 0 || d.stopBlock) return true;
      }
      continue;
    }
    int top = 0;
    stack[top++] = static_cast<uint16_t>(code);
    while (top > 0) {
      uint32_t k = stack[--top];
      // Catches a 0 inside a pair as well, which the test on `first` and `second` lets onto the
      // stack.
      if (k == 0 || k >= c->codeCount) return false;
      if (k <= static_cast<uint32_t>(c->literalLimit)) {
        uint32_t offset = lingu::read_le16(c->codeTable + 2 * k);
        uint32_t length = c->codeLengths[k];
        if (offset + length > c->codeTextSize) return false;
        for (uint32_t i = 0; i < length; ++i) {
          Step before = d.step;
          feed(d, c->codeText[offset + i]);
          if (searchPhase && firstTerminator && before == kLetters && d.step != kLetters) {
            firstTerminator = false;
            *aboveWord = compare_entry(d, false) >= 0;
            return true;
          }
          if (d.answer >= 0 || d.stopBlock) return true;
        }
      } else {
        // A pair packs two 12-bit codes into three bytes. With table bytes 0x34, 0x12 and length
        // byte 0x56, the first is 0x123 and the second 0x456.
        uint32_t first = (uint32_t{c->codeTable[2 * k + 1]} << 4) | (c->codeTable[2 * k] >> 4);
        uint32_t second = (uint32_t{c->codeTable[2 * k] & 15u} << 8) | c->codeLengths[k];
        // Both parts must be lower than the code itself, which makes the expansion come to an end
        // even in a damaged table.
        if (first >= k || second >= k || top + 2 > kExpansionStack) return false;
        // The second part goes on the stack first, so that the first comes off first and the bytes
        // keep their order.
        stack[top++] = static_cast<uint16_t>(second);
        stack[top++] = static_cast<uint16_t>(first);
      }
    }
  }
  // A block with no finished entry does not count as above the word, so the search moves on.
  if (searchPhase) *aboveWord = false;
  return true;
}

}  // namespace

namespace {

void make_expansions(const RfContext* c, RfExpansions* out) {
  if (c == nullptr || c->codeTable == nullptr || c->codeLengths == nullptr || c->codeCount == 0) return;
  const uint32_t n = c->codeCount;
  out->codeTable = c->codeTable;
  out->codeCount = c->codeCount;
  out->begin.assign(n + 1, 0);
  out->flat.assign(n, 0);
  // Codes refer to lower codes only: each expansion is made from two made
  // before it. `slack` is the room on the decoder's stack a code needs.
  std::vector<uint32_t> at(n, 0), length(n, 0), slack(n, 0);
  // Starts at 1, because code 0 is the end of a block.
  for (uint32_t k = 1; k < n; ++k) {
    at[k] = static_cast<uint32_t>(out->bytes.size());
    if (k <= static_cast<uint32_t>(c->literalLimit)) {
      const uint32_t offset = lingu::read_le16(c->codeTable + 2 * k);
      const uint32_t len = c->codeLengths[k];
      // A code that is damaged or expands to more than 255 bytes is left out with flat at 0.
      // decode_block then expands it itself and reports damage where it finds it.
      if (offset + len > c->codeTextSize || len > 255) continue;
      out->bytes.insert(out->bytes.end(), c->codeText + offset, c->codeText + offset + len);
      length[k] = len;
    } else {
      const uint32_t first = (uint32_t{c->codeTable[2 * k + 1]} << 4) | (c->codeTable[2 * k] >> 4);
      const uint32_t second = (uint32_t{c->codeTable[2 * k] & 15u} << 8) | c->codeLengths[k];
      if (first == 0 || second == 0 || first >= k || second >= k || !out->flat[first] ||
          !out->flat[second])
        continue;
      // While the first part is expanded, the second waits on the stack, hence the 1 added. A pair
      // of two literals needs 2 places; a pair whose first part is such a pair needs 1 + 2 = 3.
      const uint32_t need = std::max({2u, 1 + slack[first], slack[second]});
      if (need > static_cast<uint32_t>(kExpansionStack) || length[first] + length[second] > 255) continue;
      slack[k] = need;
      // Positions instead of pointers, because push_back may move the bytes being copied.
      const std::vector<unsigned char>::size_type a = at[first], b = at[second];
      for (uint32_t i = 0; i < length[first]; ++i) {
        const unsigned char ch = out->bytes[a + i];
        out->bytes.push_back(ch);
      }
      for (uint32_t i = 0; i < length[second]; ++i) {
        const unsigned char ch = out->bytes[b + i];
        out->bytes.push_back(ch);
      }
      length[k] = length[first] + length[second];
    }
    out->flat[k] = 1;
  }
  // Offsets in code order; a code left out has none.
  std::vector<unsigned char> ordered;
  ordered.reserve(out->bytes.size());
  for (uint32_t k = 0; k < n; ++k) {
    out->begin[k] = static_cast<uint32_t>(ordered.size());
    if (out->flat[k])
      ordered.insert(ordered.end(), out->bytes.begin() + at[k], out->bytes.begin() + at[k] + length[k]);
  }
  // One entry past the last code, so that begin[code + 1] is valid for the highest code too.
  out->begin[n] = static_cast<uint32_t>(ordered.size());
  out->bytes.swap(ordered);
}

}  // namespace

// Fills `out` for this context's code table, or leaves it empty when there is no table or no
// memory. An empty one has a null codeTable, which decode_block takes as no match. The match is
// made on the table's address and code count, so changed contents at the same address need a new
// call.
void RFmakeExpansions(const RfContext* c, RfExpansions* out) {
  *out = RfExpansions{};
  try {
    make_expansions(c, out);
  } catch (const std::bad_alloc&) {
    *out = RfExpansions{};   // the decoder expands the codes itself
  }
}

// Decodes the blocks from `block` to `block` + `count`, both included, so a count of 0 reads one
// block. Answers 8 for missing arguments, unreadable or damaged blocks, and 11 for a bad length, a
// cancelled run or nothing found. Otherwise it gives the request's own answer, or 10 when there
// are results.
int32_t RFredecode(const unsigned char* word, int16_t length, int16_t block, int16_t count,
                   RfContext* context, RfState* state) {
  if (context == nullptr || state == nullptr || word == nullptr) return 8;
  if (length < 0 || length > 127) return 11;
  Decoder d;
  d.word = word;
  d.length = length;
  d.context = context;
  d.state = state;
  if (context->collationTable == nullptr) return 8;
  d.asked.table = context->collationTable;
  d.entry.table = context->collationTable;
  if (RFColCSetString(&d.asked, word, static_cast<uint16_t>(length)) != 0) return 11;
  RFColCSetString(&d.entry, word, 0);
  // Just these fields are reset. The found flag, the record count and the lists carry on from what
  // the caller left in them, so results can build up over several calls.
  state->cancelled = 0;
  state->readFailed = 0;
  state->lastBlockDone = 0;
  state->entryIndex = -1;
  if (count < 0) count = 0;
  if (state->requestCode != 5) {
    state->progressTotal = static_cast<int16_t>(count + 1);
    state->progressDone = 0;
  }
  // For requests 3 and 11 the blocks are first searched by their opening entries, starting one
  // after the first block, so that blocks wholly before the word need not be decoded in full.
  bool search = (state->requestCode == 3 || state->requestCode == 11) && count > 0;
  int32_t b = block;
  int32_t last = int32_t{block} + count;
  if (search) {
    b = block + 1;
    state->progressTotal = static_cast<int16_t>(state->progressTotal + 1);
  }
  if (last >= context->blockCount) last = context->blockCount - 1;
  for (; b <= last; ++b) {
    // No call is made for a first block that is already in the buffer.
    if (state->progress != nullptr && !(b == block && state->heldBlock == block)) {
      uint32_t done = static_cast<uint32_t>(state->progressDone);
      uint32_t total = static_cast<uint32_t>(state->progressTotal);
      // Corrections count in passes: every pass walks the whole index once.
      if (state->requestCode >= 100 && state->spell != nullptr && state->progressTotal > 0) {
        const uint32_t blocks = static_cast<uint32_t>(context->blockCount);
        const uint32_t pass = state->spell->passNumber > 0 ? static_cast<uint32_t>(state->spell->passNumber) : 0;
        // With 200 blocks and 8 passes, pass 2 at 5 of 10 steps reports 2 * 200 + 5 * 200 / 10 =
        // 500 of 1600.
        done = pass * blocks + done * blocks / static_cast<uint32_t>(state->progressTotal);
        total = uint32_t{context->passCount} * blocks;
      }
      uint32_t stop = state->progress(done, total);
      ++state->progressDone;
      if (stop != 0) {
        state->cancelled = 1;
        return 11;
      }
    }
    d.block = static_cast<int16_t>(b);
    const unsigned char* bytes = read_block(d, static_cast<int16_t>(b));
    if (bytes == nullptr) {
      state->heldBlock = -1;
      state->readFailed = 1;
      return 8;
    }
    if (search) {
      bool above = false;
      if (!decode_block(d, bytes, true, &above)) {
        state->readFailed = 1;
        return 8;
      }
      // With a range from block 10, if block 12 opens at or above the word, b becomes 10 and the
      // loop's step makes it 11. Full decoding then starts from there.
      if (above) {
        search = false;
        b = b - 2;  // the word may begin in the block before
        if (b < int32_t{block} - 1) b = block - 1;
        continue;
      }
      // When no block opens above the word, the last one of the range may still hold it and is
      // decoded in full below.
      if (b < last) continue;
      search = false;
    }
    if (!decode_block(d, bytes, false, nullptr)) {
      state->readFailed = 1;
      return 8;
    }
    if (d.answer >= 0) return d.answer;
    // A matched entry whose base data did not confirm it is withdrawn.
    if (d.e.matched && d.e.pending && state->slotCount > 0) --state->slotCount;
    // Tells the caller that the range was read to its end and not stopped early by an answer.
    if (b == last) state->lastBlockDone = 1;
  }
  // A paged wildcard list notes where the range ended.
  if (state->requestCode == 5 && state->batchTop >= 0)
    re_storeBatch(state, static_cast<uint16_t>(last + 1), static_cast<uint16_t>(d.matchesInBlock));
  // These answers hold when no entry stopped the range. Request 18 reports through wordFound and
  // wordBegins, and for request 13 no entry was at or above the word.
  switch (state->requestCode) {
    case 18:
      return 0;
    case 13:
      return 11;
    case 5:
    case 6:
      return state->listWords > 0 ? 10 : 11;
    default:
      break;
  }
  // Kind 1 answers 10 even without a match; markCount and the sense list show what was found.
  if (state->decoderKind == 1) return 10;
  if (state->found) return 10;
  if (state->decoderKind == 2 &&
      (state->listWords > 0 || state->slotCount > 0 || state->baseSlots[0][0] != 0))
    return 10;
  return 11;
}

// RFredecode with a check of the word's length: an empty word gives 11, except for request 17,
// which lists entries without comparing them with a word.
int32_t RFdecode(const unsigned char* word, int16_t length, int16_t block, int16_t count,
                 RfContext* context, RfState* state) {
  if (state == nullptr) return 8;
  if (state->requestCode != 17 && length < 1) return 11;
  return RFredecode(word, length, block, count, context, state);
}

// Finds the block and the position in it of entry `number`. Block b holds the numbers from f[b] +
// 1 on: with first numbers 0, 100, 250, number 120 is in block 1 at position 120 - 100 - 1 = 19,
// and number 100 is still in block 0 at position 99. On failure both results stay at 65535.
int32_t RFnbis(uint32_t number, uint16_t* block, uint16_t* position, const RfContext* context) {
  *block = 65535;
  *position = 65535;
  if (context == nullptr || context->blockFirstNumbers == nullptr || context->blockCount < 1)
    return 8;
  const uint32_t* f = context->blockFirstNumbers;
  int lo = 0, hi = context->blockCount - 1, found = 0;
  while (hi - lo >= 2) {
    int mid = (hi + lo) / 2;
    if (number < f[mid]) {
      hi = mid;
    } else if (number == f[mid] + 1) {
      found = mid;
      break;
    } else if (number == f[mid]) {
      found = mid - 1;
      break;
    } else {
      lo = mid;
      found = mid;
    }
  }
  // The loop stops with two neighbouring blocks left and has not tested the upper one, which may
  // be the last of the index.
  int b = number <= f[hi] ? found : hi;
  // A number at or before the first block's start names no entry.
  if (number <= f[b]) return 8;
  *block = static_cast<uint16_t>(b);
  *position = static_cast<uint16_t>(number - f[b] - 1);
  return 0;
}

// Clears the part-of-speech codes and sets of the base slots. The base texts in baseSlots remain.
void RFClrPOS(RfState* state) {
  for (int i = 0; i < kRfBaseSlots; ++i) {
    state->basePos[i] = RfBasePos{};
    state->basePosSets[i] = 0;
  }
}

// Records the base form in state->baseText with its part of speech. The same text shares one slot,
// the first empty slot ends the search, and with no slot left the form is dropped.
void re_addBase(RfState* state, uint8_t code) {
  int slot = 0;
  for (; slot < kRfBaseSlots; ++slot) {
    if (state->baseSlots[slot][0] == 0) break;
    if (std::strcmp(reinterpret_cast<const char*>(state->baseSlots[slot]),
                    reinterpret_cast<const char*>(state->baseText)) == 0)
      break;
  }
  if (slot == kRfBaseSlots) return;
  if (state->baseSlots[slot][0] == 0) {
    size_t n = strnlen(reinterpret_cast<const char*>(state->baseText), kRfWord - 1);
    std::memcpy(state->baseSlots[slot], state->baseText, n);
    state->baseSlots[slot][n] = 0;
  }
  RfBasePos& pos = state->basePos[slot];
  uint8_t c = code % 64;
  bool known = false;
  for (int i = 0; i < pos.count; ++i) known = known || pos.codes[i] == c;
  // Code 0 and codes already there are not added, and a slot holds at most six.
  if (c != 0 && !known && pos.count < 6) pos.codes[pos.count++] = c;
  if (state->currentPos < 32) state->basePosSets[slot] |= uint32_t{1} << state->currentPos;
}

// Answers 1 for an entry to leave out and 0 for one to admit. A set bit in the map admits: number
// 19 is bit 3 of byte 2. Numbers beyond the map are left out, and with the selection off or no
// map, nothing is.
int32_t RFtoclix(const RfState* state, uint32_t number) {
  if (state->excludeOn == 0 || state->excludeMap == nullptr) return 0;
  if (number / 8 >= state->excludeMapSize) return 1;
  return (state->excludeMap[number / 8] >> (number % 8)) & 1 ? 0 : 1;
}

void re_storeBatch(RfState* state, uint16_t block, uint16_t position) {
  // With the table full, the oldest point is shifted out and the top moves back one, so that the
  // step below lands on the last place.
  if (state->batchTop >= kRfBatchPoints - 1) {
    std::memmove(state->batchBlocks, state->batchBlocks + 1, (kRfBatchPoints - 1) * sizeof(uint16_t));
    std::memmove(state->batchPositions, state->batchPositions + 1,
                 (kRfBatchPoints - 1) * sizeof(uint16_t));
    state->batchTop = kRfBatchPoints - 2;
  }
  ++state->batchTop;
  if (state->batchTop < 0) state->batchTop = 0;
  state->batchBlocks[state->batchTop] = block;
  state->batchPositions[state->batchTop] = position;
}

// Gives the position of the first differing byte and the difference there: "cat" against "car"
// gives 2 and 2. Equal texts give 0 and 0, so a position of 0 alone does not tell them from texts
// that differ at once; the difference does.
void re_CMsimtst(const unsigned char* a, const unsigned char* b, int16_t* position,
                 int16_t* difference) {
  int16_t i = 0;
  while (a[i] != 0 && a[i] == b[i] && i < 32767) ++i;
  *position = a[i] == 0 && b[i] == 0 ? 0 : i;
  *difference = static_cast<int16_t>(a[i] - b[i]);
  if (a[i] == 0 && b[i] == 0) *difference = 0;
}

// Finds where to start decoding for the word's letters `first` to `last`, both included. It
// answers a block and puts in `count` how many more blocks to read, which fit the arguments of
// RFdecode. Without an index both are 0.
int16_t RFbisrch(const unsigned char* word, int16_t first, int16_t last, uint16_t* count,
                 const RfContext* context) {
  if (count != nullptr) *count = 0;
  if (context == nullptr || context->blockKeys == nullptr || context->blockCount < 1) return 0;
  int keyLength = context->indexKeyLength < 1 ? 1 : context->indexKeyLength > 4 ? 4 : context->indexKeyLength;
  // A short word is padded with blanks. The keys in the table are four bytes apart whatever the
  // key length compared.
  unsigned char key[5] = {' ', ' ', ' ', ' ', 0};
  int copied = 0;
  if (word != nullptr)
    for (int p = first; copied < keyLength && p <= last && word[p] != 0; ++p) key[copied++] = word[p];
  auto compare = [&](int blockIndex) {
    const unsigned char* k = context->blockKeys + 4 * blockIndex;
    if (context->listVersion != 0 && context->collationTable != nullptr) {
      unsigned char a[5], b[5];
      std::memcpy(a, key, 4);
      std::memcpy(b, k, 4);
      a[keyLength] = b[keyLength] = 0;
      return static_cast<int>(RFstrnord(a, b, context->collationTable, static_cast<int16_t>(keyLength)));
    }
    return std::memcmp(key, k, static_cast<size_t>(keyLength));
  };
  const int blocks = context->blockCount;
  int lo = 0, hi = blocks - 1, found = 0;
  // The last block whose key is below the word's, or an equal one.
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = compare(mid);
    if (c > 0) {
      // Remembered as the best block so far: if no key is equal, the last one below the word's key
      // is where the word would be.
      found = mid;
      lo = mid + 1;
    } else if (c < 0) {
      hi = mid - 1;
    } else {
      found = mid;
      break;
    }
  }
  // Equal keys can run over several blocks, and the word may already begin in the block before
  // them. With the keys "aa", "ba", "ba", "ca" and the word key "ba", the search hits block 1,
  // steps back to 0 and counts up to block 2, so the answer is 0 with a count of 2.
  int n = 0;
  while (found > 0 && compare(found) == 0) --found, ++n;
  while (found + n + 1 < blocks && compare(found + n + 1) == 0) ++n;
  if (count != nullptr) *count = static_cast<uint16_t>(n);
  return static_cast<int16_t>(found);
}
