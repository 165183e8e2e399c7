// The English hyphenation files compiled from TeX's patterns: every word of
// the list is hyphenated as TeX hyphenates it, TeX's exception list wins over
// its patterns, and the cache gives the same breaks as a fresh lookup. Needs
// the patterns that tools/fetch-hyphenation-patterns caches (skipped without
// them) and the system word lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/proof/hyphenation_fixture.h"
#include "tools/lingu-build/hyphenation_compiler.h"
#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::test {
namespace {

std::string pattern_dir() {
  if (const char* dir = std::getenv("LINGU_HYPHENATION_PATTERNS")) return std::string(dir) + "/";
  return std::string(LINGU_SOURCE_DIR) + "/build/cache/hyphenation/";
}

bool readable(const std::string& path) { return std::ifstream(path).good(); }

// Joins the two mask words into the form that LiangHyphenator::breaks returns, bits[0] in the
// upper half. The widening must come before the shift, since shifting a 32-bit value by 32 is
// undefined.
uint64_t mask64(const HyphenMask& m) { return (uint64_t{m.bits[0]} << 32) | m.bits[1]; }

// patterns and exceptions are file names below pattern_dir(), while words is a full path.
struct Dialect {
  const char* name;
  const char* patterns;
  const char* exceptions;
  const char* words;
};

// One compiled file per dialect, shared by the tests.
struct Compiled {
  // source.tex points to this object, so it must live as long as source is used.
  std::unique_ptr<build::LiangHyphenator> tex;
  build::HyphenationSource source;
  build::HyphenationCompileResult result;
  std::vector<std::string> listWords;  // the words the file was compiled from, as written
};

// Compiles a dialect on first use and keeps it for the whole run, so the returned pointer stays
// valid. Null means that the patterns or the word list cannot be read; nothing is stored then, and
// the next call looks again. A missing exception file fails the test instead.
Compiled* compiled(const Dialect& d) {
  static std::map<std::string, std::unique_ptr<Compiled>> cache;
  auto& slot = cache[d.name];
  if (slot) return slot.get();
  const std::string dir = pattern_dir();
  if (!readable(dir + d.patterns) || !readable(d.words)) return nullptr;
  auto c = std::make_unique<Compiled>();
  c->tex = std::make_unique<build::LiangHyphenator>(16);
  std::string text;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_TRUE(build::read_whole_file(dir + d.patterns, text, error)) << error;
  EXPECT_TRUE(c->tex->add_patterns(text, d.patterns, error)) << error;
  EXPECT_TRUE(build::read_whole_file(dir + d.exceptions, text, error)) << error;
  EXPECT_TRUE(c->tex->add_exceptions(text, d.exceptions, error)) << error;
  build::WordList list;
  EXPECT_TRUE(build::read_word_list(d.words, 16, list, error)) << error;
  c->source.language = 16;
  c->source.variant = 'i';
  c->source.tex = c->tex.get();
  for (const build::WordListLine& line : list.words) {
    // Every list word goes to the compiler, but the tests compare just those that trainable_word
    // accepts.
    c->source.words.push_back(line.engine);
    if (build::trainable_word(line.engine, 16)) c->listWords.push_back(line.engine);
  }
  build::HyphenationCompileOptions options;
  options.window = 8;
  options.entryCost = 0.5;
  c->result = build::compile_hyphenation(c->source, options);
  slot = std::move(c);
  return slot.get();
}

class EnglishHyphenation : public testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    data_ = compiled(GetParam());
    if (data_ == nullptr) GTEST_SKIP() << "no TeX patterns in " << pattern_dir();
  }
  Compiled* data_ = nullptr;
};

// The lower bound on the list's size at the end keeps an empty or very short list from passing
// unnoticed.
TEST_P(EnglishHyphenation, ListWordsAsTexHyphenatesThem) {
  LoadedHyphenation h(data_->result.file, 16);
  ASSERT_TRUE(h.loaded());
  std::size_t wrong = 0;
  for (const std::string& word : data_->listWords) {
    ASSERT_EQ(h.run(word), 0) << word;
    const uint64_t tex = data_->tex->breaks(word, 2, 3);
    const uint64_t engine = mask64(h.request().mask);
    // wrong counts each mismatch, but no more than the first ten are printed.
    if (engine != tex && ++wrong <= 10)
      ADD_FAILURE() << build::show_breaks(word, engine) << " where TeX has "
                    << build::show_breaks(word, tex);
  }
  EXPECT_EQ(wrong, 0u) << "of " << data_->listWords.size();
  EXPECT_GT(data_->listWords.size(), 50000u);
}

TEST_P(EnglishHyphenation, TexExceptionsWin) {
  LoadedHyphenation h(data_->result.file, 16);
  std::size_t overruled = 0;
  for (const auto& [word, breaks] : data_->tex->exceptions()) {
    const uint64_t expected = data_->tex->breaks(word, 2, 3);
    ASSERT_EQ(h.run(word), 0);
    EXPECT_EQ(mask64(h.request().mask), expected) << word;
    // With false, breaks leaves the exceptions out, so a difference means that the exception
    // changed what the patterns give.
    if (expected != data_->tex->breaks(word, 2, 3, false)) ++overruled;
  }
  EXPECT_GT(overruled, 0u);  // the exceptions do say something the patterns do not
}

// Both passes use one object, so the second can be answered from what the first left in the cache.
// Masks are matched by position, which needs the same word order in both loops.
TEST_P(EnglishHyphenation, CacheGivesTheBreaksOfAFreshLookup) {
  LoadedHyphenation warm(data_->result.file, 16);
  std::vector<HyphenMask> first;
  for (const std::string& word : data_->listWords) {
    warm.run(word);
    first.push_back(warm.request().mask);
  }
  std::size_t k = 0;
  for (const std::string& word : data_->listWords) {
    warm.run(word);
    ASSERT_EQ(mask64(warm.request().mask), mask64(first[k])) << word;
    ++k;
  }
}

TEST_P(EnglishHyphenation, CapitalisedWordsAsTheirLowerCase) {
  LoadedHyphenation h(data_->result.file, 16);
  std::size_t differ = 0;
  for (const std::string& word : data_->listWords) {
    // Words that do not begin with a to z are skipped; for the others subtracting 32 gives the
    // capital, as 'a' 97 becomes 'A' 65. The expected breaks are those of the lower-case word.
    if (word[0] < 'a' || word[0] > 'z') continue;
    std::string capitalised = word;
    capitalised[0] = static_cast<char>(word[0] - 32);
    h.run(capitalised);
    if (mask64(h.request().mask) != data_->tex->breaks(word, 2, 3)) ++differ;
  }
  EXPECT_EQ(differ, 0u);
}

// The name is both the cache key in compiled() and the test's suffix, so it must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialects, EnglishHyphenation,
    testing::Values(Dialect{"US", "hyph-en-us.pat.txt", "hyph-en-us.hyp.txt",
                            "/usr/share/dict/american-english"},
                    Dialect{"GB", "hyph-en-gb.pat.txt", "hyph-en-gb.hyp.txt",
                            "/usr/share/dict/british-english"}),
    [](const testing::TestParamInfo<Dialect>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lingu::test
