/*
 * Builds lexicon files from a generated word list and from the system's American list, then
 * decodes the bytes with FormatReader and compares the result with the entries that went in. The
 * entry set and its attribute records come from make_entries and serve twice: as input to
 * build_lexicon and as the expected answer. Entries must come back in the set's order, because the
 * comparison walks both sequences with one running index. Around this round trip the tests pin
 * header fields and section sizes, vary block size, code width and anchor limit, and check that
 * out-of-range requests throw.
 */
#include "tools/lingu-build/lexicon_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "tests/tools/format_reader.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/word_list.h"

namespace {

using lingu::build::BuiltLexicon;
using lingu::build::EntrySet;
using lingu::build::LexiconOptions;
using lingu::test::FormatReader;
using lingu::test::ReadEntry;

// The reader and the fixture share this table, so both use the same idea of which bytes are small
// letters. It must be indexed by unsigned byte value, since accented letters are negative where
// char is signed.
const uint32_t* western() { return SLLngToA(16); }

// A few thousand words with front-coding material: shared stems, suffixes,
// homographs, initial, inner and all capitals, accents and a 63-letter word.
lingu::build::WordList fixture_words() {
  // The three lists combine to 20 * 14 * 10 = 2800 words, numbered from 1 by i, before the
  // capitalised variants are added. The generation order is not alphabetical.
  const char* prefixes[] = {"", "ab", "ac", "back", "bar", "car", "de", "dis", "ex", "in", "inter",
                            "mac", "mc", "o'", "over", "pre", "re", "un", "under", "zo"};
  const char* stems[] = {"a", "ban", "bandon", "cord", "count", "donald", "form", "lay", "mark",
                         "port", "s", "tend", "\xE9t\xE9", "\xE5ngstr\xF6m"};
  const char* suffixes[] = {"", "s", "'s", "ed", "ing", "er", "ers", "ly", "ness", "-like"};
  lingu::build::WordList list;
  std::size_t line = 0;
  int i = 0;
  for (const char* p : prefixes)
    for (const char* s : stems)
      for (const char* x : suffixes) {
        std::string w = std::string(p) + s + x;
        ++i;
        list.words.push_back({++line, w});
        // Subtracting 32 is valid for the accented stems too: 0xE9 becomes 0xC9. Each word begins
        // with a small letter, so no check is needed here. The first hit is i = 11, where "ban"
        // also yields "Ban".
        if (i % 11 == 0) {  // a homograph with an initial capital
          std::string c = w;
          c[0] = static_cast<char>(c[0] - 32);
          list.words.push_back({++line, c});
        }
        // Capitals at positions 0 and 2 cannot be expressed by an initial-capital flag alone, so
        // these words exercise the capital map. At i = 17 "baners" also yields "BaNers". The range
        // test passes over a third letter outside a to z, such as the second accent in "de" plus
        // the accented stem.
        if (i % 17 == 0 && w.size() > 3 && w[2] >= 'a' && w[2] <= 'z') {  // inner capital
          std::string c = w;
          c[0] = static_cast<char>(c[0] - 32);
          c[2] = static_cast<char>(c[2] - 32);
          list.words.push_back({++line, c});
        }
        // Apostrophes and hyphens must stay as they are, so only bytes the table marks as small
        // are shifted. At i = 29 "bandonness" also yields "BANDONNESS".
        if (i % 29 == 0) {  // all capitals
          std::string c = w;
          for (char& ch : c)
            if ((western()[static_cast<unsigned char>(ch)] & lingu::kAttrSmall) != 0) ch = static_cast<char>(ch - 32);
          list.words.push_back({++line, c});
        }
      }
  // No other word begins with q, so this one can share no prefix with a neighbour and all 63
  // letters have to be written. The final "a" repeats the very first generated word, which puts a
  // duplicate spelling into the input.
  list.words.push_back({++line, std::string(63, 'q')});
  list.words.push_back({++line, "I"});
  list.words.push_back({++line, "a"});
  return list;
}

// The second list takes every third line of the first (indexes 0, 3, 6 and so on), so the set
// mixes words found in one dialect with words found in both and needs differing attribute records.
EntrySet fixture_entries() {
  const auto words = fixture_words();
  lingu::build::WordList other;
  for (std::size_t k = 0; k < words.words.size(); k += 3) other.words.push_back(words.words[k]);
  return lingu::build::make_entries(words, &other, lingu::build::kDialectFirst, 16);
}

// Keys have a fixed width of four bytes: "a" becomes "a" and three spaces, "bandon" becomes
// "band".
std::string padded_key(const std::string& letters) {
  std::string key = letters.substr(0, 4);
  key.resize(4, ' ');
  return key;
}

// Decodes the whole file with the test reader (both readings of header bit
// 7) and compares every entry, block key and jump target.
void expect_round_trip(const EntrySet& set, const BuiltLexicon& built, std::size_t anchorLimit = 4) {
  // The reader holds a reference to the file bytes, so `built` has to outlive it. n counts across
  // blocks and restarts for each reading of bit 7.
  for (bool combine : {false, true}) {
    FormatReader reader(built.bytes, western(), combine);
    std::size_t n = 0;
    for (std::size_t k = 0; k < reader.block_count(); ++k) {
      std::string error;
      const std::vector<ReadEntry> entries = reader.decode_block(k, error);
      ASSERT_TRUE(error.empty()) << "block " << k << ": " << error;
      ASSERT_FALSE(entries.empty()) << k;
      // A block must be decodable on its own, so its first entry may keep nothing from the block
      // before.
      EXPECT_EQ(entries[0].kept, 0u);
      EXPECT_EQ(reader.block_key(k), padded_key(entries[0].letters)) << k;
      for (const ReadEntry& e : entries) {
        ASSERT_LT(n, set.entries.size());
        const auto& want = set.entries[n];
        ASSERT_EQ(e.letters, want.letters) << "entry " << n;
        EXPECT_EQ(e.map[0], want.capitalMap[0]) << want.spelling;
        EXPECT_EQ(e.map[1], want.capitalMap[1]) << want.spelling;
        EXPECT_EQ(e.attributeNumber, want.attributeNumber) << want.spelling;
        EXPECT_EQ(e.mark, 0);
        ++n;
      }
      if (reader.directories()) {
        // With directories, the last byte of a block records the anchor limit it was built with.
        EXPECT_EQ(reader.block(k)[reader.block_size() - 1], anchorLimit);
        // An anchor is an entry keeping fewer letters than the limit. The first entry keeps 0 and
        // so is one. Jumps lead from each anchor to the next, hence one target fewer than anchors:
        // with anchors at entries 0, 5 and 9, the targets must equal entries 5 and 9.
        std::vector<std::size_t> anchors;
        for (std::size_t i = 0; i < entries.size(); ++i)
          if (entries[i].kept < anchorLimit) anchors.push_back(i);
        const std::vector<ReadEntry> targets = reader.jump_targets(k, entries, error);
        ASSERT_TRUE(error.empty()) << "block " << k << ": " << error;
        ASSERT_EQ(targets.size() + 1, anchors.size()) << k;
        for (std::size_t a = 0; a < targets.size(); ++a)
          EXPECT_EQ(targets[a], entries[anchors[a + 1]]) << "block " << k << " anchor " << a;
      }
    }
    // Catches a file that ends early, which the per-entry checks above would not notice.
    EXPECT_EQ(n, set.entries.size());
  }
}

TEST(LexiconFile, HeaderFieldsAtTheirOffsets) {
  const EntrySet set = fixture_entries();
  LexiconOptions options;
  options.mark = "C";
  const BuiltLexicon built = lingu::build::build_lexicon(set.entries, set.records, options);
  const FormatReader r(built.bytes, western());
  const auto& b = built.bytes;
  EXPECT_EQ(b[0], 'C');
  EXPECT_EQ(r.u16(384), 6u);     // main lexicon
  EXPECT_EQ(b[386], 0);
  EXPECT_EQ(b[387], 16);         // engine language
  EXPECT_EQ(r.u16(388), 6u);     // version with skip directories
  EXPECT_EQ(r.u16(392), 1024u);
  EXPECT_EQ(r.u16(394), 1u);     // blocks begin right behind the header
  EXPECT_EQ(std::string(b.begin() + 405, b.begin() + 408), "ENC");
  EXPECT_EQ(r.u16(478), 128u);
  EXPECT_EQ(r.u16(488), 0u);
  EXPECT_EQ(r.u16(490), 4 * built.blocks);
  EXPECT_EQ(r.u16(492), 7 * set.records.size());
  for (std::size_t f : {494u, 496u, 498u, 506u, 508u, 510u, 512u, 514u, 516u}) EXPECT_EQ(r.u16(f), 0u) << f;
  EXPECT_EQ(b[501], 4);          // block key length
  EXPECT_EQ(r.u16(502), built.blocks);
  EXPECT_EQ(r.u16(504), 63u);    // longest word
  // No width is requested here, so the builder's own choice has to fall within 9 to 12. The two
  // sizes below follow from it, at two bytes and one byte per possible code: width 12 gives 8192
  // and 4096.
  const unsigned width = r.u16(524);
  EXPECT_GE(width, 9u);
  EXPECT_LE(width, 12u);
  EXPECT_EQ(r.u16(518), built.literals);
  EXPECT_EQ(r.u16(520), 2u << width);
  EXPECT_EQ(r.u16(522), 1u << width);
  for (std::size_t i = 526; i < 530; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_GT(r.u16(700), 305u);
  EXPECT_EQ(r.u16(712), 0u);
  EXPECT_EQ(r.u16(714), 0u);
  // The data area holds exactly the sections the header names.
  EXPECT_EQ(r.data_area(), (1 + built.blocks) * 1024);
  // Equality with the file size means nothing may follow the last section or lie unaccounted for
  // between sections.
  std::size_t sections = 0;
  for (int i = 0; i < 16; ++i) sections += r.section_size(i);
  EXPECT_EQ(b.size(), r.data_area() + sections);
  // The code table's first two bytes: the number of pairs.
  EXPECT_EQ(r.u16(r.section(2)), built.pairs);
  // Each pair lowers the limit by one: at width 9 with 200 pairs it is 511 - 200 = 311.
  EXPECT_EQ(r.literal_limit(), static_cast<int>((1u << width) - 1 - built.pairs));
  // Attribute records, 7 bytes each in attribute-number order.
  const std::size_t records = r.section(6);
  for (std::size_t n = 0; n < set.records.size(); ++n)
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(b[records + 7 * n + k], set.records[n][k]);
  expect_round_trip(set, built);
}

// The default limit matches the one expect_round_trip assumes, so only rows that test another
// limit name it.
struct LayoutCase {
  std::size_t blockSize;
  bool directories;
  int width;
  std::size_t anchorLimit = 4;
};

class LexiconLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(LexiconLayout, EveryEntryReadsBackInOrder) {
  const LayoutCase c = GetParam();
  const EntrySet set = fixture_entries();
  LexiconOptions options;
  options.blockSize = c.blockSize;
  options.skipDirectories = c.directories;
  options.codeWidth = c.width;
  options.anchorLimit = c.anchorLimit;
  const BuiltLexicon built = lingu::build::build_lexicon(set.entries, set.records, options);
  const FormatReader r(built.bytes, western());
  EXPECT_EQ(r.u16(388), c.directories ? 6u : 5u);
  EXPECT_EQ(r.u16(524), static_cast<unsigned>(c.width));
  EXPECT_EQ(r.u16(392), c.blockSize);
  // The header's 1024 bytes are counted in blocks, rounded up: 4 for 256-byte blocks, 1 for 4096.
  // Blocks still start at byte 1024, so when they are larger than the header a gap is left before
  // the data area, 3072 bytes in the 4096 case. Up to 1024 the gap is empty and the loop below
  // does not run.
  EXPECT_EQ(r.u16(394), (1024 + c.blockSize - 1) / c.blockSize);
  EXPECT_GT(built.blocks, 1u);
  // Padding between the last block and the data area stays zero.
  for (std::size_t i = 1024 + built.blocks * c.blockSize; i < r.data_area(); ++i) ASSERT_EQ(built.bytes[i], 0);
  expect_round_trip(set, built, c.anchorLimit);
}

// The 64-byte rows are the tightest. At width 9 a block has 512 bits, room for at most 56 codes,
// so the word of 63 q's fits only if some codes expand to several letters.
INSTANTIATE_TEST_SUITE_P(Layouts, LexiconLayout,
                         testing::Values(LayoutCase{1024, true, 12}, LayoutCase{1024, false, 12},
                                         LayoutCase{256, true, 9}, LayoutCase{256, false, 10},
                                         LayoutCase{512, true, 11}, LayoutCase{2048, true, 12},
                                         LayoutCase{4096, true, 9}, LayoutCase{256, true, 10, 5},
                                         LayoutCase{1024, true, 12, 8}, LayoutCase{128, true, 12},
                                         LayoutCase{128, true, 10, 5}, LayoutCase{64, true, 9},
                                         LayoutCase{64, false, 12}));

TEST(LexiconFile, RefusesWhatTheFormatCannotHold) {
  std::vector<lingu::build::LexiconEntry> none;
  std::vector<lingu::build::AttributeRecord> records;
  EXPECT_THROW(lingu::build::build_lexicon(none, records, LexiconOptions{}), std::runtime_error);
  // An anchor limit below 4 would let a reader skip entries that do not
  // share the letters it compared; one above 8 is not offered.
  const EntrySet set = fixture_entries();
  // Both values lie just outside the accepted range of 4 to 8, and the other options keep their
  // defaults, so the throw comes from the limit.
  for (std::size_t limit : {3, 9}) {
    LexiconOptions options;
    options.anchorLimit = limit;
    EXPECT_THROW(lingu::build::build_lexicon(set.entries, set.records, options), std::runtime_error)
        << limit;
  }
  // Blocks below 64 bytes are not offered; above 16384 neither.
  for (std::size_t size : {0, 63, 16385}) {
    LexiconOptions options;
    options.blockSize = size;
    EXPECT_THROW(lingu::build::build_lexicon(set.entries, set.records, options), std::runtime_error)
        << size;
  }
  // Header sizes are 16-bit fields. Cut down to 16 bits, 70000 would read back as 4464, so the
  // writer has to refuse it.
  lingu::build::HeaderValues v;
  v.blockIndexSize = 70000;
  unsigned char header[1024];
  EXPECT_THROW(lingu::build::write_header(v, header), std::runtime_error);
}

// The real American list, read back completely by the test reader: it must
// also compress well below the plain list.
TEST(LexiconFile, FullAmericanList) {
  const std::string path = "/usr/share/dict/american-english";
  lingu::build::WordList us;
  lingu::build::WordList gb;
  std::string error;
  if (!lingu::build::read_word_list(path, 16, us, error)) GTEST_SKIP() << error;
  if (!lingu::build::read_word_list("/usr/share/dict/british-english", 16, gb, error)) GTEST_SKIP() << error;
  const EntrySet set = lingu::build::make_entries(us, &gb, lingu::build::kDialectFirst, 16);
  LexiconOptions options;
  options.mark = "C";
  const BuiltLexicon built = lingu::build::build_lexicon(set.entries, set.records, options);
  EXPECT_LT(built.bytes.size(), us.fileBytes / 4);
  expect_round_trip(set, built);
  // Dialect usage: "color" is US only (kind 1), "the" in both lists (kind 3).
  for (const auto& e : set.entries) {
    // Attribute numbers start at 1 while the records are indexed from 0. The dialect kind sits
    // three bits up in byte 6: kind 1 gives 0x08, kind 3 gives 0x18. Spellings are compared with
    // their capitals, so "polish" does not take the "Polish" branch.
    const auto& record = set.records[e.attributeNumber - 1u];
    if (e.spelling == "color") {
      EXPECT_EQ(record[6], 0x08);
    } else if (e.spelling == "the") {
      EXPECT_EQ(record[6], 0x18);
    } else if (e.spelling == "Polish") {
      EXPECT_EQ(record[2], 0x20);
    }
  }
}

}  // namespace
