// The command-line host lingu: its word splitting, text conversion and break
// marking, and the program itself on the English data (check mode,
// hyphenation and the ispell pipe).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu/breaks.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/verdict_memo.h"
#include "tools/lingu/words.h"

namespace {

using lingu::host::split_words;

TEST(LinguHost, SplitsWordsWithOffsetsInCharacters) {
  const auto words = split_words("Caf\xC3\xA9 don\xE2\x80\x99t, 'quoted' rock-n-roll 21st");
  ASSERT_EQ(words.size(), 5u);
  EXPECT_EQ(words[0].host, "Caf\xE9");
  EXPECT_EQ(words[0].utf8, "Caf\xC3\xA9");
  EXPECT_EQ(words[1].host, "don't");
  EXPECT_EQ(words[1].offset, 5u);
  // Apostrophes before and after the letters go with them.
  EXPECT_EQ(words[2].host, "'quoted'");
  EXPECT_EQ(words[2].offset, 12u);
  EXPECT_EQ(words[3].host, "rock-n-roll");
  EXPECT_EQ(words[4].host, "21st");
  // Digits separate words when the language's rule says so (English, as in
  // Aspell).
  const auto english = split_words("Caf\xC3\xA9 21st helo2 x86-64", {}, true);
  ASSERT_EQ(english.size(), 4u);
  EXPECT_EQ(english[1].host, "st");
  EXPECT_EQ(english[1].offset, 7u);
  EXPECT_EQ(english[2].host, "helo");
  EXPECT_EQ(english[3].host, "x");
  // Extra word characters.
  const auto extra = split_words("snake_case word", "_");
  ASSERT_EQ(extra.size(), 2u);
  EXPECT_EQ(extra[0].host, "snake_case");
}

TEST(LinguHost, KeepsJoinedTokensWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
    std::vector<size_t> offsets;
  } cases[] = {
      {"l'homme qu'il voit", {"l'homme", "qu'il", "voit"}, {0, 8, 14}},
      {"parle-t-il input/output", {"parle-t-il", "input/output"}, {0, 11}},
      {"\xC2\xABl'homme\xC2\xBB", {"l'homme"}, {1}},
      {"Donau- a-/-/b --x", {"Donau", "a", "b", "x"}, {0, 7, 12, 16}},
      {"dogs' 'tis l\xE2\x80\x99\xC3\xA9t\xC3\xA9", {"dogs'", "'tis", "l'\xE9t\xE9"}, {0, 6, 11}},
  };
  for (const Case& c : cases) {
    const auto words = split_words(c.line);
    ASSERT_EQ(words.size(), c.tokens.size()) << c.line;
    for (size_t k = 0; k < words.size(); ++k) {
      EXPECT_EQ(words[k].host, c.tokens[k]) << c.line;
      EXPECT_EQ(words[k].offset, c.offsets[k]) << c.line;
    }
  }
}

// The cutter hands each word over with its host-code letters and its
// letters as written: plain ASCII words, words with letters beyond ASCII,
// the typographic apostrophe, an apostrophe before the letters, joined words.
TEST(LinguHost, CutWordsHandsBothSpellingsOfEachWord) {
  struct Seen : lingu::host::WordSink {
    void take(const lingu::host::WordView& w) override {
      words.push_back(std::string(w.host) + "|" + std::string(w.utf8) + "|" + std::to_string(w.offset));
    }
    std::vector<std::string> words;
  };
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"plain words here", {"plain|plain|0", "words|words|6", "here|here|12"}},
      {"Caf\xC3\xA9 na\xC3\xAFve x", {"Caf\xE9|Caf\xC3\xA9|0", "na\xEFve|na\xC3\xAFve|5", "x|x|11"}},
      {"don\xE2\x80\x99t 'tis rock-n-roll end",
       {"don't|don\xE2\x80\x99t|0", "'tis|'tis|6", "rock-n-roll|rock-n-roll|11", "end|end|23"}},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9s", {"\xE9t\xE9|\xC3\xA9t\xC3\xA9|0", "\xE9t\xE9s|\xC3\xA9t\xC3\xA9s|4"}},
      // Plain words one after the other, each way such a run ends: an
      // apostrophe, a joiner, a letter beyond ASCII, the line's end.
      {"one two 'tis three x-ray four caf\xC3\xA9 five",
       {"one|one|0", "two|two|4", "'tis|'tis|8", "three|three|13", "x-ray|x-ray|19", "four|four|25",
        "caf\xE9|caf\xC3\xA9|30", "five|five|35"}},
      {"a b  c", {"a|a|0", "b|b|2", "c|c|5"}},
      {"x \xC3\xA9t\xC3\xA9 y.", {"x|x|0", "\xE9t\xE9|\xC3\xA9t\xC3\xA9|2", "y|y|6"}},
  };
  for (const Case& c : cases) {
    Seen seen;
    lingu::host::cut_words(seen, c.line);
    EXPECT_EQ(seen.words, c.words) << c.line;
  }
}

