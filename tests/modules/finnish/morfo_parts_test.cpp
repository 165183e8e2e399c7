// The module's parts: input conversion, word preparation, bit sets, record
// pools, the lexicon's block budget and window, the trie reader against the
// builder's trie writer, and the hyphenation file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "engine/support/charset.h"
#include "modules/finnish/hyphenation_alphabet.h"
#include "tests/modules/finnish/morfo_fixture.h"
#include "tools/lingu-build/hyphenation_liang.h"

namespace lingu::test {
namespace {

using namespace lingu::finnish;

struct Converted {
  std::string plain, converted;
  std::vector<uint32_t> codes;
  uint32_t harmony;
  uint8_t triple;
  uint16_t flags;
};

// The context is static and carried over from call to call, so the flags are cleared each time.
// `codes` has 70 places and one more than the text's length is read back, which limits a text to
// 69 bytes.
Converted convert(const std::string& text) {
  static std::vector<unsigned char> bytes(sizeof(MorfoContext), 0);
  auto* c = reinterpret_cast<MorfoContext*>(bytes.data());
  c->attributes = SLLngToA(14);
  c->wordFlags = 0;
  WordRecord w{}, conv{}, plain{};
  w.length = static_cast<uint8_t>(text.size());
  std::memcpy(w.text, text.data(), text.size());
  uint32_t codes[70] = {};
  Converted out{};
  CnvInput(&w, &conv, codes, &plain, &out.harmony, &out.triple, c);
  out.plain = std::string(reinterpret_cast<const char*>(plain.text), plain.length);
  out.converted = std::string(reinterpret_cast<const char*>(conv.text), conv.length);
  out.codes.assign(codes, codes + text.size() + 1);
  out.flags = c->wordFlags;
  return out;
}

// The plain text keeps Ä apart as [, while the converted text folds it to A. Harmony is 2 for talo
// with its back vowels and 1 for tie and ääni. vaaan gives 4, the place of the third a counted
// from one; four equal vowels in a row give 0.
TEST(FinnishInput, Conversion) {
  const Converted a = convert(latin1("ÄÄNI"));
  EXPECT_EQ(a.plain, "[[NI");
  EXPECT_EQ(a.converted, "AANI");
  EXPECT_EQ(a.codes, (std::vector<uint32_t>{1, 3, 8, 26, 21}));
  EXPECT_EQ(a.harmony, 1u);
  EXPECT_EQ(convert(latin1("ääni")).codes, a.codes);
  EXPECT_EQ(convert("talo").harmony, 2u);
  EXPECT_EQ(convert("tie").harmony, 1u);
  EXPECT_EQ(convert("vaaan").triple, 4);
  EXPECT_EQ(convert(latin1("pääää")).triple, 0);
  struct Case {
    const char* word;
    uint16_t flags;
    bool rejected;
  };
  // A rejected word shows as an empty converted text with no flags set: a colon or hyphen at the
  // end, a digit after the colon, or a second colon or an apostrophe after the first. The flags
  // are compared whole, so an extra bit fails as well.
  for (const Case& k : {Case{"12a", 2, false}, Case{"12:ssa", 1 | 4, false}, Case{"ab12", 0x100, false},
                        Case{"1", 1, false}, Case{"a", 0x200, false}, Case{"talo", 32, false},
                        Case{"talo:", 0, true}, Case{"12:3", 0, true}, Case{"a:b:c", 0, true},
                        Case{"a:b'c", 0, true}, Case{"ta-", 0, true}, Case{"o'o", 0x800 | 32, false},
                        Case{"t.v", 0x1000 | 32, false}}) {
    const Converted c = convert(k.word);
    EXPECT_EQ(c.flags, k.flags) << k.word;
    EXPECT_EQ(c.converted.empty(), k.rejected) << k.word;
  }
}

TEST(FinnishInput, SetCharflags) {
  std::vector<unsigned char> bytes(sizeof(MorfoContext), 0);
  auto* c = reinterpret_cast<MorfoContext*>(bytes.data());
  c->attributes = SLLngToA(14);
  struct Case {
    const char* in;
    const char* out;
    uint16_t flags;
    uint8_t apostrophe;
  };
  // The word is edited in place. The hyphens of -talo- go and leave one bit each, 16 and 8, while
  // a lone hyphen sets just 16 because nothing remains for the other end. The apostrophe in maa'an
  // stands between equal vowels, so it is removed and its place, 4, reported; between the unequal
  // vowels of maa'en it stays.
  for (const Case& k : {Case{"-talo-", "talo", 16 | 8, 0}, Case{"maa'an", "maaan", 0, 4}, Case{"maa'en", "maa'en", 0, 0},
                        Case{"esim.", "esim", 64, 0}, Case{"ja/", "ja", 0x400, 0}, Case{"-", "", 16, 0}}) {
    WordRecord w{};
    w.length = static_cast<uint8_t>(std::strlen(k.in));
    std::memcpy(w.text, k.in, w.length);
    // The cases share one context, so bits of the word before must not reach the exact comparison
    // below.
    c->wordFlags = 0;
    uint8_t apostrophe = 0;
    SetCharflags(&w, &apostrophe, c);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.text), w.length), k.out) << k.in;
    EXPECT_EQ(c->wordFlags, k.flags) << k.in;
    EXPECT_EQ(apostrophe, k.apostrophe) << k.in;
  }
}

