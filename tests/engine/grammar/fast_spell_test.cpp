// The spell-only pass on the English data: where each call stops, the spans
// of its errors and the end of the buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>

#include "engine/proof/pass_words.h"
#include "engine/proof/word_context.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tests/support/temp_dir.h"

#if !defined(LINGU_BUILD_PATH) || !defined(LINGU_SOURCE_DIR)
#error "LINGU_BUILD_PATH names the lingu-build program, LINGU_SOURCE_DIR the sources"
#endif

namespace lingu::test {
namespace {

TEST_F(GrammarEnglish, SpellOnlyStopsAtTheRepeatedWord) {
  open();
  set_text("the the cat");
  ASSERT_EQ(PRbuf(&io_, 12, 8), 0);
  const std::vector<Finding> f = findings();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0], (Finding{4, 1, 4, 4, ""}));
  EXPECT_EQ(io_.consumed, 8);
}

TEST_F(GrammarEnglish, SpellOnlyLeavesACutLastWordForLater) {
  open();
  set_text("good wrld");
  EXPECT_EQ(PRbuf(&io_, 12, 8), 200);
  EXPECT_EQ(io_.consumed, 5);
  EXPECT_EQ(io_.errors, nullptr);
  io_.options = kPrBufEndIsSentence;
  ASSERT_EQ(PRbuf(&io_, 12, 8), 0);
  ASSERT_EQ(findings().size(), 1u);
  EXPECT_EQ(findings()[0].ruleClass, 1);
  EXPECT_EQ(findings()[0].offset, 5);
  EXPECT_EQ(io_.consumed, 9);
}

TEST_F(GrammarEnglish, SpellOnlyOnBlanksAndTheArticle) {
  open();
  set_text("   ");
  EXPECT_EQ(PRbuf(&io_, 12, 8), 200);
  EXPECT_EQ(io_.consumed, 3);
  set_text("A apple fell.", kPrBufEndIsSentence);
  std::vector<Finding> all;
  for (int guard = 0; guard < 10; ++guard) {
    const int32_t rc = PRbuf(&io_, 12, 8);
    ASSERT_EQ(rc, 0);
    for (Finding f : findings()) all.push_back(f);
    io_.pos = static_cast<uint16_t>(io_.pos + io_.consumed);
    if (io_.pos >= io_.length) break;
  }
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], (Finding{6, 1, 0, 1, "An"}));
}

TEST_F(GrammarEnglish, SpellOnlyReadsAnOverlongWordOnce) {
  open();
  set_text(std::string(70, 'q') + " ok", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 12, 8), 0);
  ASSERT_EQ(findings().size(), 1u);
  EXPECT_EQ(findings()[0].length, 70);
  EXPECT_EQ(io_.consumed, 71);
}

// The spell-only pass over a text given in two buffers, the first up to
// `cut` without the end option, the rest from where the pass said it
// stopped (cut at the text's size: one buffer). Its findings as class,
// offset in the text and length.
class SpellOnlyEnglish : public GrammarEnglish {
 protected:
  std::vector<std::array<int, 3>> read(const std::string& all, size_t cut) {
    std::vector<std::array<int, 3>> found;
    size_t base = 0;
    bool end = cut >= all.size();
    for (int guard = 0; guard < 100 && base < all.size(); ++guard) {
      set_text(end ? all.substr(base) : all.substr(base, cut - base), end ? kPrBufEndIsSentence : 0);
      const int32_t rc = PRbuf(&io_, 12, 8);
      if (rc != 0 && rc != 200) {
        ADD_FAILURE() << "answer " << rc << " at " << base << ", cut at " << cut;
        break;
      }
      for (const Finding& f : findings())
        found.push_back({f.ruleClass, static_cast<int>(base) + f.offset, f.length});
      base += io_.consumed;
      if (rc == 200) end = true;
      else if (end && io_.consumed == 0) break;
    }
    return found;
  }
};

// A word that runs to the end of the first buffer may go on in the next one
// and is read again there whole: wherever the text is cut, the findings are
// those of the text in one buffer, none on a piece of a word.
TEST_F(SpellOnlyEnglish, FindsTheSameInATextCutAnywhere) {
  open();
  const std::string all = "the wrng cat sat, on the mat and some apple; feel  hapy dgo home";
  const std::vector<std::array<int, 3>> whole = read(all, all.size());
  ASSERT_EQ(whole, (std::vector<std::array<int, 3>>{{1, 4, 4}, {1, 51, 4}, {1, 56, 3}}));
  for (size_t cut = 1; cut < all.size(); ++cut) EXPECT_EQ(read(all, cut), whole) << "cut at " << cut;
}

