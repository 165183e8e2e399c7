/*
 * Turns listed words into lexicon entries and gives each one the number of a shared attribute
 * record. make_entries removes repeated spellings, merges the dialect bits of two lists and hands
 * the result to finish_entries, which sorts the entries and numbers the distinct records. Callers
 * that later change letters, codes or bits run finish_entries again, because order and numbers are
 * derived from those fields. Case is split off on the way: the stored letters are small, while the
 * case code and capital map keep what was lost.
 */
#include "tools/lingu-build/lexicon_entries.h"

#include "tools/lingu-build/english_articles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"

namespace lingu::build {
namespace {

// memcmp compares bytes as unsigned values, so an accented letter at 0xE4 sorts after "z" at 0x7A
// whatever the sign of char. When one word begins the other, the shorter comes first: "car" before
// "card".
int compare_bytes(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Case code and spelling break ties between equal letters, so the order does not depend on the
// order of the input list.
bool entry_before(const LexiconEntry& a, const LexiconEntry& b) {
  const int c = compare_bytes(a.letters, b.letters);
  if (c != 0) return c < 0;
  if (a.caseCode != b.caseCode) return a.caseCode < b.caseCode;
  return compare_bytes(a.spelling, b.spelling) < 0;
}

// English usage kinds (byte 6 bits 3-5) as the decoder's usage test reads
// them: kind 1 gives usage 128 (the first dialect), kind 2 gives 64 + 32 (the
// second), kind 3 gives 128 + 64 + 32 + 16 (every dialect).
uint8_t english_usage_kind(uint8_t dialects) {
  // No dialect bits and both bits fall through to the same answer, kind 3.
  const bool first = (dialects & kDialectFirst) != 0;
  const bool second = (dialects & kDialectSecond) != 0;
  if (first && !second) return 1;
  if (second && !first) return 2;
  return 3;
}

}  // namespace

uint8_t capitalisation_class(const std::string& word, const uint32_t* attributes, uint32_t map[2]) {
  map[0] = map[1] = 0;
  int capitals = 0;
  int others = 0;
  bool initial = false;
  std::size_t cursor = 0;  // moves past every byte that is not a letter
  for (std::size_t i = 0; i < word.size(); ++i) {
    const uint32_t a = attributes[static_cast<unsigned char>(word[i])];
    if ((a & kAttrCapital) != 0) {
      ++capitals;
      map_set(map, static_cast<int>(i));
      // cursor equals i only while everything before i was a non-letter. In "'Tis" the apostrophe
      // moves it to 1, so the T at position 1 counts as initial.
      if (cursor == i) initial = true;
    } else if ((a & (kAttrSmall | kAttrCaseless)) != 0) {
      ++others;
    } else {
      ++cursor;
    }
  }
  // This test must come before the others: "A" is initial, not all capitals, and "Haus" is
  // initial, not mixed. "USA" fails it with three capitals and gets 2, and "O'Brien" gets 3.
  if (initial && capitals == 1) return 1;
  if (others > 0 && capitals > 0) return 3;
  if (capitals > 0) return 2;
  return 0;
}

namespace {

AttributeRecord plain_record(int16_t language, uint8_t caseCode, uint8_t dialects, uint8_t article) {
  AttributeRecord r{};
  r[2] = static_cast<uint8_t>((caseCode & 7u) << 5);  // word class 0
  if (language == kEnglish) {
    r[6] = static_cast<uint8_t>(english_usage_kind(dialects) << 3);
    r[1] = static_cast<uint8_t>((article & 3u) << 1);
  } else {
    // Shifting by 3 puts 0x80 on bit 4 and 0x40 on bit 3. No dialect is widened to 0xF0, which
    // gives 0x1E, all four usage bits.
    const uint8_t usage = dialects == 0 ? 0xF0 : dialects;
    r[0] = static_cast<uint8_t>((usage >> 3) & 0x1E);
  }
  return r;
}

}  // namespace

AttributeRecord attribute_record(int16_t language, uint8_t caseCode, uint8_t dialects,
                                 uint8_t cliticCode, uint8_t article) {
  AttributeRecord r = plain_record(language, caseCode, dialects, article);
  if (cliticCode == 0) return r;
  constexpr int16_t kPortuguese = 12, kSpanish = 8;
  // For code 0x23 outside Portuguese, the enclitic kind is 2 and the proclitic kind 3, which adds
  // 0x10 to byte 1 and 0x06 to byte 4.
  const unsigned enclitic = language == kPortuguese ? cliticCode & 7u : (cliticCode >> 4) & 7u;
  const unsigned proclitic = language == kPortuguese ? 0 : cliticCode & 15u;
  r[1] = static_cast<uint8_t>(r[1] | (enclitic << 3));
  r[4] = static_cast<uint8_t>(r[4] | (proclitic << 1));
  if (language == kSpanish && (cliticCode & 0x80) != 0) r[4] = static_cast<uint8_t>(r[4] | 1);
  return r;
}

LexiconEntry make_entry(const std::string& engineWord, const uint32_t* attributes) {
  LexiconEntry e;
  e.spelling = engineWord;
  e.caseCode = capitalisation_class(engineWord, attributes, e.capitalMap);
  e.letters = engineWord;
  for (char& c : e.letters) {
    const auto b = static_cast<unsigned char>(c);
    // In the engine's sets a small letter lies 32 above its capital, so the letters keep the
    // length of the spelling and capital map positions fit both.
    if ((attributes[b] & kAttrCapital) != 0) c = static_cast<char>(b + 32);
  }
  return e;
}

void finish_entries(std::vector<LexiconEntry>& entries, std::vector<AttributeRecord>& records,
                    int16_t language) {
  std::sort(entries.begin(), entries.end(), entry_before);
  records.clear();
  std::map<AttributeRecord, uint16_t> numbers;
  for (LexiconEntry& e : entries) {
    if (language == kEnglish) e.article = english_article(e.letters, e.caseCode);
    AttributeRecord r = attribute_record(language, e.caseCode, e.dialects, e.cliticCode, e.article);
    for (std::size_t k = 0; k < r.size(); ++k) r[k] = static_cast<uint8_t>(r[k] | e.branchBits[k]);
    auto it = numbers.find(r);
    if (it == numbers.end()) {
      // Numbers start at 1 and follow first use in sorted order, so they can change with every
      // call. A record beyond the 2047th distinct one stops the build.
      if (records.size() >= 2047) throw std::runtime_error("more than 2047 attribute records");
      records.push_back(r);
      it = numbers.emplace(r, static_cast<uint16_t>(records.size())).first;
    }
    e.attributeNumber = it->second;
  }
}

EntrySet make_entries(const WordList& primary, const WordList* other, uint8_t dialect,
                      int16_t language, bool addOther) {
  const uint32_t* attributes = SLLngToA(language);
  if (attributes == nullptr) throw std::runtime_error("no character tables for the language");
  // Flipping both dialect bits gives the opposite one: 0x80 ^ 0xC0 is 0x40.
  const uint8_t otherDialect = dialect == 0 ? 0 : static_cast<uint8_t>(dialect ^ 0xC0);

  EntrySet set;
  // The index holds positions in unsorted entries, so it is valid only until finish_entries sorts
  // them.
  std::unordered_map<std::string, std::size_t> index;  // spelling -> entry
  index.reserve(primary.words.size() * 2);
  for (const WordListLine& w : primary.words) {
    if (index.count(w.engine) != 0) {
      ++set.duplicates;
      continue;
    }
    index.emplace(w.engine, set.entries.size());
    LexiconEntry e = make_entry(w.engine, attributes);
    e.dialects = dialect;
    set.entries.push_back(std::move(e));
  }
  if (other != nullptr && dialect != 0) {
    for (const WordListLine& w : other->words) {
      auto it = index.find(w.engine);
      if (it != index.end()) {
        set.entries[it->second].dialects |= otherDialect;
      } else if (addOther) {
        index.emplace(w.engine, set.entries.size());
        LexiconEntry e = make_entry(w.engine, attributes);
        e.dialects = otherDialect;
        set.entries.push_back(std::move(e));
      }
    }
  }
  for (const LexiconEntry& e : set.entries) {
    if (e.dialects == 0) continue;
    if (e.dialects == kDialectFirst) ++set.firstOnly;
    else if (e.dialects == kDialectSecond) ++set.secondOnly;
    else ++set.both;
  }
  finish_entries(set.entries, set.records, language);
  // Equal letters are neighbours only after sorting. Three entries with the same letters count as
  // two homographs.
  for (std::size_t i = 1; i < set.entries.size(); ++i)
    if (set.entries[i].letters == set.entries[i - 1].letters) ++set.homographs;
  return set;
}

}  // namespace lingu::build
