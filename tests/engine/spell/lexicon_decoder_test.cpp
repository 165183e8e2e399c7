/*
 * Tests the decoder that looks a lowered word up in a compressed lexicon and fills a slot for each
 * matching entry. Lexicons are built from a word list, or entry by entry when a test needs an
 * exact or damaged block. Reader points a context at the image, in memory or through a file, and
 * its verify runs the index search before the decoder, which needs the block and count found
 * there. Answer 10 means found and 11 not found; slots, capital maps and the held block are then
 * read from the shared records. The last test calls SFdecbit directly on attribute records.
 */
#include "engine/spell/lexicon_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/spell/index_search.h"
#include "tests/engine/spell/lexicon_fixture.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {
namespace {

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

// Sorts a spelling into 0 without capitals, 1 with just the first letter capital, 2 without small
// letters, and 3 for a mixture. The order of the checks matters: "I" is 1 and not 2, because the
// initial is tested first. "NASA" is 2, "NASAs" and "McDonald" are 3.
uint8_t case_class(const std::string& s) {
  auto map = capital_map(s);
  bool any = map[0] != 0 || map[1] != 0;
  // The top bit of the first word stands for the first letter; the other 63 bits must be zero.
  bool initial = (map[0] & 0x80000000u) != 0 && (map[0] & 0x7FFFFFFFu) == 0 && map[1] == 0;
  if (!any) return 0;
  if (initial) return 1;
  bool small = false;
  for (char c : s)
    if (c >= 'a' && c <= 'z') small = true;
  return small ? 3 : 2;
}

// A word list with capitals, homographs, runs sharing their first four
// letters across blocks, and words of up to 64 letters.
std::vector<std::string> sample_words() {
  std::vector<std::string> w = {"a", "I", "aardvark", "Abby", "able", "NASA", "NASAs",
                                "nasal", "McDonald", "mcdonalds", "McKinley", "Paris",
                                "paris", "polish", "Polish", "zebra", "zoo", "Z\xfcrich"};
  // The two letters after "inter" count k in base 26: k = 27 gives 'b', 'b' and "tion", so
  // "interbbtion".
  for (int k = 0; k < 150; ++k) {
    std::string s = "inter";
    s += static_cast<char>('a' + k / 26 % 26);
    s += static_cast<char>('a' + k % 26);
    s += (k % 3 == 0) ? "tion" : (k % 3 == 1 ? "al" : "");
    w.push_back(s);
  }
  // Two words of the full 64 letters that differ only in the last one, then one that long with a
  // capital.
  w.push_back(std::string(64, 'q'));
  w.push_back(std::string(63, 'q') + "r");
  w.push_back("Quux" + std::string(60, 'y'));
  return w;
}

struct Built {
  LexiconImage image;
  std::vector<std::string> words;
};

// The settings come by value, so the records added here do not reach the caller's copy. Word k
// gets attribute k + 1 and a record carrying its own case class, which is what the slots are later
// compared with.
Built build(LexiconImage settings) {
  Built b;
  b.words = sample_words();
  std::vector<FixtureWord> list;
  for (size_t k = 0; k < b.words.size(); ++k) {
    FixtureWord f;
    f.spelling = b.words[k];
    f.attribute = static_cast<uint16_t>(k + 1);
    list.push_back(f);
    auto r = record(case_class(b.words[k]));
    settings.attributeRecords.insert(settings.attributeRecords.end(), r.begin(), r.end());
  }
  b.image = make_lexicon(list, settings);
  return b;
}

// Owns everything a lookup needs: the records, the block and key storage, and for a lexicon on
// disk the directory, the open handle and the block buffer.
struct Reader {
  SpellRecords records;
  std::vector<unsigned char> blocks, keys;
  TempDir dir;
  int32_t handle = -1;
  std::vector<unsigned char> blockBuffer;

  Reader(const LexiconImage& img, bool fromFile) {
    point_context(img, &blocks, &keys, &records.context);
    records.context.attributeTable = SLLngToA(img.language);
    if (fromFile) {
      dir.write("lex.dat", lexicon_file(img));
      EXPECT_EQ(SLOpen(dir.path().c_str(), "lex.dat", &handle, 0), 0);
      records.context.lexiconFile = handle;
      // Without blocks in memory the decoder has to read them through the handle, and the state
      // then needs a buffer of one whole block.
      records.context.blockData = nullptr;
      blockBuffer.resize(img.blockSize);
      records.state.blockBuffer = blockBuffer.data();
    }
  }
  // The body runs before the members are destroyed, so the file is closed while its directory
  // still exists. The test's own handle is used, since a test may change the one in the context.
  ~Reader() {
    if (handle >= 0) SLClose(handle);
  }