// A set's first element is the number of 16-bit words after it: member 70 needs five words (0 to
// 79), member 100 needs seven (96 to 111). A union takes the longer operand's length, an
// intersection the shorter one's, and a difference that of its first operand.
TEST(FinnishSets, Operations) {
  std::vector<unsigned char> bytes(sizeof(MorfoContext), 0);
  auto* c = reinterpret_cast<MorfoContext*>(bytes.data());
  reset_sets(c);
  const auto five = set_of<5>({{3, 3}, {70, 70}});
  const auto seven = set_of<7>({{3, 3}, {100, 100}});
  EXPECT_EQ(Diff(five.data(), seven.data(), c)[0], 5);
  EXPECT_EQ(Union(five.data(), seven.data(), c)[0], 7);
  EXPECT_EQ(Inter(five.data(), seven.data(), c)[0], 5);
  // Equality goes by members, not length: {3} in seven words equals {3} in one.
  EXPECT_EQ(Eq(set_of<7>({{3, 3}}).data(), set_of<1>({{3, 3}}).data()), 1);
  // `Le` tests for a subset. `Q57` lies within {27, 32} but not within {27}, so it must hold 32.
  EXPECT_EQ(Le(Q57.data(), set_of<3>({{27, 27}, {32, 32}}).data()), 1);
  EXPECT_EQ(Le(Q57.data(), set_of<3>({{27, 27}}).data()), 0);
  Set16 s{};
  s[0] = 7;
  Insmem(100, s.data(), 7);
  EXPECT_EQ(s[0], 7);
  EXPECT_TRUE(has_member(s.data(), 100));
  Set16 t{};
  t[0] = 1;
  t[3] = 0xffff;  // beyond the count: cleared when the set grows
  Insmem(100, t.data(), 7);
  EXPECT_EQ(t[0], 7);
  EXPECT_EQ(t[3], 0);
  EXPECT_TRUE(has_member(jset.data(), 58) && has_member(jset.data(), 59) && has_member(jset.data(), 61));
  // A run past the end of the scratch area ends the analysis instead of
  // writing beyond it.
  reset_sets(c);
  // Each union takes eight elements, the count and seven words, so a hundred would need 800 where
  // the area has 256. The overflow must also set `stopSearch`, which ends the search.
  for (int i = 0; i < 100; ++i) Union(five.data(), seven.data(), c);
  EXPECT_EQ(c->overflow, 1);
  EXPECT_EQ(c->stopSearch, 1);
  EXPECT_LE(c->setNext, c->setArea + 256);
}