// A cutter made for a run's rules cuts by them, and tells them from
// others: each rule set of the table in turn, with the rule set before it
// made again for the functions that cut by the rules given.
TEST(LinguHost, CutterCutsByItsRules) {
  const std::string line = "snake_case helo2 EU:ssa col\xC2\xB7lecci\xC3\xB3 x86-64 12:een";
  struct Rules {
    const char* extra;
    bool digitsSeparate, colonJoins, ellJoins;
    const char* words;  // host code, '|' between them
  } rules[] = {
      {"", false, false, false, "snake|case|helo2|EU|ssa|col|lecci\xF3|x86-64|12|een"},
      {"_", false, false, false, "snake_case|helo2|EU|ssa|col|lecci\xF3|x86-64|12|een"},
      {"", true, false, false, "snake|case|helo|EU|ssa|col|lecci\xF3|x|een"},
      {"", false, true, false, "snake|case|helo2|EU:ssa|col|lecci\xF3|x86-64|12:een"},
      {"", false, false, true, "snake|case|helo2|EU|ssa|col\xB7lecci\xF3|x86-64|12|een"},
      {"", false, false, false, "snake|case|helo2|EU|ssa|col|lecci\xF3|x86-64|12|een"},
  };
  const auto joined = [](const std::vector<lingu::host::Word>& words) {
    std::string out;
    for (const lingu::host::Word& w : words) out += (out.empty() ? "" : "|") + w.host;
    return out;
  };
  for (const Rules& r : rules) {
    const lingu::host::WordCutter cutter(r.extra, r.digitsSeparate, r.colonJoins, r.ellJoins);
    EXPECT_TRUE(cutter.made_for(r.extra, r.digitsSeparate, r.colonJoins, r.ellJoins));
    EXPECT_FALSE(cutter.made_for("-", r.digitsSeparate, r.colonJoins, r.ellJoins));
    EXPECT_FALSE(cutter.made_for(r.extra, !r.digitsSeparate, r.colonJoins, r.ellJoins));
    EXPECT_FALSE(cutter.made_for(r.extra, r.digitsSeparate, !r.colonJoins, r.ellJoins));
    EXPECT_FALSE(cutter.made_for(r.extra, r.digitsSeparate, r.colonJoins, !r.ellJoins));
    std::vector<lingu::host::Word> kept;
    cutter.split_into(kept, line);
    EXPECT_EQ(joined(kept), r.words) << "extra '" << r.extra << "'";
    EXPECT_EQ(joined(split_words(line, r.extra, r.digitsSeparate, r.colonJoins, r.ellJoins)), r.words)
        << "extra '" << r.extra << "'";
  }
}

// One vector used again line after line holds each line's words alone, as a
// fresh cut does: after longer lines, shorter ones, an empty one and a line
// long enough that its storage is given up.
TEST(LinguHost, WordsCutIntoAKeptVectorMatchAFreshCut) {
  std::string longLine;
  for (int i = 0; i < 5000; ++i) {
    longLine += 'w';
    longLine += std::to_string(i);
    longLine += "x ";
  }
  const std::vector<std::string> lines = {
      "rock-n-roll and Caf\xC3\xA9 don\xE2\x80\x99t stop here", "one", "", "'tis x86-64 ab\xFF" "cd",
      longLine, "after the long one", "snake_case word"};
  std::vector<lingu::host::Word> kept;
  for (const bool digitsSeparate : {false, true}) {
    for (const std::string& line : lines) {
      lingu::host::split_words_into(kept, line, "_", digitsSeparate);
      const auto fresh = split_words(line, "_", digitsSeparate);
      ASSERT_EQ(kept.size(), fresh.size()) << line.substr(0, 40);
      for (size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(kept[k].host, fresh[k].host) << line.substr(0, 40);
        EXPECT_EQ(kept[k].utf8, fresh[k].utf8) << line.substr(0, 40);
        EXPECT_EQ(kept[k].offset, fresh[k].offset) << line.substr(0, 40);
      }
    }
  }
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].host, "snake_case");
}

