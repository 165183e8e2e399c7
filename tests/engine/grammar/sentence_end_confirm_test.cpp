// The German and Dutch confirmations of a sentence end, over small lexicons
// that the data builder writes and, when tools/build-data made them, over the
// German and Dutch data; and the roman numerals that German ordinals use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/grammar/sentence_scan.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tests/support/temp_dir.h"

#if !defined(LINGU_BUILD_PATH) || !defined(LINGU_SOURCE_DIR)
#error "LINGU_BUILD_PATH names the lingu-build program, LINGU_SOURCE_DIR the sources"
#endif

namespace lingu::test {
namespace {

constexpr uint8_t kGerman = 6;
constexpr uint8_t kDutch = 11;

TEST(RomanNumerals, ReadUpToTheirPeriod) {
  struct Case {
    const char* text;
    bool roman;
  };
  const Case cases[] = {{"I.", true},     {"IV.", true},  {"XIV.", true}, {"III.", true},
                        {"XXIV.", true}, {"XXXIX.", false}, {"IIII.", false}, {"VV.", false}, {"IVX.", false},
                        {"XIV", false},   {".", false},   {"A.", false},  {"iv.", false}};
  for (const Case& c : cases) {
    const auto* t = reinterpret_cast<const unsigned char*>(c.text);
    EXPECT_EQ(instance_proof::PRssRoman(t, std::char_traits<char>::length(c.text)), c.roman)
        << c.text;
  }
}

// A small lexicon written by the data builder, opened in its language.
class SentenceEnds : public GrammarEnglish {
 protected:
  // source: the language's rule source in data/rules.
  void open_lexicon(const std::string& file, uint8_t language, const char* source,
                    const std::string& words) {
    dir_.write("words.txt", words);
    const std::string command = std::string(LINGU_BUILD_PATH) + " lexicon --quiet --language " +
                                std::to_string(language) + " --list " + dir_.file("words.txt") +
                                " --out " + dir_.file(file);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string rules = std::string(LINGU_BUILD_PATH) + " rules --quiet --lexicon " +
                              dir_.file(file) + " --source " + LINGU_SOURCE_DIR + "/data/rules/" +
                              source + ".rules --out " + dir_.file(file);
    ASSERT_EQ(std::system(rules.c_str()), 0) << rules;
    open(nullptr, 30, dir_.path(), file, language);
  }
  // The sentences the buffer call cuts the text into.
  std::vector<std::string> sentences(const std::string& text) {
    set_text(text, kPrBufEndIsSentence);
    std::vector<std::string> out;
    size_t at = 0;
    for (int n : walk(12)) {
      out.push_back(text.substr(at, static_cast<size_t>(n)));
      at += static_cast<size_t>(n);
    }
    return out;
  }
  TempDir dir_;
};

// Nouns, which German writes with a capital, and small words.
const char kGermanWords[] =
    "er\nkam\nam\nMai\nnach\nHause\ndann\nging\nder\nHund\nbellt\nHaus\nist\ndas\nalt\n"
    "Montag\nca.\nHof\nFeste\ngab\nes\nsah\nLudwig\nwar\nda\n";

struct EndCase {
  const char* text;
  std::vector<std::string> sentences;
};

TEST_F(SentenceEnds, GermanWeighsThePeriodAndTheNextWord) {
  open_lexicon("49-ospell.dat", kGerman, "german", kGermanWords);
  if (IsSkipped()) return;
  const EndCase cases[] = {
      // An ordinal number with its period.
      {"Er kam am 3. Mai nach Hause.", {"Er kam am 3. Mai nach Hause."}},
      // A word known without its period.
      {"Der Hund bellt. Das Haus ist alt.", {"Der Hund bellt.", " Das Haus ist alt."}},
      {"Der Hund bellt! Das Haus ist alt.", {"Der Hund bellt!", " Das Haus ist alt."}},
      // An abbreviation before a noun, which has its capital anyway ...
      {"Er kam ca. Montag nach Hause.", {"Er kam ca. Montag nach Hause."}},
      // ... and before a word that has its capital only at a sentence start.
      {"Er kam ca. Dann ging er.", {"Er kam ca.", " Dann ging er."}},
      // An initial, and a roman numeral.
      {"Er sah A. Ludwig.", {"Er sah A. Ludwig."}},
      {"Der Hof Ludwig XIV. Feste gab es da.", {"Der Hof Ludwig XIV. Feste gab es da."}},
  };
  for (const EndCase& c : cases) EXPECT_EQ(sentences(c.text), c.sentences) << c.text;
}

TEST_F(SentenceEnds, EnglishCutsWhereGermanDoesNot) {
  open_lexicon("01-spell.dat", 16, "english", kGermanWords);
  if (IsSkipped()) return;
  EXPECT_EQ(sentences("Er kam am 3. Mai nach Hause."),
            (std::vector<std::string>{"Er kam am 3.", " Mai nach Hause."}));
  EXPECT_EQ(sentences("Er wohnt in Brabant. 's-Hertogenbosch is mooi."),
            (std::vector<std::string>{"Er wohnt in Brabant. 's-Hertogenbosch is mooi."}));
}

TEST_F(SentenceEnds, DutchEndsBeforeAPlaceNameWithAnApostrophe) {
  open_lexicon("31-spell.dat", kDutch, "dutch", "hij\nwoont\nin\nBrabant\nis\nmooi\nhet\nregent\n");
  if (IsSkipped()) return;
  const EndCase cases[] = {
      {"Hij woont in Brabant. 's-Hertogenbosch is mooi.",
       {"Hij woont in Brabant.", " 's-Hertogenbosch is mooi."}},
      // An apostrophe before a small word does not end the sentence.
      {"Hij woont in Brabant. 'het regent'.", {"Hij woont in Brabant. 'het regent'."}},
  };
  for (const EndCase& c : cases) EXPECT_EQ(sentences(c.text), c.sentences) << c.text;
}

// The same over the data that tools/build-data makes, when it is there.
TEST_F(SentenceEnds, OverTheGermanData) {
  open(nullptr, 30, "", "49-ospell.dat", kGerman);
  if (IsSkipped()) return;
  const EndCase cases[] = {
      {"Er kam am 3. Mai nach Hause.", {"Er kam am 3. Mai nach Hause."}},
      {"Der Hund bellt. Das Haus ist alt.", {"Der Hund bellt.", " Das Haus ist alt."}},
      {"Ludwig XIV. Geburtstag war im Mai.", {"Ludwig XIV. Geburtstag war im Mai."}},
  };
  for (const EndCase& c : cases) EXPECT_EQ(sentences(c.text), c.sentences) << c.text;
}

TEST_F(SentenceEnds, OverTheDutchData) {
  open(nullptr, 30, "", "31-spell.dat", kDutch);
  if (IsSkipped()) return;
  EXPECT_EQ(sentences("Hij woont in Brabant. 's-Hertogenbosch is mooi."),
            (std::vector<std::string>{"Hij woont in Brabant.", " 's-Hertogenbosch is mooi."}));
}

}  // namespace
}  // namespace lingu::test