// Each pool is emptied by hand, filled to its last record, and then asked for one more: 31, 39 and
// 63 succeed, the next returns 0 and sets `overflow`.
TEST(FinnishPools, OverflowAtTheirSizes) {
  FinnishModule m;
  ASSERT_TRUE(m.opened());
  MorfoContext& c = m.context();
  c.jaotinBase = c.jaotinSlots;
  c.jaotinCount = 0;
  for (int i = 0; i < 31; ++i) ASSERT_EQ(MakeJaotinRecord(&c), 1) << i;
  // Cleared right before the call that must fail, so the flag can only come from that call.
  c.overflow = 0;
  EXPECT_EQ(MakeJaotinRecord(&c), 0);
  EXPECT_EQ(c.overflow, 1);
  c.lexBase = c.lexSlots;
  c.lexCount = 0;
  for (int i = 0; i < 39; ++i) ASSERT_EQ(MakeLexRecord(&c), 1) << i;
  c.overflow = 0;
  EXPECT_EQ(MakeLexRecord(&c), 0);
  EXPECT_EQ(c.overflow, 1);
  c.muokkainBase = c.muokkainSlots;
  c.muokkainCount = 0;
  for (int i = 0; i < 63; ++i) ASSERT_EQ(MakeMuokkainRecord(&c), 1) << i;
  c.overflow = 0;
  EXPECT_EQ(MakeMuokkainRecord(&c), 0);
  EXPECT_EQ(c.overflow, 1);
  // The module still answers afterwards: every word starts with empty pools.
  EXPECT_EQ(m.analyse("talossa").result, 10);
}

// Twelve blocks of the same shape: the stems are the same words with each of
// twelve last letters.
std::string twelve_blocks() {
  // Twenty words times the letters b to m make 240 stems. Each of these letters also gets its own
  // change line, in capitals, and the two loops must cover the same letters.
  std::string s = "set word 1\nrecord noun - 00 01 00\nending - if=word features=20\nstems noun";
  const char* words[] = {"kala", "sopu", "mieli", "rauta", "kivi", "metsa", "joki", "vene", "lintu", "puu",
                         "hanki", "nuotio", "kesto", "lumi", "turve", "salko", "harju", "niemi", "sorsa", "kello"};
  for (char last = 'b'; last < 'b' + 12; ++last)
    for (const char* w : words) s += std::string(" ") + w + last;
  s += "\n";
  for (char last = 'B'; last < 'B' + 12; ++last) s += std::string("change ") + last + "\n";
  return s;
}