TEST(LinguHost, ColonInsideWordsWhenAsked) {
  const auto words = split_words("EU:ssa esim:ss\xC3\xA4 12:een a: :b", {}, false, true);
  ASSERT_EQ(words.size(), 5u);
  EXPECT_EQ(words[0].host, "EU:ssa");
  EXPECT_EQ(words[1].host, "esim:ss\xE4");
  EXPECT_EQ(words[2].host, "12:een");
  EXPECT_EQ(words[3].host, "a");
  EXPECT_EQ(words[4].host, "b");
  EXPECT_EQ(split_words("EU:ssa").size(), 2u);
}

TEST(LinguHost, InvalidTextSeparatesWords) {
  const auto words = split_words("ab\xFF\xFE" "cd\x01" "ef\xE2\x82");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].host, "ab");
  EXPECT_EQ(words[1].host, "cd");
  EXPECT_EQ(words[2].host, "ef");
}

TEST(LinguHost, HostTextToUtf8) {
  EXPECT_EQ(lingu::host::to_utf8("Caf\xE9 \x80 \x92"), "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x99");
  EXPECT_EQ(lingu::host::to_utf8("\x81"), "\xEF\xBF\xBD");
}

// Every character of Windows-1252 read from UTF-8 gives its byte back; a
// character the set lacks gives none.
TEST(LinguHost, Utf8ToHostBytesRoundTrip) {
  for (int b = 1; b < 256; ++b) {
    const std::string host(1, static_cast<char>(b));
    const std::string utf8 = lingu::host::to_utf8(host);
    const lingu::host::Decoded d = lingu::host::decode_one(utf8, 0);
    EXPECT_EQ(d.size, static_cast<int>(utf8.size())) << b;
    const bool unassigned = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    EXPECT_EQ(d.byte, unassigned ? 0 : b) << b;
  }
  // U+2010 (hyphen), U+0100, U+2122 + 1, U+FFFD: outside the set.
  for (const char* outside : {"\xE2\x80\x90", "\xC4\x80", "\xE2\x84\xA3", "\xEF\xBF\xBD"})
    EXPECT_EQ(lingu::host::decode_one(outside, 0).byte, 0) << outside;
}

struct BreaksCase {
  const char* word;
  uint32_t first, second;
  const char* marked;
};

TEST(LinguHost, WritesBreaksIntoTheWord) {
  const BreaksCase cases[] = {
      {"hyphenation", 0x44000000, 0, "hy-phen-ation"},
      {"abc", 0xE0000000, 0, "a-b-c"},  // no break after the last letter
      {"abc", 0, 0, "abc"},
      // A break after a hyphen of the word is that hyphen.
      {"a-b", 0x40000000, 0, "a-b"},
      // Letters are characters: "é" is one letter of two bytes.
      {"caf\xC3\xA9s", 0x20000000, 0, "caf-\xC3\xA9s"},
      {"r\xC3\xA9sum\xC3\xA9", 0x40000000, 0, "r\xC3\xA9-sum\xC3\xA9"},
      // Position 32 is the first bit of the second word.
      {"abcdefghijklmnopqrstuvwxyzabcdefghij", 0x00000001, 0x80000000,
       "abcdefghijklmnopqrstuvwxyzabcdef-g-hij"},
  };
  for (const BreaksCase& c : cases) {
    const HyphenMask mask{{c.first, c.second}};
    EXPECT_EQ(lingu::host::with_breaks_utf8(c.word, mask), c.marked) << c.word;
  }
  // Host text comes out in UTF-8.
  EXPECT_EQ(lingu::host::with_breaks_host("Caf\xE9s", HyphenMask{{0x20000000, 0}}),
            "Caf-\xC3\xA9s");
  EXPECT_FALSE(lingu::host::may_break_after(HyphenMask{{0xFFFFFFFF, 0xFFFFFFFF}}, 64));
}