  // Lowers the word, then searches and decodes it. The word must not be empty, because the last
  // index is its size less one. The held block is deliberately left alone, so successive calls can
  // reuse it as a real run would.
  int32_t verify(const std::string& word) {
    std::string w = lower(word);
    records.state.requestCode = 3;
    records.state.slotCount = 0;
    uint16_t further = 0;
    int16_t first = SFbisrch(bytes(w), 0, static_cast<int16_t>(w.size() - 1), &further,
                             &records.context);
    return SFdecode(bytes(w), static_cast<int16_t>(w.size()), first,
                    static_cast<int16_t>(further), &records.context, &records.state);
  }
};

struct Config {
  int16_t version;
  bool pairs;
  uint16_t blockSize;
  bool fromFile;
};

class DecoderConfigs : public ::testing::TestWithParam<Config> {};

TEST_P(DecoderConfigs, FindsEveryWordWithItsCasesAndRejectsOthers) {
  const Config c = GetParam();
  LexiconImage settings;
  settings.version = c.version;
  settings.pairCodes = c.pairs;
  settings.blockSize = c.blockSize;
  Built b = build(settings);
  // More than one block, so the index search and the passage from block to block are exercised.
  ASSERT_GT(b.image.blocks.size(), 1u);
  Reader reader(b.image, c.fromFile);

  std::set<std::string> lowered;
  for (const auto& w : b.words) lowered.insert(lower(w));
  for (const std::string& low : lowered) {
    ASSERT_EQ(reader.verify(low), 10) << low;
    // Every spelling of the word fills one slot with its case and capitals.
    std::vector<std::string> spellings;
    for (const auto& w : b.words)
      if (lower(w) == low) spellings.push_back(w);
    // "paris" must fill two slots, one for Paris and one for paris.
    ASSERT_EQ(reader.records.state.slotCount, static_cast<int16_t>(spellings.size())) << low;
    for (size_t s = 0; s < spellings.size(); ++s) {
      // The order of the slots is left open: a spelling may be matched by whichever slot has its
      // class and both capital words.
      bool matched = false;
      for (int k = 0; k < reader.records.state.slotCount; ++k) {
        auto map = capital_map(spellings[s]);
        if (reader.records.caseCodes[k] == case_class(spellings[s]) &&
            reader.records.capitalMaps[k][0] == map[0] && reader.records.capitalMaps[k][1] == map[1])
          matched = true;
      }
      EXPECT_TRUE(matched) << spellings[s];
    }
  }
  for (const std::string& low : lowered) {
    // A letter too many, a wrong last letter and a wrong first one. Variants that are words
    // themselves or exceed 64 letters are skipped, so a 64-letter word is tried with '#' alone.
    for (const std::string& wrong : {low + "x", low.substr(0, low.size() - 1) + "#", "0" + low}) {
      if (lowered.count(wrong) != 0 || wrong.size() > 64) continue;
      EXPECT_EQ(reader.verify(wrong), 11) << wrong;
      EXPECT_EQ(reader.records.state.slotCount, 0) << wrong;
    }
  }
}

// Both versions, with and without pair codes, are read from memory and from a file. Version 6 has
// the skip directory that version 7 lacks.
INSTANTIATE_TEST_SUITE_P(Layouts, DecoderConfigs,
                         ::testing::Values(Config{7, true, 256, false}, Config{6, true, 256, false},
                                           Config{7, false, 128, false}, Config{6, false, 128, false},
                                           Config{6, true, 128, true}, Config{7, true, 512, true}));

// Slots 0 to 4 keep entries 1 to 5. The seventh entry overwrites the sixth in slot 5, so entry 6
// is lost and the count stays at six.
TEST(Decoder, SevenHomographsFillSixSlotsTheLastWinningSlotFive) {
  LexiconImage settings;
  std::vector<FixtureWord> list;
  for (int k = 0; k < 7; ++k) {
    FixtureWord f;
    f.spelling = "same";
    f.attribute = static_cast<uint16_t>(k + 1);
    list.push_back(f);
    auto r = record(0);
    settings.attributeRecords.insert(settings.attributeRecords.end(), r.begin(), r.end());
  }
  LexiconImage img = make_lexicon(list, settings);
  Reader reader(img, false);
  EXPECT_EQ(reader.verify("same"), 10);
  EXPECT_EQ(reader.records.state.slotCount, 6);
  EXPECT_EQ(reader.records.entryNumbers[4], 5);
  EXPECT_EQ(reader.records.entryNumbers[5], 7);
}

// One block written entry by entry.
LexiconImage raw_block(const std::vector<RawEntry>& entries, int16_t version = 7) {
  LexiconImage img;
  img.version = version;
  img.pairCodes = false;
  make_codes(img, {});
  // Four records make attributes 1 to 4 valid; the damage test uses 5 as the first one past them.
  for (int k = 0; k < 4; ++k) {
    auto r = record(0);
    img.attributeRecords.insert(img.attributeRecords.end(), r.begin(), r.end());
  }
  std::vector<unsigned char> block;
  EXPECT_TRUE(layout_block(img, entries, PairCoder{}, &block));
  img.blocks.push_back(block);
  // With one block the index search answers block 0 for every word, so the key does not matter.
  img.keys.push_back({'a', 'a', 'a', 'a'});
  return img;
}

TEST(Decoder, CapitalsOfASharedPrefixCarryOverOnlyAfterAnEntryStoringCapitals) {
  // "McDonald" stores its capitals; "mcdx" keeps three letters of it and so
  // the capitals at 0 and 2; "mcdxz" follows an entry without stored
  // capitals and has only the initial one.
  LexiconImage img = raw_block({{0xC0, "McDonald", 0, 1}, {0x80 | 5, "x", 0, 2}, {0x80 | 0, "z", 0, 3}});
  Reader reader(img, false);
  SfState& st = reader.records.state;
  EXPECT_EQ(reader.verify("mcdx"), 10);
  // 0xA0000000 has bits 31 and 29 set, which are letters 0 and 2 counted from the top.
  EXPECT_EQ(reader.records.capitalMaps[0][0], 0xA0000000u);
  EXPECT_EQ(reader.verify("mcdxz"), 10);
  EXPECT_EQ(reader.records.capitalMaps[0][0], 0x80000000u);
  EXPECT_EQ(reader.verify("mcdonald"), 10);
  EXPECT_EQ(reader.records.capitalMaps[0][0], 0xA0000000u);
  EXPECT_EQ(st.slotCount, 1);
}

TEST(Decoder, AWordBeforeTheBlocksFirstEntryIsNotFound) {
  LexiconImage img = raw_block({{0, "bb", 0, 1}, {1, "c", 0, 2}});
  Reader reader(img, false);
  // "ba" sorts before "bb", the first entry. The second entry drops one letter of "bb" and adds
  // "c", which makes "bc".
  EXPECT_EQ(reader.verify("ba"), 11);
  EXPECT_EQ(reader.verify("bc"), 10);
}

// Damaged blocks answer as blocks that cannot be read, and read nothing
// outside their tables.
TEST(Decoder, DamagedBlocksAnswerNotFound) {
  // Each block breaks one rule: a word has at most 64 letters, an attribute lies between 1 and the
  // number of records, and an entry drops no more letters than the previous word has. The last
  // case drops nine from the two of "ab".
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
    std::string word;
  };
  const std::vector<Case> cases = {
      {"65 letters", {{0, std::string(70, 'a'), 0, 1}}, std::string(64, 'a')},
      {"attribute 0", {{0, "ab", 0, 0}}, "ab"},
      {"attribute past the records", {{0, "ab", 0, 5}}, "ab"},
      {"drop beyond the previous entry", {{0, "ab", 0, 1}, {9, "c", 0, 1}}, "c"},
  };
  for (const Case& c : cases) {
    LexiconImage img = raw_block(c.entries);
    Reader reader(img, false);
    EXPECT_EQ(reader.verify(c.word), 11) << c.what;
    // The block must not stay held, or a later lookup would take it for one already read in good
    // order.
    EXPECT_EQ(reader.records.state.heldBlock, -1) << c.what;
  }
}