TEST(FinnishLexiconFile, BudgetSharesAndWindow) {
  const std::string source = twelve_blocks();
  {
    // One byte below the smallest budget that opens this file.
    FinnishModule m(source, "", 127);
    EXPECT_FALSE(m.opened());
  }
  FinnishModule small(source, "", 128);
  ASSERT_TRUE(small.opened());
  MorfoContext& c = small.context();
  ASSERT_EQ(c.blockCount, 12);
  ASSERT_GE(c.totalSize, 128u);
  // The budget of 128 in numbers: twelve blocks keep 8 bytes each, 96 together, and the remaining
  // 32 are the window. The file stays open because the rest of each block is read through that
  // window.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c.blockTable[i].held, 8u) << i;
  EXPECT_EQ(c.windowSize, 32);
  EXPECT_GE(c.windowFile, 0);
  // A budget larger than the file keeps every block whole, so there is neither a window nor an
  // open file.
  FinnishModule whole(source, "", 1 << 20);
  ASSERT_TRUE(whole.opened());
  EXPECT_EQ(whole.context().windowBuffer, nullptr);
  EXPECT_LT(whole.context().windowFile, 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(whole.context().blockTable[i].held, whole.context().blockTable[i].size);
  // The window answers as the whole file in memory does.
  for (const char* w : {"kalab", "sopuc", "mielid", "nuotioe", "kellom", "sorsal", "kalax", "kalaz", "kal"})
    EXPECT_EQ(small.analyse(w).result, whole.analyse(w).result) << w;
  EXPECT_EQ(small.analyse("kellom").result, 10);
}

std::string random_stem(std::mt19937& rng) {
  static const char letters[] = "AEIKLMNOPRSTUVY[\\]";
  // `sizeof` counts the closing NUL: 19 bytes, so the highest index is 17, the last letter. Both
  // bounds of the distribution are inclusive.
  std::uniform_int_distribution<int> length(1, 14), pick(0, sizeof letters - 2);
  std::string s;
  for (int n = length(rng); n > 0; --n) s += letters[pick(rng)];
  return s;
}

TEST(FinnishLexiconFile, TrieReaderFindsWhatTheWriterWrote) {
  // A fixed seed, so a failing round can be repeated.
  std::mt19937 rng(26);
  for (int round = 0; round < 6; ++round) {
    std::set<std::string> stems;
    const int count = round == 0 ? 3 : 40 * round;
    while (static_cast<int>(stems.size()) < count) stems.insert(random_stem(rng));
    std::string source = "set word 1\nrecord a - 00 01 00\nrecord b KA 01 02 00\nending - if=word\nchange A\n";
    int i = 0;
    std::vector<std::pair<std::string, int>> entries;
    for (const std::string& s : stems) {
      // The stems alternate between a record without an ending and one with KA, so each lookup can
      // also be tried with the ending that must not match.
      const int record = i++ % 2;
      std::string utf8;
      for (char ch : s) utf8 += ch == '[' ? "\xc3\xa4" : ch == '\\' ? "\xc3\xb6" : ch == ']' ? "\xc3\xa5" : std::string(1, ch);
      source += std::string("stems ") + (record == 0 ? "a " : "b ") + utf8 + "\n";
      entries.emplace_back(s, record);
    }
    // The same lookups run under two budgets, since the result must not depend on how much of the
    // file is held in memory.
    for (int budget : {0, 1 << 20}) {
      FinnishModule m(source, "", budget);
      ASSERT_TRUE(m.opened()) << round;
      MorfoContext& c = m.context();
      for (const auto& [stem, record] : entries) {
        // The lexicon is searched from the last letter backwards, so KATTO is looked up as OTTAK.
        std::string key(stem.rbegin(), stem.rend());
        const unsigned char* ending = reinterpret_cast<const unsigned char*>(record == 0 ? "" : "KA");
        const int hits = SearchFromLexicon(reinterpret_cast<const unsigned char*>(key.c_str()), ending,
                                           record == 0 ? 0 : 2, 1, &c);
        ASSERT_GE(hits, 1) << stem << " budget " << budget;
        // The last hit must have used every letter of the key, not just the tail of the word.
        EXPECT_EQ(c.searchHits[hits - 1]->keyUsed, stem.size());
        // The other record's ending is not this entry's.
        EXPECT_EQ(SearchFromLexicon(reinterpret_cast<const unsigned char*>(key.c_str()),
                                    reinterpret_cast<const unsigned char*>(record == 0 ? "KA" : ""),
                                    record == 0 ? 2 : 0, 1, &c),
                  0)
            << stem;
      }
      for (int k = 0; k < 200; ++k) {
        const std::string s = random_stem(rng);
        // A random stem may happen to be a listed one, which would rightly be found.
        if (stems.count(s) != 0) continue;
        std::string key(s.rbegin(), s.rend());
        EXPECT_EQ(SearchFromLexicon(reinterpret_cast<const unsigned char*>(key.c_str()),
                                    reinterpret_cast<const unsigned char*>(""), 0, 1, &c),
                  0)
            << s;
      }
    }
  }
}

TEST(FinnishLexiconFile, DamagedFilesFailTheLoad) {
  TempDir dir;
  ASSERT_EQ(write_morph_file(kSmallFinnishSource, dir.file("good.dat")), "");
  const std::string good = dir.read("good.dat");
  std::vector<unsigned char> context(kMorfoContextBytes, 0);
  const auto opens = [&](const std::string& bytes) {
    dir.write("x.dat", bytes);
    // The context is zeroed before each load so that nothing from the previous file remains.
    std::fill(context.begin(), context.end(), 0);
    MorfoRequest q{};
    q.op = 1;
    q.context = reinterpret_cast<::MorfoContext*>(context.data());
    q.attrTable = SLLngToA(14);
    std::strcpy(q.morphDir, dir.path().c_str());
    std::strcpy(q.morphName, "x.dat");
    const bool ok = Morfo(&q) != 0;
    // Damage may show only when the data is read, so a file that opens is also searched for a word
    // and then closed.
    if (ok) {
      q.op = 3;
      std::strcpy(reinterpret_cast<char*>(q.word), "talossa");
      q.wordLen = 7;
      Morfo(&q);
      q.op = 2;
      Morfo(&q);
    }
    return ok;
  };
  // The intact file must open first; otherwise the refusals below would prove nothing about
  // damage.
  EXPECT_TRUE(opens(good));
  // About 300 cuts spread over the file. The step is at least 1, because a file below 300 bytes
  // would give 0 and the loop would not end.
  for (size_t cut = 0; cut < good.size(); cut += std::max<size_t>(1, good.size() / 300))
    EXPECT_FALSE(opens(good.substr(0, cut))) << cut;
  std::mt19937 rng(7);
  for (int k = 0; k < 300; ++k) {
    std::string bad = good;
    const size_t at = std::uniform_int_distribution<size_t>(0, bad.size() - 1)(rng);
    // The new byte can equal the old one or still give a loadable file, so no result is expected
    // of the load.
    bad[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    opens(bad);  // a load or a refusal, never a crash
  }
}

TEST(FinnishHyphenationFile, LoadFailuresAndLimits) {
  TempDir dir;
  HyphenationState h{};
  const auto loads = [&](const std::string& bytes) {
    dir.write("h.dat", bytes);
    const int ok = inithyphen(dir.path().c_str(), "h.dat", &h);
    // Called after a failed load too, so ending must cope with a state that was only partly
    // filled.
    EndHyphen(&h);
    return ok;
  };
  const std::string blank(1, static_cast<char>(hyphenation_encode(' ')));
  // The smallest file that loads: an alphabet holding just the blank, a $, one number and a
  // closing $. A number must be followed by a space; a line feed or a letter in its place is
  // refused.
  EXPECT_EQ(loads(blank + "$0 $"), 1);
  EXPECT_EQ(loads(blank + "$0\n$"), 0);
  EXPECT_EQ(loads(blank + "$0A $"), 0);
  EXPECT_EQ(loads(std::string(1, static_cast<char>(hyphenation_encode('a'))) + "$0 $"), 0);  // no blank
  // 9301 entries are too many in either part: here as alphabet characters, below as numbers.
  EXPECT_EQ(loads(std::string(9301, blank[0]) + "$"), 0);
  std::string links;
  for (int i = 0; i < 9301; ++i) links += "0 ";
  EXPECT_EQ(loads(blank + "$" + links + "$"), 0);
  EXPECT_EQ(loads(""), 0);
  EXPECT_EQ(inithyphen(dir.path().c_str(), "missing.dat", &h), 0);
}

TEST(FinnishHyphenation, MarginsLengthAndNeighbours) {
  FinnishModule m;
  HyphenationState& h = m.context().hyph;
  uint32_t mask[2] = {0, 0};
  const auto run = [&](const std::string& plain, uint8_t left, uint8_t right) {
    // The mask starts with all bits set, so a call that returned without writing it would not pass
    // for a word without breaks.
    mask[0] = mask[1] = 0xffffffffu;
    Hyphenate(reinterpret_cast<const unsigned char*>(plain.c_str()), nullptr, mask, 0, &h, left, right);
    return build::show_breaks(plain, (uint64_t{mask[0]} << 32) | mask[1]);
  };
  // KA-LAT leaves two letters before the break and three after it. A left margin of 3 therefore
  // rules it out, and a margin of 0 gives no breaks at all.
  EXPECT_EQ(run("KALAT", 2, 2), "KA-LAT");
  EXPECT_EQ(run("KALAT", 3, 3), "KALAT");
  EXPECT_EQ(run("KALAT", 0, 2), "KALAT");
  EXPECT_EQ(run("KAURA", 2, 2), "KAU-RA");
  EXPECT_EQ(run("TALO[[", 2, 2), "TA-LO-[[");  // a harmony clash breaks
  EXPECT_EQ(run("KA1LA", 2, 2), "KA1LA");  // no break beside a digit
  std::string long120, long121;
  // Sixty times KA is 120 letters, which is still hyphenated; one letter more and both mask words
  // come back zero.
  for (int i = 0; i < 60; ++i) long120 += "KA";
  long121 = long120 + "A";
  run(long120, 2, 2);
  EXPECT_NE(mask[0], 0u);
  run(long121, 2, 2);
  EXPECT_EQ(mask[0], 0u);
  EXPECT_EQ(mask[1], 0u);
}

}  // namespace
}  // namespace lingu::test