using Outcome = lingu::test::CommandOutcome;

Outcome run_status(const std::string& command) { return lingu::test::RunCommand(command); }

std::string run(const std::string& command) { return run_status(command).out; }

const std::string kLingu = std::string(LINGU_HOST_PATH) + " --data " + LINGU_TEST_DATA;

TEST(LinguHost, CheckPrintsWrongWordsWithProposals) {
  const std::string out = run(kLingu + " check 'Thiss sentense' hello 2>&1");
  if (out.find("opening") != std::string::npos) GTEST_SKIP() << out;
  EXPECT_NE(out.find("Thiss: "), std::string::npos) << out;
  EXPECT_NE(out.find("sentense: sentence"), std::string::npos) << out;
  EXPECT_EQ(out.find("hello"), std::string::npos) << out;
}

TEST(LinguHost, PipeSpeaksIspell) {
  const std::string out = run("printf 'hello wrld\\n^paris\\n!\\nhello\\n' | " + kLingu + " pipe 2>&1");
  if (out.find("opening") != std::string::npos) GTEST_SKIP() << out;
  EXPECT_EQ(out.rfind("@(#) ", 0), 0u) << out;
  EXPECT_NE(out.find("\n*\n& wrld "), std::string::npos) << out;
  EXPECT_NE(out.find(" 6: world"), std::string::npos) << out;
  EXPECT_NE(out.find("& paris 1 1: Paris\n\n"), std::string::npos) << out;
  // In terse mode a correct word prints nothing.
  EXPECT_NE(out.find("Paris\n\n\n"), std::string::npos) << out;
}

bool have_hyphenation_data() {
  return std::ifstream(std::string(LINGU_TEST_DATA) + "/01-hyph.dat").good();
}

TEST(LinguHost, HyphenatesWordsAsTexDoes) {
  if (!have_hyphenation_data()) GTEST_SKIP() << "the hyphenation data was not built";
  // The words of a line come out one a line, capitals kept, breaks counted
  // in letters of the word as given (the typographic apostrophe is one letter). English
  // reports "education" with stricter breaks (edu-ca-tion) as a changed
  // spelling that is the word itself: the word's own breaks are printed.
  const Outcome r = run_status(kLingu + " hyphenate hyphenation 'Hyphenation, HYPHENATION' cat" +
                               " 'dictionary\xE2\x80\x99s' education 2>&1");
  EXPECT_EQ(r.out,
            "hy-phen-ation\nHy-phen-ation\nHY-PHEN-ATION\ncat\ndic-tio-nary\xE2\x80\x99s\n"
            "ed-u-ca-tion\n");
  EXPECT_EQ(r.status, 0);
  const Outcome gb =
      run_status("printf 'hyphenation\\n' | " + kLingu + " hyphenate --lang en-GB 2>&1");
  EXPECT_EQ(gb.out, "hy-phen-a-tion\n");
  EXPECT_EQ(gb.status, 0);
}

TEST(LinguHost, HyphenateLeavesOverlongWordsUnchanged) {
  if (!have_hyphenation_data()) GTEST_SKIP() << "the hyphenation data was not built";
  // 65 letters: the engine would hyphenate its first 64; it is printed as it
  // stands, and the words around it are still hyphenated.
  const std::string overlong = std::string(60, 'a') + "ation";
  const Outcome r = run_status("printf 'hyphenation " + overlong + "\\nhyphenation\\n' | " +
                               kLingu + " hyphenate 2>/dev/null");
  EXPECT_EQ(r.out, "hy-phen-ation\n" + overlong + "\nhy-phen-ation\n");
  EXPECT_EQ(r.status, 1);
  const std::string note = run(kLingu + " hyphenate " + overlong + " 2>&1 >/dev/null");
  EXPECT_NE(note.find("longer than 64 letters"), std::string::npos) << note;
}