// Letters above 127 (Windows-1252) within and after a word's small letters,
// and capitals after small ones: each word is read whole, in the engine's
// code, with its case as written.
TEST_F(SpellOnlyEnglish, ReadsAccentsAndMixedCapitals) {
  open();
  const std::pair<std::string, std::vector<std::array<int, 3>>> cases[] = {
      {"we met in the caf\xE9 and the fianc\xE9" "e of Z\xFC" "rich.\n", {}},
      {"the caf\xE8 is shut.\n", {{1, 4, 4}}},
      {"the fianc\xE9" "ex is here.\n", {{1, 4, 8}}},
      {"the \xE9" "cole is here.\n", {{1, 4, 5}}},
      {"the ABc and the aBC are here.\n", {{3, 4, 3}, {3, 16, 3}}},
      {"the ABCd is here.\n", {{1, 4, 4}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text, text.size()), expected) << text;
}

// Words the pass met before in a plain place are met again where the
// previous word changes their verdict: repeated, after an article, at the
// start of a sentence. Each text is read twice, the second time with every
// word met before; both readings give the same findings.
TEST_F(GrammarEnglish, SpellOnlyWordsMetAgainKeepTheirContext) {
  open();
  struct Case {
    std::string text;
    std::vector<std::array<int, 3>> expected;  // class, subtype, offset
  };
  const std::vector<Case> cases = {
      {"the dog ran and the dog ran the the end.\n", {{4, 1, 32}}},
      {"apple pie is good and a apple is red.\n", {{6, 1, 22}}},
      {"the cat sat. the cat sat.\n", {{3, 1, 13}}},
      {"cats, dogs. cats, dogs; cats: dogs.\n", {{3, 1, 12}, {3, 1, 30}}},
      {"an apple an apple a apple\n", {{6, 1, 18}}},
  };
  const auto read = [&](const std::string& text) {
    set_text(text, kPrBufEndIsSentence);
    std::vector<std::array<int, 3>> all;
    for (int guard = 0; guard < 40; ++guard) {
      if (PRbuf(&io_, 12, 8) != 0) break;
      for (const Finding& f : findings()) all.push_back({f.ruleClass, f.subtype, io_.pos + f.offset});
      io_.pos = static_cast<uint16_t>(io_.pos + io_.consumed);
      if (io_.pos >= io_.length || io_.consumed == 0) break;
    }
    return all;
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << "round " << round << ": " << c.text;
}

// The kept answers: which tokens may be kept, which previous words leave a
// word's verdict alone, and a change of the setting drops every answer.
TEST_F(GrammarEnglish, SpellOnlyKeptAnswersFollowTheirSetting) {
  open();
  using namespace lingu::instance_proof;
  IcRequest* r = dbElement_->request;
  const uint32_t* a = r->context->sfCtx->attributeTable;
  const auto u = [](const char* text) { return reinterpret_cast<const unsigned char*>(text); };
  const std::pair<const char*, int> shapes[] = {
      {"dogs", 4}, {"dogs,", 4}, {"dogs.", 4}, {"dogs;", 4}, {"Dogs", 0}, {"dogs-", 0}, {"d", 0},
      {"d,", 0}, {"dogs,,", 0}, {"do'g", 0}, {"(dogs", 0}, {"abcdefghijklmnopqrstuvw", 23},
      {"abcdefghijklmnopqrstuvwx", 0}};
  for (const auto& [text, part] : shapes)
    EXPECT_EQ(pass_word_part(u(text), static_cast<int>(std::strlen(text)), a), part) << text;

  struct Context {
    const char* prevWord;
    const char* trail;
    bool neutral;
  };
  const Context contexts[] = {{"", "", true},      {"cat", "", true},    {"cat", ",", true},
                              {"the", "", false},  {"a", "", false},     {"an", "", false},
                              {"cat", ".", false}, {"cat", ").", false}, {"ant", "", true},
                              {"them", "", true}};
  for (const Context& c : contexts) {
    std::strcpy(reinterpret_cast<char*>(r->prevWord), c.prevWord);
    std::strcpy(reinterpret_cast<char*>(r->context->prevBlock->trailPunct), c.trail);
    EXPECT_EQ(pass_context_neutral(r, u("the"), 3, a), c.neutral) << c.prevWord << " " << c.trail;
  }
  r->prevWord[0] = 0;
  r->context->prevBlock->trailPunct[0] = 0;

  PassWords* words = nullptr;
  const PassSetting setting{7, 16, 1, 0, '=', 16};
  PassAnswer got{};
  EXPECT_FALSE(pass_recall(words, u("dogs"), 4, setting, &got));
  pass_keep(&words, u("dogs"), 4, setting, PassAnswer{10, 3, 0, 5});
  ASSERT_NE(words, nullptr);
  ASSERT_TRUE(pass_recall(words, u("dogs"), 4, setting, &got));
  EXPECT_EQ(got.result, 10);
  EXPECT_EQ(got.entryFlags, 3);
  EXPECT_EQ(got.mismatchFlags, 5);
  EXPECT_FALSE(pass_recall(words, u("dogs,"), 5, setting, &got));
  PassSetting moved = setting;
  moved.dictionaryChanges = 8;
  EXPECT_FALSE(pass_recall(words, u("dogs"), 4, moved, &got));
  EXPECT_FALSE(pass_recall(words, u("dogs"), 4, setting, &got));
  pass_keep(&words, u("dogs"), 4, setting, PassAnswer{10, 0, 0, 0});
  pass_words_forget(words);
  EXPECT_FALSE(pass_recall(words, u("dogs"), 4, setting, &got));
  // More words than one set holds: the latest stays.
  for (int k = 0; k < 5000; ++k) {
    char w[16];
    const int n = std::snprintf(w, sizeof w, "w%d", k);
    pass_keep(&words, u(w), n, setting, PassAnswer{10, 0, 0, 0});
  }
  EXPECT_TRUE(pass_recall(words, u("w4999"), 5, setting, &got));
  pass_words_free(words);
}

// Greek: the word after a word that must keep its final letter draws the
// agreement error, which the pass puts on the previous word.
class GreekSpellOnly : public GrammarEnglish {
 protected:
  void SetUp() override {
    // είδα τη την πόλη, in UTF-8
    dir_.write("words.txt",
               "\xCE\xB5\xCE\xAF\xCE\xB4\xCE\xB1\n\xCF\x84\xCE\xB7\n\xCF\x84\xCE\xB7\xCE\xBD\n"
               "\xCF\x80\xCF\x8C\xCE\xBB\xCE\xB7\n");
    const std::string build = LINGU_BUILD_PATH;
    const std::string lexicon = build + " lexicon --quiet --language 15 --list " + dir_.file("words.txt") +
                                " --out " + dir_.file("30-spell.dat");
    ASSERT_EQ(std::system(lexicon.c_str()), 0) << lexicon;
    const std::string rules = build + " rules --quiet --lexicon " + dir_.file("30-spell.dat") +
                              " --source " + LINGU_SOURCE_DIR + "/data/rules/greek.rules --out " +
                              dir_.file("30-spell.dat");
    ASSERT_EQ(std::system(rules.c_str()), 0) << rules;
    open(nullptr, 30, dir_.path(), "30-spell.dat", 15);
  }
  std::vector<Finding> pass(const std::string& text) {
    set_text(text, kPrBufEndIsSentence);
    std::vector<Finding> all;
    for (int guard = 0; guard < 10; ++guard) {
      if (PRbuf(&io_, 12, 8) != 0) break;
      for (const Finding& f : findings()) all.push_back(f);
      io_.pos = static_cast<uint16_t>(io_.pos + io_.consumed);
      if (io_.pos >= io_.length || io_.consumed == 0) break;
    }
    return all;
  }
  TempDir dir_;
};

TEST_F(GreekSpellOnly, AgreementFlagsThePreviousWordInItsCapitals) {
  if (IsSkipped()) return;
  // Texts in ISO 8859-7, which the application converts. "Είδα τη πόλη." -> "την"
  EXPECT_EQ(pass("\xC5\xDF\xE4\xE1 \xF4\xE7 \xF0\xFC\xEB\xE7."),
            (std::vector<Finding>{{6, 6, 5, 2, "\xF4\xE7\xED"}}));
  // "Είδα ΤΗ πόλη." -> "ΤΗΝ"
  EXPECT_EQ(pass("\xC5\xDF\xE4\xE1 \xD4\xC7 \xF0\xFC\xEB\xE7."),
            (std::vector<Finding>{{6, 6, 5, 2, "\xD4\xC7\xCD"}}));
}

}  // namespace
}  // namespace lingu::test