namespace lingu::test {
namespace {

// In numbers: the word's 13 letters all differ, so its 13 deletions give 13 distinct texts of 13
// bytes, 169 in all. That leaves 71 bytes for the variants with a hyphen, too few for all 13 of
// them.
TEST(FinnishAlternatives, FitIn240BytesAndAreDistinct) {
  std::vector<unsigned char> bytes(sizeof(finnish::MorfoContext), 0);
  auto* c = reinterpret_cast<finnish::MorfoContext*>(bytes.data());
  c->attributes = SLLngToA(14);
  unsigned char alts[240] = {};
  c->altStart = c->altNext = alts;
  c->altEnd = alts + sizeof alts;
  const std::string word = "abcdefghijklm";  // a deletion leaves 12 letters: 13 bytes with the NUL
  c->word.length = static_cast<uint8_t>(word.size());
  std::memcpy(c->word.text, word.c_str(), word.size() + 1);
  int made = 0;
  EXPECT_EQ(finnish::MakeAlternative(0, 0, 1, c), 1);
  EXPECT_EQ(finnish::MakeAlternative(0, 0, 1, c), 0);  // the same text again
  made = 1;
  // The second and third rounds repeat the first, so they must add nothing to `made`.
  for (int round = 0; round < 3; ++round)
    for (int p = 1; p < 13; ++p) made += finnish::MakeAlternative(p, 0, 1, c);
  for (int p = 0; p < 13; ++p) made += finnish::MakeAlternative(p, '-', 2, c);
  EXPECT_EQ(made, c->altCount);
  EXPECT_GE(c->altBytes + word.size(), 240u);  // full: one more would not fit
  EXPECT_LE(static_cast<int>(c->altBytes), 240);
  std::set<std::string> texts;
  // The texts lie end to end, each with its NUL, up to `altNext`. The set drops equal ones, so a
  // size equal to `made` proves that no two are alike.
  for (const unsigned char* a = alts; a < c->altNext; a += std::strlen(reinterpret_cast<const char*>(a)) + 1)
    texts.insert(reinterpret_cast<const char*>(a));
  EXPECT_EQ(static_cast<int>(texts.size()), made);
}

}  // namespace
}  // namespace lingu::test