TEST(LinguHost, HyphenateWithoutHyphenationData) {
  // Spelling data without its hyphenation file: words come out unchanged,
  // with one note for all of them.
  lingu::test::TempDir dir;
  const std::string spell = std::string(LINGU_TEST_DATA) + "/01-spell.dat";
  if (!std::ifstream(spell).good()) GTEST_SKIP() << "the English data was not built";
  ASSERT_EQ(run_status("cp '" + spell + "' '" + dir.path() + "'").status, 0);
  const std::string lingu = std::string(LINGU_HOST_PATH) + " --data " + dir.path();
  const Outcome out = run_status(lingu + " hyphenate hyphenation education 2>/dev/null");
  EXPECT_EQ(out.out, "hyphenation\neducation\n");
  EXPECT_EQ(out.status, 1);
  const std::string note = run(lingu + " hyphenate hyphenation education 2>&1 >/dev/null");
  EXPECT_NE(note.find("no usable hyphenation data for en-US"), std::string::npos) << note;
  EXPECT_EQ(note.find('\n'), note.size() - 1) << note;
  // check does not need the file.
  EXPECT_EQ(run_status(lingu + " check hyphenation 2>&1").status, 0);
}

TEST(LinguHost, HyphenateRefusesAnUnknownLanguage) {
  const Outcome r = run_status(kLingu + " hyphenate --lang xx-XX hyphenation 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.rfind("lingu: unknown language", 0), 0u) << r.out;
  EXPECT_EQ(run(kLingu + " hyphenate --lang xx-XX hyphenation 2>/dev/null"), "");
}

TEST(LinguHost, AnEmptyDataDirectoryIsAnError) {
  for (const char* given : {" --data ''", " --data="}) {
    const Outcome r = run_status(std::string(LINGU_HOST_PATH) + given + " check hello 2>&1");
    EXPECT_EQ(r.status, 2) << given;
    EXPECT_EQ(r.out.rfind("lingu: --data names no directory", 0), 0u) << r.out;
  }
}

TEST(LinguHost, OutputThatCannotBeWrittenIsAnError) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/01-spell.dat").good())
    GTEST_SKIP() << "the English data was not built";
  for (const char* to : {">/dev/full", ">&-"}) {
    for (const std::string command :
         {" check wrld", " hyphenate hyphenation", " pipe </dev/null"}) {
      const Outcome r = run_status(kLingu + command + " 2>&1 " + to);
      EXPECT_EQ(r.status, 4) << command << to;
      EXPECT_NE(r.out.find("lingu: cannot write to standard output"), std::string::npos)
          << command << to << r.out;
    }
  }
}

TEST(LinguHost, DataFilesThatAreNoFilesAreRefusedAtOnce) {
  // A FIFO would block the open until some writer came; a folder is no file.
  lingu::test::TempDir dir;
  ASSERT_EQ(run_status("mkfifo '" + dir.file("01-spell.dat") + "' && mkdir '" +
                       dir.file("44-spell.dat") + "'").status, 0);
  for (const char* lang : {"en-US", "en-GB"}) {
    const Outcome r = run_status("timeout 20 " + std::string(LINGU_HOST_PATH) + " --data " +
                                 dir.path() + " check --lang " + lang + " hello 2>&1");
    EXPECT_EQ(r.status, 2) << lang << r.out;
    EXPECT_NE(r.out.find("failed"), std::string::npos) << r.out;
  }
}