TEST(Decoder, CodesOutsideTheTablesAnswerNotFound) {
  LexiconImage base = raw_block({{0, "ab", 0, 1}});
  struct Case {
    const char* what;
    void (*damage)(LexiconImage&);
  };
  const Case cases[] = {
      {"code table too short", [](LexiconImage& i) { i.codeTable.resize(40); }},
      {"code lengths too short", [](LexiconImage& i) { i.codeLengths.resize(20); }},
      {"literal text outside", [](LexiconImage& i) { write_le16(&i.codeTable[2 * ('a' + 1)], 300); }},
      {"pair cycle",
       [](LexiconImage& i) {
         // Every code above 256 becomes a pair whose first half is itself.
         write_be16(&i.codeTable[0], 767);
         // Each pair of bytes holds the code shifted left by four, so its upper twelve bits name
         // the code itself: 258 is 0x102, stored as 0x1020. Expanding such a code leads back to
         // itself and must be cut off. Codes 257 to 1023 are 767 in number, the figure written
         // above.
         for (int c = 257; c < 1024; ++c) {
           i.codeTable[2 * c + 1] = static_cast<unsigned char>(c >> 4);
           i.codeTable[2 * c] = static_cast<unsigned char>((c & 15) << 4);
           i.codeLengths[c] = 1;
         }
         // The block's first code becomes such a pair.
         i.blocks[0][0] = 0xFF;
         // 0xFF and the two top bits of 0xC0 are ten one bits, code 1023, the last of the looping
         // pairs.
         i.blocks[0][1] = 0xC0;
       }},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so the damage does not add up.
    LexiconImage img = base;
    c.damage(img);
    Reader reader(img, false);
    EXPECT_EQ(reader.verify("ab"), 11) << c.what;
  }
}

