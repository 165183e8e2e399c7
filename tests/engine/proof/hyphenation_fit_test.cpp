// A list too large for the hyphenation file's room for pattern data: the
// builder leaves out whole-word entries, then makes entries dearer until the
// split patterns fit, and the file it writes still loads and hyphenates as
// the compiler measured; where nothing it may try fits, it refuses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/proof/hyphenation_fixture.h"
#include "tools/lingu-build/hyphenation_compiler.h"
#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/hyphenation_writer.h"

namespace lingu::test {
namespace {

// Breaks before a consonant that follows a vowel, none inside a few pairs:
// enough rules that a small context cannot learn them all (one pattern a
// line in the file; blanks here).
constexpr const char* kPatterns =
    "a1b a1c a1d a1f a1g a1k a1l a1m a1n a1p a1r a1s a1t\n"
    "e1b e1c e1d e1f e1g e1k e1l e1m e1n e1p e1r e1s e1t\n"
    "i1b i1d i1k i1l i1m i1n i1r i1s i1t o1b o1d o1k o1l o1m o1n o1r o1s o1t\n"
    "u1d u1k u1l u1n u1s 2st 2sk 2nd 2nk 2rt 2lt 4b1l 4t1r s1s 3rst l1l n1n\n";

std::vector<std::string> random_words(std::size_t count) {
  std::mt19937 random(16);
  const std::string letters = "aeioubcdfgklmnprst";
  std::uniform_int_distribution<int> length(5, 12);
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < count; ++i) {
    std::string w;
    for (int n = length(random); n > 0; --n) w += letters[letter(random)];
    words.push_back(w);
  }
  return words;
}

class HyphenationFit : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    std::string lines = kPatterns;
    for (char& c : lines)
      if (c == ' ') c = '\n';
    ASSERT_TRUE(tex_.add_patterns(lines, "test patterns", error)) << error;
    source_.language = 16;
    source_.tex = &tex_;
    source_.words = random_words(4000);
  }
  build::HyphenationCompileResult compile(std::size_t maxDataCodes, int window = 0,
                                          double cost = 0) {
    build::HyphenationCompileOptions options;
    options.maxDataCodes = maxDataCodes;
    options.window = window;
    options.entryCost = cost;
    return build::compile_hyphenation(source_, options);
  }
  // The engine over the written file gives the breaks the compiler reported.
  void expect_loads_as_measured(const build::HyphenationCompileResult& result) {
    LoadedHyphenation h(result.file, 16);
    ASSERT_TRUE(h.loaded());
    const build::HyphenationAgreement again =
        build::measure_agreement(result.file, source_, source_.words);
    EXPECT_EQ(again.exactWords, result.listAgreement.exactWords);
    EXPECT_EQ(again.found, result.listAgreement.found);
  }

  build::LiangHyphenator tex_{16};
  build::HyphenationSource source_;
};

TEST_F(HyphenationFit, WholeWordEntriesGoFirstThenEntriesGetDearer) {
  const build::HyphenationCompileResult full = compile(0x1FFFF, 4, 0.5);
  ASSERT_GT(full.corrections, 0u);
  EXPECT_EQ(full.correctionsLeftOut, 0u);
  EXPECT_EQ(full.listAgreement.exactWords, full.listAgreement.words - full.uncorrectable);

  // Room for the split patterns alone: the whole-word entries are left out.
  const build::HyphenationCompileResult bare = [&] {
    build::HyphenationCompileOptions options;
    options.window = 4;
    options.entryCost = 0.5;
    options.corrections = false;
    return build::compile_hyphenation(source_, options);
  }();
  const std::size_t room = bare.stats.dataBytes;
  ASSERT_LT(room, full.stats.dataBytes);
  const build::HyphenationCompileResult left = compile(room, 4, 0.5);
  EXPECT_EQ(left.corrections, 0u);
  EXPECT_EQ(left.correctionsLeftOut, full.corrections);
  EXPECT_LE(left.stats.dataBytes, room);
  EXPECT_EQ(left.listAgreement.exactWords, bare.listAgreement.exactWords);
  expect_loads_as_measured(left);

  // Less room than the chosen cost's split patterns need: dearer entries.
  const build::HyphenationCompileResult dearer = compile(room * 3 / 4, 4);
  EXPECT_GT(dearer.entryCost, 2.0);
  EXPECT_LE(dearer.stats.dataBytes, room * 3 / 4);
  EXPECT_LT(dearer.splitEntries, bare.splitEntries);
  expect_loads_as_measured(dearer);
  bool refusedTrial = false;
  for (const std::string& line : dearer.trials)
    refusedTrial |= line.find("do not fit the file") != std::string::npos;
  EXPECT_TRUE(refusedTrial);
}

TEST_F(HyphenationFit, RefusedWhenNothingTriedFits) {
  build::HyphenationCompileOptions options;
  options.window = 4;
  options.entryCost = 0.5;
  options.corrections = false;
  const std::size_t room = build::compile_hyphenation(source_, options).stats.dataBytes;
  // A cost given explicitly is kept: the file is refused, not made worse.
  EXPECT_THROW(compile(room - 1, 4, 0.5), build::HyphenationFileTooLarge);
  // Not even the dearest entries fit.
  EXPECT_THROW(compile(2), build::HyphenationFileTooLarge);
}

TEST(HyphenationWriter, RefusesDataBeyondItsRoom) {
  build::HyphenationFileSpec spec;
  spec.language = 16;
  build::HyphenationEntry entry;
  for (const std::string& w : random_words(300)) {
    entry.text = w.substr(3);
    spec.blocks[build::hyphenation_key(static_cast<unsigned char>(w[0]),
                                       static_cast<unsigned char>(w[1]),
                                       static_cast<unsigned char>(w[2]))]
        .push_back(entry);
  }
  build::HyphenationFileStats stats;
  ASSERT_FALSE(build::write_hyphenation_file(spec, &stats).empty());
  spec.maxDataCodes = stats.dataBytes;
  EXPECT_NO_THROW(build::write_hyphenation_file(spec));
  spec.maxDataCodes = stats.dataBytes - 1;
  try {
    build::write_hyphenation_file(spec);
    ADD_FAILURE() << "no refusal";
  } catch (const build::HyphenationFileTooLarge& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(stats.dataBytes) + " codes"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace lingu::test
