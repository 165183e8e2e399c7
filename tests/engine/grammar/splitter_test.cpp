// Sentence splitting, the end decision, mark attachment and token types on
// the English data: where sentences end, which marks stay with their words,
// what the tokens' types and offsets are, and how long texts are cut.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/grammar/grammar_api.h"
#include "engine/proof/sentence_state.h"
#include "tests/engine/grammar/grammar_fixture.h"

namespace lingu::test {
namespace {

// Follows the next links from the first token, so words and marks come out in one list, in text
// order. The texts are copied into strings, so the result does not depend on the sentence's own
// storage.
std::vector<std::string> token_texts(const SentenceState* st) {
  std::vector<std::string> out;
  for (const TokenNode* t = st->first; t != nullptr; t = t->next)
    out.emplace_back(reinterpret_cast<const char*>(t->text));
  return out;
}

// Each expected number is the count of characters one sentence uses up, and the blank between two
// sentences counts with the later one. In the first case "The cat sat." is 12, and the blank, "The
// dog ran." and the line end make 1 + 12 + 1 = 14. A full stop before a small letter or before
// "42" ends nothing here, so those texts give a single number.
TEST_F(GrammarEnglish, SentencesEndWhereTheTextSays) {
  open();
  struct Case {
    const char* text;
    std::vector<int> consumed;
  } cases[] = {
      {"The cat sat. The dog ran.\n", {12, 14}},
      {"Dr. Smith came. He left.\n", {15, 10}},
      {"J. Smith went home. Then he slept.\n", {19, 16}},
      {"He left. she stayed.\n", {21}},
      {"Wow! Great.\n", {4, 8}},
      {"It costs 3.50 dollars. Fine.\n", {22, 7}},
      {"Wait... What now?\n", {7, 11}},
      {"He said so. 42 is the answer.\n", {30}},
      {"No end mark here\n", {17}},
  };
  for (const Case& c : cases) {
    set_text(c.text, kPrBufEndIsSentence);
    EXPECT_EQ(walk(14), c.consumed) << c.text;
  }
}

TEST_F(GrammarEnglish, WithoutTheEndOptionTheLastSentenceWaits) {
  open();
  set_text("The cat sat. The dog ran.");
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  EXPECT_EQ(io_.consumed, 12);
  // The caller moves pos on by the consumed count; 12 is the blank before "The dog ran."
  io_.pos = 12;
  // 200 with nothing consumed means that the rest may still go on in later text. As pos has not
  // moved, the same place can be asked again once the option is set, and then gives 1 + 12 = 13.
  EXPECT_EQ(PRbuf(&io_, 14, 0), 200);
  EXPECT_EQ(io_.consumed, 0);
  io_.options = kPrBufEndIsSentence;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 0);
  EXPECT_EQ(io_.consumed, 13);
}

// The slash does not decide by itself: "And/or" becomes three tokens while "xyzzy/dog" stays one.
// Likewise the full stop belongs to "Dr." and "e.g." but is a token of its own after "stop".
TEST_F(GrammarEnglish, MarksStayWithTheirWords) {
  open();
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"Don't stop.", {"Don't", "stop", "."}},
      {"It costs 3.50 now.", {"It", "costs", "3.50", "now", "."}},
      {"See e.g. this.", {"See", "e.g.", "this", "."}},
      {"Ask Dr. Who.", {"Ask", "Dr.", "Who", "."}},
      {"Stop, look (now).", {"Stop", ",", "look", "(", "now", ")", "."}},
      {"Wait... go.", {"Wait", "...", "go", "."}},
      {"A well-known fact.", {"A", "well-known", "fact", "."}},
      {"And/or and xyzzy/dog.", {"And", "/", "or", "and", "xyzzy/dog", "."}},
      {"The 1990s and '90s.", {"The", "1990s", "and", "'90s", "."}},
  };
  for (const Case& c : cases) {
    set_text(std::string(c.text) + "\n", kPrBufEndIsSentence);
    ASSERT_EQ(PRbuf(&io_, 14, 0), 0) << c.text;
    EXPECT_EQ(token_texts(element_->sentence), c.tokens) << c.text;
  }
}