TEST(Decoder, DirectoryJumpsThatLeadBackwardsOrOutsideAnswerNotFound) {
  // Spelled out, the entries are "aa", "ab", "b" and "c"; the first number is how many letters of
  // the previous word are dropped.
  std::vector<RawEntry> entries = {{0, "aa", 0, 1}, {1, "b", 0, 1}, {2, "b", 0, 1}, {1, "c", 0, 1}};
  // A jump has to lead forward, end inside the stream and skip no more than the code's text. Each
  // round breaks one of these.
  for (int damage = 0; damage < 3; ++damage) {
    LexiconImage img = raw_block(entries, 6);
    auto& blk = img.blocks[0];
    const size_t top = img.blockSize - 2;
    if (damage == 0) blk[top - 1] = 1;             // back to the first code
    if (damage == 1) { blk[top - 1] = 0xFF; blk[top - 2] |= 3; }  // past the stream
    if (damage == 2) blk[top] = 200;               // skip beyond the code's text
    Reader reader(img, false);
    EXPECT_EQ(reader.verify("cc"), 11) << damage;
  }
}

TEST(Decoder, AFailedReadForgetsTheHeldBlock) {
  Built b = build(LexiconImage{});
  Reader reader(b.image, true);
  const int32_t handle = reader.records.context.lexiconFile;
  // An invalid handle makes the read fail. Were the block number kept, the next lookup of that
  // block would use a buffer that was never filled with it.
  reader.records.context.lexiconFile = -1;
  EXPECT_EQ(reader.verify("zebra"), 11);
  EXPECT_EQ(reader.records.state.heldBlock, -1);
  reader.records.context.lexiconFile = handle;
  EXPECT_EQ(reader.verify("aardvark"), 10);
  // "aardvark" is among the first words, so a read that works again leaves block 0 held.
  EXPECT_EQ(reader.records.state.heldBlock, 0);
}

TEST(Decoder, EmptyWordAndListAll) {
  Built b = build(LexiconImage{});
  Reader reader(b.image, false);
  SfState& st = reader.records.state;
  st.requestCode = 3;
  // The decoder is called directly, because verify cannot take an empty word.
  EXPECT_EQ(SFdecode(bytes(""), 0, 0, 0, &reader.records.context, &st), 11);
  st.listAll = 1;
  // With listAll set the answer is 8, even though "zoo" is in the lexicon.
  EXPECT_EQ(SFdecode(bytes("zoo"), 3, 0, 0, &reader.records.context, &st), 8);
}

