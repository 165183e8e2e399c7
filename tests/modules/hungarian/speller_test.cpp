// The speller, its word checks and numerals, on the Hungarian data of data/
// and a small Polish source, both written by the data builder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/hungarian/module_state.h"
#include "modules/hungarian/speller.h"
#include "tests/modules/hungarian/module_fixture.h"

namespace {

using namespace lingu::hungarian;
using lingu::test::cp4250;

// Holds the data files, the character set and the speller of one test. The files are declared
// first, so they are ready when the constructor body runs and are destroyed only after the
// destructor has finished the speller and the set.
class Speller {
 public:
  // The one flag picks both the data files and the module number of the character set, so the two
  // cannot disagree. A failed step is recorded as a test failure, but construction goes on.
  explicit Speller(bool hungarian) : files_(hungarian) {
    const CharsetRequest request{'.', ',', '-', '-', '-', hungarian ? kModuleHungarian : kModulePolish,
                                 kCodePage4250};
    EXPECT_EQ(charset_init(&set_, &request), 0);
    const int32_t cache[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(spell_init(&state_, set_, files_.morph().c_str(), cache), 0);
  }
  ~Speller() {
    // The speller was set up with the character set, so it is finished before the set it was
    // given.
    spell_finish(state_.speller);
    charset_finish(set_);
  }
  // The answer of spell_check on a UTF-8 word, and the block's result code.
  int32_t check(const std::string& utf8, uint32_t flags = 0, int32_t* code = nullptr) {
    // The speller reads the host code page, so the word is converted first and the block's length
    // counts host bytes, not UTF-8 bytes. Flags default to none here, but to kWbMarks in raw.
    return raw(cp4250(utf8), flags, code);
  }
  int32_t raw(const std::string& host, uint32_t flags = kWbMarks, int32_t* code = nullptr) {
    // The buffer is zeroed and at most 79 bytes are copied, which leaves a closing zero. The
    // boundary row is as long as the word buffer and holds only blanks.
    char word[80] = {};
    std::memcpy(word, host.data(), std::min<size_t>(host.size(), 79));
    char marks[80];
    std::memset(marks, ' ', sizeof marks);
    // Zeroing the block means that a result code the call leaves alone reads as 0.
    WordBlock b{};
    b.word = word;
    b.boundary = marks;
    b.length = static_cast<int32_t>(host.size());
    b.flags = flags;
    const int32_t rc = spell_check(state_.speller, &b);
    if (code != nullptr) *code = b.resultCode;
    return rc;
  }

 private:
  lingu::test::ModuleFiles files_;
  charset* set_ = nullptr;
  HUstate state_{};
};

TEST(Roman, Values) {
  struct Case { const char* text; int32_t value; };
  const Case cases[] = {{"I", 1},     {"IV", 4},      {"IX", 9},       {"XL", 40},          {"XC", 90},
                        {"CD", 400},  {"CM", 900},    {"MCMXCIX", 1999}, {"XIV.", 14},      {"IIII", -1},
                        {"VV", -1},   {"IC", -1},     {"MMMMMMMMMM", 10000}, {"MMMMMMMMMMM", -1}, {"", 0},
                        {"XIVa", -1}, {"xiv", -1}};
  for (const Case& c : cases) EXPECT_EQ(roman2int(c.text), c.value) << c.text;
}

// Suffixes on numerals follow the spoken number: 4 is négy, so "4-gyel" passes, and 0 is nulla, so
// "0-val" passes and "0-vel" does not.
TEST(HungarianSpeller, WordsNumbersAndSuffixedNumerals) {
  Speller sp(true);
  struct Case { const char* word; bool accepted; };
  const Case cases[] = {
      {"fájlok", true},       {"fájlokk", false},   {"érvénytelen", true}, {"meghiúsult", true},
      {"könyvtárat", true},   {"házzal", true},     {"házal", false},      {"almát", true},
      {"almaban", false},     {"kapcsolóval", true}, {"parancsértelmező", true}, {"alapértelmezett", true},
      {"5-tel", true},        {"5-öt", true},       {"4-gyel", true},      {"1-je", true},
      {"100-as", true},       {"3000-es", true},    {"0-val", true},       {"0-vel", false},
      {"10-en", true},        {"%-os", true},       {"5-xyz", false},      {"tudja-e", true},
      {"fájl-e", true},       {"kis-", true},       {"két-három-négy", true}, {"két-fájl-négy", false},
      {"asszony", true},      {"aszszony", false},  {"briddzsel", true},   {"nagyobb", true},
  };
  // Only a positive answer counts as accepted, so a negative error code would pass for a refusal
  // in this table.
  for (const Case& c : cases) EXPECT_EQ(sp.check(c.word) > 0, c.accepted) << c.word;
}

TEST(HungarianSpeller, TokenKindsAndRomanNumerals) {
  Speller sp(true);
  int32_t code = -1;
  EXPECT_EQ(sp.check("", 0, &code), 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(sp.check("123", 0, &code), 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(sp.check("3.5", 0, &code), 1);
  EXPECT_EQ(sp.check("šat", 0, &code), 0);
  EXPECT_EQ(code, 16);
  EXPECT_EQ(sp.check("12..", 0, &code), 1);  // no letter at all
  EXPECT_EQ(sp.check("ab..", 0, &code), 0);
  EXPECT_EQ(code, 2);
  // A Roman numeral is refused unless the caller sets kWbRoman. With the flag, "XIV-XV" passes
  // because both parts are numerals, while "fájl-XV" fails although "fájl" is a word.
  EXPECT_EQ(sp.check("XIV", 0, &code), 0);
  EXPECT_EQ(sp.check("XIV", kWbRoman), 1);
  EXPECT_EQ(sp.check("XIV-XV", kWbRoman), 1);
  EXPECT_EQ(sp.check("fájl-XV", kWbRoman), 0);
  EXPECT_EQ(sp.check("és", kWbFrequent), 1);
  // The length limit lies between these two calls: 65 letters are an error, 64 are checked and
  // simply not found.
  EXPECT_EQ(sp.check(std::string(65, 'a')), -810);
  EXPECT_EQ(sp.check(std::string(64, 'a'), 0, &code), 0);
  EXPECT_EQ(code, 8);
}

TEST(HungarianSpeller, EveryByteAndLengthIsAnsweredCleanly) {
  Speller sp(true);
  // Zero is left out because it ends a string. The other 255 values go through raw, without
  // conversion, and the test asks only that no answer is negative.
  for (int b = 1; b < 256; ++b)
    for (int n : {1, 3, 64}) {
      EXPECT_GE(sp.raw(std::string(static_cast<size_t>(n), static_cast<char>(b))), 0) << b;
      // The run is cut to 60 so that the word with its "a-" has 62 bytes; 66 would exceed the
      // limit of 64 and give an error.
      EXPECT_GE(sp.raw("a-" + std::string(static_cast<size_t>(n < 60 ? n : 60), static_cast<char>(b))), 0) << b;
    }
  // Twenty digits, a value beyond a signed 64-bit integer, in front of a suffix.
  EXPECT_GE(sp.check("12345678901234567890-as"), 0);
  EXPECT_GE(sp.check("12345678901234567890.-as"), 0);
  EXPECT_GE(sp.check("a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p"), 0);
  EXPECT_GE(sp.check("a/b/c/d/e/f"), 0);
  EXPECT_GE(sp.check("\"fájl\"-ok"), 0);
}

// The verdicts hold for the small Polish data only: "byłem" is ordinary Polish, yet a refusal is
// expected here.
TEST(PolishSpeller, RomanCenturiesAndClitics) {
  Speller sp(false);
  struct Case { const char* word; bool accepted; };
  const Case cases[] = {{"XX-lecie", true}, {"XIX-wieczny", true}, {"XL-lecie", false}, {"XX-lecieX", false},
                        {"tekstu", true},   {"tekstem", true},     {"tekstx", false},   {"słowo", true},
                        {"byłam", true},     {"byłem", false},   {"kot-tekst", true}};
  for (const Case& c : cases) EXPECT_EQ(sp.check(c.word) > 0, c.accepted) << c.word;
}

}  // namespace