TEST_F(GrammarEnglish, TokensHaveTheirTypes) {
  open();
  set_text("Call NASA at 5 or I - then e.g. (x) -- A... \"ok\".\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  std::vector<std::pair<std::string, uint32_t>> got;
  for (const TokenNode* t = element_->sentence->first; t != nullptr; t = t->next)
  {
    // The spelling walk's verdict marks are left out.
    uint32_t type = static_cast<uint32_t>(t->type);
    // Marks have the top bit set and must skip this mask, which would turn the hyphen's 0x80000004
    // into 0x80000000. Words lose bits 1 to 3 and bit 28; bit 0 stays, because it is the whole
    // expected type of "e.g.".
    if ((type & 0x80000000u) == 0) type &= ~0x1000000Eu;
    got.emplace_back(reinterpret_cast<const char*>(t->text), type);
  }
  const std::vector<std::pair<std::string, uint32_t>> want = {
      {"Call", 128},       {"NASA", 8192},        {"at", 128},          {"5", 32},
      {"or", 128},         {"I", 4096},           {"-", 0x80000004u},   {"then", 128},
      {"e.g.", 0x1},        {"(", 0xC0000001u},   {"x", 16384},
      {")", 0xE0000001u},  {"--", 0x80000100u},   {"A", 4096},          {"...", 0x80000200u},
      // The punctuation check gives the straight quotes their roles: the
      // first opens, the second closes.
      {"\"", 0xC2010000u}, {"ok", 128},           {"\"", 0xC1010000u},  {".", 0x80000010u},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(element_->sentence->first->next->caseByte, 2);
}

// Types read from the text with no sentence around it. The number of hyphens matters: two and four
// are marks with different types, while three fall to 2048. The single bytes 0x85, 0x97 and 0xAB
// get the same types as "...", "--" and "<<".
TEST(TokenTypes, OfTextsAlone) {
  struct Case {
    const char* text;
    uint32_t type;
  } cases[] = {
      {"...", 0x80000200u}, {". . .", 0x80000200u}, {"----", 0x80000800u}, {"- - - -", 0x80000800u},
      {"---", 2048},           {"--", 0x80000100u},    {"<<", 0xC0000040u},   {">>", 0xE0000040u},
      {"..", 2048},            {"word", 128},          {"B2B", 64},           {"2024", 32},
      {"USA", 8192},        {"a", 16384},           {"Z", 4096},           {"!", 0xE0000010u},
      {"\x85", 0x80000200u}, {"\x97", 0x80000100u}, {"\xAB", 0xC0000040u}, {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PRtoktyp(16, nullptr, reinterpret_cast<const unsigned char*>(c.text), '=', 0), c.type)
        << c.text;
  // The language changes the answer: two full stops are 2048 under 16 but count as an ellipsis
  // under 10.
  EXPECT_EQ(PRtoktyp(10, nullptr, reinterpret_cast<const unsigned char*>(".."), '=', 0), 0x80000200u);
}

// The token keeps 64 of the 70 characters and cutLen holds the other 6. Offsets go on counting the
// source text, so "ends" starts at 4 + 70 + 1 = 75; a sum made from length alone would be 6 short.
TEST_F(GrammarEnglish, AnOverlongWordKeepsItsOffsets) {
  open();
  const std::string word(70, 'a');
  set_text("The " + word + " ends here.\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  const TokenNode* t = element_->sentence->first->next;
  EXPECT_EQ(t->length, 64);
  EXPECT_EQ(t->cutLen, 6);
  EXPECT_EQ(t->next->offset, 4 + 70 + 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(t->next->text), "ends");
}

TEST_F(GrammarEnglish, TheTokenLimitCutsAndTheRestIsAFragment) {
  open();
  std::string text;
  for (int k = 0; k < 10000; ++k) text += "word ";
  set_text(text, kPrBufEndIsSentence);
  std::vector<int> consumed = walk(13);
  int total = 0;
  for (int c : consumed) total += c;
  // The pieces must add up to the whole text of 50000 characters, so a cut neither drops
  // characters nor counts them twice.
  EXPECT_EQ(total, static_cast<int>(text.size()));
  EXPECT_GT(consumed.size(), 300u);
  EXPECT_EQ(element_->sentence->kind, 1);
}

// With a limit of 2 tokens a cut could fall where no token fits; each call must still consume
// something, or a caller stepping by the consumed count would stay in place.
TEST_F(GrammarEnglish, ALowTokenLimitIsRaisedToOneGroup) {
  unsigned char special[5] = {0, 0, 0, 255, 0};
  open(special, 2);
  set_text("a-b.c,d;e:f!g?h (x) y z.\n", kPrBufEndIsSentence);
  for (int c : walk(14)) EXPECT_GT(c, 0);
}

TEST_F(GrammarEnglish, ARaisedTokenLimitKeepsLongSentencesWhole) {
  open(nullptr, 10000);
  std::string text;
  for (int k = 0; k < 9000; ++k) text += "word ";
  text += "end.\n";
  set_text(text, kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 13, 0), 0);
  EXPECT_EQ(io_.consumed, text.size());
  // 9000 times "word", then "end" and the full stop make 9002; the line end is consumed but is no
  // token. The text has 45005 characters, which still fits the 16-bit pos.
  EXPECT_EQ(element_->sentence->tokenCount, 9002);
}

TEST_F(GrammarEnglish, ListItemsAreSentencesOfTheirOwn) {
  open();
  set_text("Do this:\n- first thing\n- second thing\n", kPrBufEndIsSentence);
  std::vector<Finding> all;
  const std::vector<int> consumed = walk(14, &all);
  EXPECT_EQ(consumed.size(), 3u);
  for (const Finding& f : all) EXPECT_NE(f.ruleClass, 3) << f;
}

// Both option values run over every text, since an unfinished rest is handled differently with and
// without the end option.
TEST_F(GrammarEnglish, BadInputNeverStopsProgress) {
  open();
  std::string nasty;
  // 131 is odd, so k * 131 + 7 runs through all 256 byte values, zero included, before it repeats.
  for (int k = 0; k < 2000; ++k) nasty += static_cast<char>((k * 131 + 7) % 256);
  std::string longWord(60000, 'x');
  std::string quotes = "((( \"\"\" [[ {{ unbalanced )) ]]";
  for (const std::string& text : {nasty, longWord, quotes, std::string(65535, ' ')}) {
    for (uint16_t options : {uint16_t{0}, kPrBufEndIsSentence}) {
      set_text(text, options);
      // Each round must consume at least one character and the longest text has 65535, so 70000
      // rounds are enough to reach the 200; the guard only bounds the loop.
      for (int guard = 0; guard < 70000; ++guard) {
        const int32_t rc = PRbuf(&io_, 14, 0);
        if (rc == 200) break;
        ASSERT_EQ(rc, 0) << io_.status.errorNumber;
        ASSERT_GT(io_.consumed, 0);
        io_.pos = static_cast<uint16_t>(io_.pos + io_.consumed);
      }
    }
  }
}

}  // namespace
}  // namespace lingu::test
