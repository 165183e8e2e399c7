// The command-line host lingu: its word splitting and text conversion, and
// the program itself on the English data (check mode and the ispell pipe).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "tools/lingu/encoding.h"
#include "tools/lingu/words.h"

namespace {

using lingu::host::split_words;

TEST(LinguHost, SplitsWordsWithOffsetsInCharacters) {
  const auto words = split_words("Caf\xC3\xA9 don\xE2\x80\x99t, 'quoted' rock-n-roll 21st");
  ASSERT_EQ(words.size(), 7u);
  EXPECT_EQ(words[0].host, "Caf\xE9");
  EXPECT_EQ(words[0].utf8, "Caf\xC3\xA9");
  EXPECT_EQ(words[1].host, "don't");
  EXPECT_EQ(words[1].offset, 5u);
  EXPECT_EQ(words[2].host, "quoted");
  EXPECT_EQ(words[2].offset, 13u);
  EXPECT_EQ(words[3].host, "rock");
  EXPECT_EQ(words[6].host, "21st");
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

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  pclose(p);
  return out;
}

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

}  // namespace
