// Lexicon entries derived from plain word lists: the stored letters, the case
// code and capital map, and the 7-byte attribute record of each entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/word_list.h"

namespace lingu::build {

// Dialect bits as the engine's word layer asks them: the first and the second
// dialect of a language (US and British English).
inline constexpr uint8_t kDialectFirst = 0x80;
inline constexpr uint8_t kDialectSecond = 0x40;

inline constexpr int kEnglish = 16;
inline constexpr int kGerman = 6;

using AttributeRecord = std::array<uint8_t, 7>;

struct LexiconEntry {
  std::string spelling;       // engine bytes as listed, with capitals
  std::string letters;        // stored form: every capital in its small form
  uint8_t caseCode = 0;       // 0 none, 1 initial, 2 all, 3 mixed capitals
  uint32_t capitalMap[2] = {0, 0};  // capital positions, position 0 = bit 31 of word 0
  uint8_t dialects = 0;       // dialect bits the word belongs to; 0 = no dialect given
  uint16_t attributeNumber = 0;  // 1-based index of its attribute record
  // The clitic code of a Romance entry as the engine reads it: proclitic kind
  // in bits 0-3 and enclitic kind in bits 4-6 (Portuguese: enclitic kind in
  // bits 0-2), Spanish accent mark in bit 7.
  uint8_t cliticCode = 0;
  // Further record bits a language branch gives the entry (the compound
  // facts), ORed into its attribute record.
  std::array<uint8_t, 7> branchBits{};
  uint8_t article = 0;        // English: the article it takes (english_articles.h)
  // The mark of the entry's tail (0 to 31): for a spelling at a break
  // (break_spellings.h), the letters before its break.
  uint8_t breakMark = 0;
};

// Capitalisation class and capital map of an engine word, as the engine's
// capitalisation rules define them: 1 exactly one capital and it is the first
// letter, 2 capitals and no small or caseless letter, 3 capitals mixed with
// other letters, 0 no capital.
uint8_t capitalisation_class(const std::string& word, const uint32_t* attributes, uint32_t map[2]);

// The attribute record of an entry. English (16): the case code in byte 2
// bits 5-7 and the usage kind in byte 6 bits 3-5 (1 first dialect only, 2
// second dialect only, 3 both or no dialect given); other languages: the
// case code and the usage bits in byte 0 bits 1-4 (dialect bits shifted right
// by 3; all four without a dialect). Every other bit is 0.
// With the entry's clitic code: the enclitic kind in byte 1 bits 3-5, the
// proclitic kind in byte 4 bits 1-4, the Spanish accent mark in byte 4 bit
// 0; and, for English, the article it takes in byte 1 bits 1-2.
AttributeRecord attribute_record(int16_t language, uint8_t caseCode, uint8_t dialects,
                                 uint8_t cliticCode = 0, uint8_t article = 0);

struct EntrySet {
  std::vector<LexiconEntry> entries;    // in lexicon order
  std::vector<AttributeRecord> records;  // record n - 1 is attribute number n
  std::size_t duplicates = 0;           // spellings listed more than once
  std::size_t homographs = 0;           // entries that share their letters with the one before
  std::size_t firstOnly = 0, secondOnly = 0, both = 0;  // dialect counts
};

// Builds the entries of a lexicon from the words of `primary` (the lexicon's
// own list). `dialect` is the dialect bit of the primary list, 0 for none;
// words of `primary` also present in `other` (the other dialect's list, may be
// null) belong to both dialects; with `addOther` the words only `other` lists
// become entries of the other dialect alone (one lexicon for both dialects,
// as Norwegian's). Entries are sorted by their stored letters as
// unsigned bytes; homographs (same letters, other capitals) stay separate
// entries, the one with fewer capitals first.
EntrySet make_entries(const WordList& primary, const WordList* other, uint8_t dialect,
                      int16_t language, bool addOther = false);

// Sorts entries and numbers their attribute records (shared by make_entries
// and tests that build entries by hand; entries' `dialects` must be set).
void finish_entries(std::vector<LexiconEntry>& entries, std::vector<AttributeRecord>& records,
                    int16_t language);

// Makes an entry from an engine word (letters, case code and map filled).
LexiconEntry make_entry(const std::string& engineWord, const uint32_t* attributes);

}  // namespace lingu::build