// Czech words cross in ISO 8859-2, Russian ones in ISO 8859-5: text is
// converted both ways and split at that set's letters.
TEST(LinguHost, CentralEuropeanAndCyrillicHostSets) {
  lingu::host::use_code_page_8859_2(true);
  // "žluťoučký kůň" in UTF-8 becomes ISO 8859-2 and back.
  auto words = split_words("\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].host, "\xBElu\xBBou\xE8k\xFD");
  EXPECT_EQ(words[1].host, "k\xF9\xF2");
  EXPECT_EQ(lingu::host::to_utf8("\xA9\xB9"), "\xC5\xA0\xC5\xA1");  // Š š
  EXPECT_EQ(lingu::host::to_utf8("\x85"), "\xEF\xBF\xBD");       // a control: no character
  lingu::host::use_code_page_8859_2(false);
  lingu::host::use_code_page_8859_5(true);
  // "ещё Ёлка №5": the numero is no letter.
  words = split_words("\xD0\xB5\xD1\x89\xD1\x91 \xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x84\x96" "5");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].host, "\xD5\xE9\xF1");
  EXPECT_EQ(words[1].host, "\xA1\xDB\xDA\xD0");
  EXPECT_EQ(words[2].host, "5");
  EXPECT_EQ(lingu::host::to_utf8("\xF0\xA1\xF1"), "\xE2\x84\x96\xD0\x81\xD1\x91");
  // A Latin letter outside the set has no byte there: it separates words.
  EXPECT_EQ(split_words("\xD0\xB0\xC3\xA9\xD0\xB1").size(), 2u);
  lingu::host::use_code_page_8859_5(false);
}

// The letters a line holds that its host set cannot: each run of them with
// its place in characters; marks and symbols without a byte are no letters.
TEST(LinguHost, LettersOutsideTheHostSetAreFound) {
  struct Case {
    int codePage;  // 0 Windows-1252, 2 ISO 8859-2
    const char* line;
    std::vector<std::pair<std::string, size_t>> expected;
  };
  const Case cases[] = {
      {0, "plain ASCII text", {}},
      {0, "caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 \xE2\x82\xAC" "5", {}},  // all in the set
      {0, "Dvo\xC5\x99\xC3\xA1k", {{"\xC5\x99", 3}}},                           // ř
      {0, "a \xD0\x9C\xD0\xBE\xD1\x81 b \xCE\xB1",
       {{"\xD0\x9C\xD0\xBE\xD1\x81", 2}, {"\xCE\xB1", 8}}},        // Мос, α
      {0, "\xE2\x84\x96 \xE2\x88\x9E", {}},                       // № ∞ are no letters
      {0, "x\xFFy", {}},                                          // invalid UTF-8
      // Long runs of ASCII before and between the letters.
      {0, "a long run of plain text then \xD0\x96 and more plain text \xCE\xB1",
       {{"\xD0\x96", 30}, {"\xCE\xB1", 52}}},
      {2, "p\xC5\x99\xC3\xADli\xC5\xA1\xD0\xB6", {{"\xD0\xB6", 6}}},            // příliš ж
      {2, "caf\xC3\xA8", {{"\xC3\xA8", 3}}},                          // è is not in 8859-2
  };
  for (const Case& c : cases) {
    lingu::host::use_code_page_8859_2(c.codePage == 2);
    const auto found = lingu::host::outside_letters(c.line);
    std::vector<std::pair<std::string, size_t>> got;
    for (const auto& f : found) got.emplace_back(f.utf8, f.offset);
    EXPECT_EQ(got, c.expected) << c.line;
  }
  lingu::host::use_code_page_8859_2(false);
}

TEST(LinguHost, CheckNamesLettersOutsideTheHostSet) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/01-spell.dat").good())
    GTEST_SKIP() << "the English data was not built";
  const Outcome r = run_status("printf 'the Mos\xD0\xBA\xD0\xB2\xD0\xB0 house\\n' | " + kLingu +
                               " list 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("lingu: line 1:8: \xD0\xBA\xD0\xB2\xD0\xB0 is outside Windows-1252 and is not checked"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("house"), std::string::npos) << r.out;
}

// The dialect word: each language's own (128) unless --dialect asks for
// another one; 64 accepts French capitals written without their accents.
TEST(LinguHost, DialectWordOfTheCommandLine) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/33-spell.dat").good())
    GTEST_SKIP() << "the French data was not built";
  Outcome r = run_status(kLingu + " check --lang fr-FR -- Ecole 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Ecole: \xC3\x89" "cole"), std::string::npos) << r.out;
  r = run_status(kLingu + " check --lang fr-FR --dialect 64 -- Ecole \xC3\xA9" "cole 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  r = run_status(kLingu + " check --lang fr-FR --dialect=64 -- Ecolle 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;  // still a wrong word when no accented form fits
  r = run_status(kLingu + " check --lang fr-FR --dialect 128 -- Ecole 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  // A language without that dialect is refused, not checked word by word.
  r = run_status(kLingu + " check --lang en-US --dialect 64 -- color 2>&1");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("en-US has no dialect 64"), std::string::npos) << r.out;
  for (const char* bad : {"0", "256", "x", ""}) {
    r = run_status(kLingu + " check --dialect '" + bad + "' -- color 2>&1");
    EXPECT_EQ(r.status, 2) << bad << r.out;
    EXPECT_NE(r.out.find("--dialect"), std::string::npos) << bad << r.out;
  }
}

