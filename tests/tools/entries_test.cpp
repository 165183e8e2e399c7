/*
 * Checks how words become lexicon entries: the case code and capital map taken from the spelling,
 * the small-form letters, the dialect bits, and the attribute record that carries case code and
 * usage. The first tests take these steps one at a time; the last two run make_entries over two
 * word lists, where sorting, merging and the sharing of records come together.
 */
#include "tools/lingu-build/lexicon_entries.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/support/charset.h"

namespace {

using lingu::build::AttributeRecord;
using lingu::build::LexiconEntry;

const uint32_t* western() { return SLLngToA(16); }

// Case code 0 means no capitals, 1 a capital first letter only, 2 all letters capital and 3
// another mix; a word of one capital letter counts as 1. In map0 the highest bit stands for the
// first character, and non-letters take up a position too, so O'Brien sets positions 0 and 2.
struct CaseExample {
  const char* word;
  uint8_t caseCode;
  uint32_t map0;
};

TEST(CapitalisationClass, FollowsTheEngineRules) {
  const CaseExample cases[] = {
      {"paris", 0, 0},
      {"Paris", 1, 0x80000000u},
      {"PARIS", 2, 0xF8000000u},
      {"NaCl", 3, 0xA0000000u},
      {"I", 1, 0x80000000u},
      {"O'Brien", 3, 0xA0000000u},
      {"A-b", 1, 0x80000000u},
      {"A-B", 2, 0xA0000000u},
      {"'Tis", 1, 0x40000000u},   // the first letter after non-letters
      {"\xC5ngstr\xF6m", 1, 0x80000000u},
      {"ABc", 3, 0xC0000000u},
      {"stra\xDF" "e", 0, 0},
  };
  for (const CaseExample& c : cases) {
    // Left unset on purpose of the check below: the function has to write both words, the second
    // as 0 for words this short.
    uint32_t map[2];
    EXPECT_EQ(lingu::build::capitalisation_class(c.word, western(), map), c.caseCode) << c.word;
    EXPECT_EQ(map[0], c.map0) << c.word;
    EXPECT_EQ(map[1], 0u) << c.word;
  }
}

TEST(MakeEntry, StoresCapitalsInTheirSmallForm) {
  const LexiconEntry e = lingu::build::make_entry("McDonald's", western());
  EXPECT_EQ(e.letters, "mcdonald's");
  EXPECT_EQ(e.spelling, "McDonald's");
  EXPECT_EQ(e.caseCode, 3);
  // M at position 0 and D at position 2 give 0x80000000 + 0x20000000.
  EXPECT_EQ(e.capitalMap[0], 0xA0000000u);
  EXPECT_EQ(lingu::build::make_entry("\xC5" "se", western()).letters, "\xE5" "se");
}

// One input and its seven-byte record. Worked through for English, case code 3 gives 3 << 5 = 0x60
// and usage kind 3 gives 3 << 3 = 0x18. Elsewhere dialect bits 0x80 give 0x10, and no dialect sets
// all four usage bits, 0x1E.
struct RecordExample {
  int16_t language;
  uint8_t caseCode;
  uint8_t dialects;
  AttributeRecord record;
};

TEST(AttributeRecord, CarriesCaseCodeAndUsage) {
  const RecordExample cases[] = {
      // English: byte 2 case code in bits 5-7, byte 6 usage kind in bits 3-5.
      {16, 0, 0x80, {0, 0, 0x00, 0, 0, 0, 0x08}},  // first dialect only: kind 1
      {16, 1, 0x40, {0, 0, 0x20, 0, 0, 0, 0x10}},  // second dialect only: kind 2
      {16, 3, 0xC0, {0, 0, 0x60, 0, 0, 0, 0x18}},  // both: kind 3
      {16, 2, 0x00, {0, 0, 0x40, 0, 0, 0, 0x18}},  // no dialect given: kind 3
      // Other languages: usage bits in byte 0 bits 1-4 (dialect bits >> 3).
      {5, 0, 0x80, {0x10, 0, 0x00, 0, 0, 0, 0}},
      {5, 1, 0x40, {0x08, 0, 0x20, 0, 0, 0, 0}},
      {6, 0, 0x00, {0x1E, 0, 0x00, 0, 0, 0, 0}},
  };
  for (const RecordExample& c : cases)
    EXPECT_EQ(lingu::build::attribute_record(c.language, c.caseCode, c.dialects), c.record)
        << int{c.language} << " " << int{c.caseCode} << " " << int{c.dialects};
}

lingu::build::WordList list_of(std::initializer_list<const char*> words) {
  lingu::build::WordList list;
  std::size_t line = 0;
  // Incremented before use, so the words are numbered from 1.
  for (const char* w : words) list.words.push_back({++line, w});
  return list;
}

TEST(MakeEntries, SortsKeepsHomographsApartAndMergesDialects) {
  const auto us = list_of({"polish", "color", "Polish", "the", "US", "us", "the", "Us"});
  const auto gb = list_of({"polish", "colour", "the", "US", "Polish"});
  const lingu::build::EntrySet set =
      lingu::build::make_entries(us, &gb, lingu::build::kDialectFirst, 16);
  // Eight words less the repeated "the"; "colour" stands only in the second list and is not taken
  // in.
  ASSERT_EQ(set.entries.size(), 7u);
  EXPECT_EQ(set.duplicates, 1u);
  // Words with the same small letters stand in the order of their case codes: us 0, Us 1, US 2.
  const char* order[] = {"color", "polish", "Polish", "the", "us", "Us", "US"};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(set.entries[i].spelling, order[i]) << i;
  // Polish, Us and US each follow an entry with the same letters.
  EXPECT_EQ(set.homographs, 3u);
  EXPECT_EQ(set.entries[0].dialects, 0x80);  // color: US only
  EXPECT_EQ(set.entries[1].dialects, 0xC0);
  EXPECT_EQ(set.entries[4].dialects, 0x80);  // us: not in the British list
  EXPECT_EQ(set.entries[6].dialects, 0xC0);
  EXPECT_EQ(set.firstOnly, 3u);
  EXPECT_EQ(set.both, 4u);
  // Records are shared: attribute number n is record n - 1.
  for (const LexiconEntry& e : set.entries) {
    // Checked before the lookup below, where a number of 0 would wrap round as an index.
    ASSERT_GE(e.attributeNumber, 1);
    ASSERT_LE(e.attributeNumber, set.records.size());
    EXPECT_EQ(set.records[e.attributeNumber - 1u], lingu::build::attribute_record(16, e.caseCode, e.dialects, 0, e.article));
  }
  // Both have case code 0 and both dialect bits, so one record serves them.
  EXPECT_EQ(set.entries[1].attributeNumber, set.entries[3].attributeNumber);  // polish, the
}

TEST(MakeEntries, BothDialectsTakesTheOtherListsOwnWords) {
  // Norwegian: bokmaal first, nynorsk second, one lexicon.
  const auto nb = list_of({"ikke", "hus", "jeg"});
  const auto nn = list_of({"ikkje", "hus", "eg"});
  // The final true takes in the second list's own words, marked 0x40; "hus", in both lists, gets
  // 0x80 + 0x40.
  const lingu::build::EntrySet set =
      lingu::build::make_entries(nb, &nn, lingu::build::kDialectFirst, 13, true);
  ASSERT_EQ(set.entries.size(), 5u);
  const char* order[] = {"eg", "hus", "ikke", "ikkje", "jeg"};
  const uint8_t dialects[] = {0x40, 0xC0, 0x80, 0x40, 0x80};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(set.entries[i].spelling, order[i]) << i;
    EXPECT_EQ(set.entries[i].dialects, dialects[i]) << order[i];
  }
  EXPECT_EQ(set.firstOnly, 2u);
  EXPECT_EQ(set.secondOnly, 2u);
  EXPECT_EQ(set.both, 1u);
  // Without it the other list's own words stay out.
  EXPECT_EQ(lingu::build::make_entries(nb, &nn, lingu::build::kDialectFirst, 13).entries.size(), 3u);
}

}  // namespace