// Usage bits by language and dialect.
TEST(Decoder, UsageBitsMustMeetTheDialect) {
  struct Case {
    uint8_t language;
    std::array<unsigned char, 7> rec;
    int16_t dialect;
    int32_t answer;
    uint8_t usage;
  };
  // Packs the fields into the bytes the decoder reads them from: variant from bit 3 of byte 0,
  // class in byte 2, kind from bit 3 of byte 6.
  auto english = [](uint8_t kind, uint8_t variant, uint8_t wordClass) {
    std::array<unsigned char, 7> r{};
    r[0] = static_cast<unsigned char>(variant << 3);
    r[2] = wordClass;
    r[6] = static_cast<unsigned char>(kind << 3);
    return r;
  };
  std::array<unsigned char, 7> other{};
  other[0] = 0x04;  // bits 1-4 = 2 -> usage 32
  // An entry is admitted when usage and dialect share a bit: kind 3 gives 240, which contains 16.
  // Class 12 adds 4 and demands it: usage 132 against dialect 128 shares a bit and is still
  // refused, while dialect 132 has both.
  const Case cases[] = {
      {16, english(1, 0, 0), 128, 10, 128},
      {16, english(1, 0, 0), 64, 11, 128},
      {16, english(2, 1, 0), 32, 10, 32},      // variant 1 drops 64
      {16, english(2, 1, 0), 64, 11, 32},
      {16, english(3, 0, 0), 16, 10, 240},
      {16, english(0, 0, 0), 255, 11, 0},      // no usage kind: never admitted
      {16, english(1, 0, 12), 128, 11, 132},   // class 12 needs dialect bit 4
      {16, english(1, 0, 12), 132, 10, 132},
      {9, other, 32, 10, 32},
      {9, other, 64, 11, 32},
  };
  for (const Case& c : cases) {
    LexiconImage img = raw_block({{0, "ab", 0, 1}});
    // The language must be set before the Reader is made, since that picks the attribute table by
    // it.
    img.language = c.language;
    // The seven bytes replace the first record, the one attribute 1 refers to.
    std::copy(c.rec.begin(), c.rec.end(), img.attributeRecords.begin());
    Reader reader(img, false);
    reader.records.state.dialectBits = c.dialect;
    EXPECT_EQ(reader.verify("ab"), c.answer) << int(c.language) << " " << c.dialect;
    // Usage is read from slot 0 only when the entry was admitted; in the refused rows the figure
    // shows which bits failed to meet the dialect.
    if (c.answer == 10) {
      EXPECT_EQ(reader.records.usage[0], c.usage);
    }
  }
}

TEST(Decoder, DecbitReadsCompoundAndCliticRecords) {
  SpellRecords r;
  unsigned char rec[7] = {0x01, 0x5B, 0x00, 0x02, 0x85, 0x07, 0x05};
  r.context.compoundHashSize = 10;
  r.context.language = 6;
  // The third argument chooses the slot, so all results are read at index 1.
  SFdecbit(3, 6, 1, rec, &r.context, &r.state);
  // 0x400 (byte 3), 0x1000 (byte 6), 0x200, 4, 10, 0x100, 1, 64, 32, 16.
  EXPECT_EQ(r.flags[1], 0x400 | 0x1000 | 0x200 | 4 | 10 | 0x100 | 1 | 64 | 32 | 16);
  EXPECT_EQ(r.classes[1], 2);
  EXPECT_EQ(r.extras[1], 0x80 | 3);
  // Flags 32/64 turn the mark into a hyphenation point.
  EXPECT_EQ(r.marks[1], 0);
  EXPECT_EQ(r.state.hyphenMask.bits[0], 0x20000000u);

  SpellRecords f;
  f.context.language = 5;
  f.clitics.tableSize = 8;
  // The clitic results are written through this pointer, so it has to be set before the call.
  f.state.cliticSplit = &f.clitics;
  unsigned char frec[7] = {0, 0x12, 0, 0, 0x06, 0xC0, 0};
  SFdecbit(0, 5, 0, frec, &f.context, &f.state);
  // Byte 1 bits 3-5 = 2 -> 0x20, byte 4 bits 1-4 = 3.
  EXPECT_EQ(f.clitics.entryCliticCode, 0x23);
  EXPECT_EQ(f.clitics.procliticClasses, 0x4);
  EXPECT_EQ(f.clitics.encliticClasses, 0x100);
  EXPECT_EQ(f.marks[0], 16 | 3);
}

}  // namespace
}  // namespace lingu::test