// A word written with hyphens is hyphenated part by part; where a part's
// spelling changes at a break, the whole word is printed as written and then
// as broken, every part in its place.
TEST(LinguHost, HyphenatesPartsOfAHyphenatedWord) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/49-ohyph.dat").good())
    GTEST_SKIP() << "the German data was not built";
  const struct {
    const char* token;
    const char* printed;
  } cases[] = {
      {"Zucker", "Zucker: Zuk-ker"},
      {"Haus-Zucker", "Haus-Zucker: Haus-Zuk-ker"},
      {"Zucker-Haus", "Zucker-Haus: Zuk-ker-Haus"},
      {"Haus-Zucker-Schiffahrt", "Haus-Zucker-Schiffahrt: Haus-Zuk-ker-Schiff-fahrt"},
      {"Baum-Haus", "Baum-Haus"},
  };
  for (const auto& c : cases) {
    const Outcome r =
        run_status(kLingu + " hyphenate --lang de-DE -- " + c.token + " 2>&1");
    EXPECT_EQ(r.status, 0) << c.token << ": " << r.out;
    EXPECT_EQ(r.out, std::string(c.printed) + "\n") << c.token;
  }
}

}  // namespace

TEST(LinguHostVerdictMemo, RemembersReplacesAndForgetsVerdicts) {
  using lingu::host::VerdictMemo;
  using Kind = lingu::host::WordChecker::Kind;
  VerdictMemo memo;
  VerdictMemo::Found found{};
  EXPECT_FALSE(memo.find("word", found));
  // Enough words to make the table grow several times; words that share
  // letters, differ only in length, are empty or hold every byte value.
  std::vector<std::string> words = {"", "a", "ab", "ba", std::string(1, '\0'),
                                    std::string(VerdictMemo::kLongestWord, 'x')};
  for (int c = 1; c < 256; ++c) words.push_back(std::string(2, static_cast<char>(c)));
  for (int i = 0; i < 5000; ++i) words.push_back(std::to_string(i) + "w");
  for (size_t i = 0; i < words.size(); ++i)
    memo.remember(words[i], VerdictMemo::Found{i % 3 == 0 ? Kind::kWrong : Kind::kCorrect, i % 2 == 0});
  EXPECT_EQ(memo.size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    ASSERT_TRUE(memo.find(words[i], found)) << i;
    EXPECT_EQ(found.kind, i % 3 == 0 ? Kind::kWrong : Kind::kCorrect) << i;
    EXPECT_EQ(found.withProposals, i % 2 == 0) << i;
  }
  EXPECT_FALSE(memo.find("5000w", found));
  EXPECT_FALSE(memo.find("aaa", found));
  // A word remembered again has its new verdict, and is counted once.
  memo.remember("ab", VerdictMemo::Found{Kind::kCapitalisation, true});
  ASSERT_TRUE(memo.find("ab", found));
  EXPECT_EQ(found.kind, Kind::kCapitalisation);
  EXPECT_EQ(memo.size(), words.size());
  // A word too long to keep is not remembered.
  const std::string longer(VerdictMemo::kLongestWord + 1, 'x');
  memo.remember(longer, VerdictMemo::Found{Kind::kCorrect, false});
  EXPECT_FALSE(memo.find(longer, found));
  memo.clear();
  EXPECT_EQ(memo.size(), 0u);
  EXPECT_FALSE(memo.find("a", found));
  memo.remember("a", VerdictMemo::Found{Kind::kWrong, false});
  ASSERT_TRUE(memo.find("a", found));
  EXPECT_EQ(found.kind, Kind::kWrong);
}

TEST(LinguHostVerdictMemo, AWordRememberedWithTheHashOfItsFindIsFound) {
  using lingu::host::VerdictMemo;
  using Kind = lingu::host::WordChecker::Kind;
  VerdictMemo memo;
  VerdictMemo::Found found{};
  // Every length the letters are compared at in their own way (up to four,
  // up to eight, up to sixteen, longer), remembered with the hash of a
  // find that missed, also after the table started anew in between.
  std::vector<std::string> words;
  for (size_t n = 1; n <= 40; ++n) words.push_back(std::string(n, 'q'));
  for (size_t i = 0; i < words.size(); ++i) {
    uint32_t hash = 0;
    ASSERT_FALSE(memo.find(words[i], found, &hash)) << i;
    if (i == 20) memo.clear();
    memo.remember(words[i], VerdictMemo::Found{Kind::kWrong, false}, hash);
    ASSERT_TRUE(memo.find(words[i], found)) << i;
    EXPECT_EQ(found.kind, Kind::kWrong);
  }
  for (size_t i = 21; i < words.size(); ++i) {
    ASSERT_TRUE(memo.find(words[i], found)) << i;
    // The same length with one letter changed, at each place, is another word.
    for (size_t at = 0; at < words[i].size(); ++at) {
      std::string other = words[i];
      other[at] = 'p';
      EXPECT_FALSE(memo.find(other, found)) << i << " " << at;
    }
  }
}

// Words of the longest length fill the records' room before kMost of them
// are kept: the table starts anew then, and every word remembered since is
// found with its own verdict (the sanitizer build sees any write past it).
TEST(LinguHostVerdictMemo, StartsAnewWhenLongWordsFillItsRoom) {
  using lingu::host::VerdictMemo;
  using Kind = lingu::host::WordChecker::Kind;
  VerdictMemo memo;
  VerdictMemo::Found found{};
  auto longest = [](size_t i) {
    std::string word(VerdictMemo::kLongestWord, 'a');
    for (size_t at = 0; at < 8; ++at, i /= 26) word[at] = static_cast<char>('a' + i % 26);
    return word;
  };
  size_t peak = 0, restartedAt = 0;
  for (size_t i = 0; i < VerdictMemo::kMost; ++i) {
    memo.remember(longest(i), VerdictMemo::Found{i % 2 == 0 ? Kind::kWrong : Kind::kCorrect, i % 3 == 0});
    if (memo.size() < peak && restartedAt == 0) restartedAt = i;
    peak = std::max(peak, memo.size());
  }
  ASSERT_GT(restartedAt, 0u);
  EXPECT_LT(peak, VerdictMemo::kMost);
  for (size_t i = restartedAt; i < VerdictMemo::kMost; ++i) {
    ASSERT_TRUE(memo.find(longest(i), found)) << i;
    EXPECT_EQ(found.kind, i % 2 == 0 ? Kind::kWrong : Kind::kCorrect) << i;
    EXPECT_EQ(found.withProposals, i % 3 == 0) << i;
  }
  EXPECT_FALSE(memo.find(longest(0), found));
  // Short words after long ones are kept as before.
  memo.remember("ab", VerdictMemo::Found{Kind::kCapitalisation, true});
  ASSERT_TRUE(memo.find("ab", found));
  EXPECT_EQ(found.kind, Kind::kCapitalisation);
  EXPECT_TRUE(found.withProposals);
}

TEST(LinguHostVerdictMemo, StartsAnewPastItsLimit) {
  using lingu::host::VerdictMemo;
  using Kind = lingu::host::WordChecker::Kind;
  VerdictMemo memo;
  for (size_t i = 0; i < VerdictMemo::kMost; ++i)
    memo.remember(std::to_string(i), VerdictMemo::Found{Kind::kCorrect, false});
  EXPECT_EQ(memo.size(), VerdictMemo::kMost);
  memo.remember("one more", VerdictMemo::Found{Kind::kWrong, false});
  EXPECT_EQ(memo.size(), 1u);
  VerdictMemo::Found found{};
  EXPECT_TRUE(memo.find("one more", found));
  EXPECT_FALSE(memo.find("0", found));
}
