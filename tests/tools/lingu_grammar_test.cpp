// lingu grammar and lingu rules on the English data: the findings of one
// sentence at each level and with a rule off, and GPL-3 against its reviewed
// expectation file (tests/tools/data/gpl3-grammar.expected).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the grammar and rules commands through a shell and checks the findings they print. run
// collects a command's output to its end and drops its exit status; if popen fails, the text is
// empty. Commands join standard error to the output, because no_data looks there for the word that
// makes a test skip. Where the suggestions for a misspelling must not matter, the text passes
// through without_proposals before it is compared.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  pclose(p);
  return out;
}

const std::string kLingu = std::string(LINGU_HOST_PATH) + " --data " + LINGU_TEST_DATA;
// The doubled backslash leaves \n for the shell's printf to turn into a line end. The columns
// expected below count from this text, so the second "the" is at 36.
const std::string kSentence = "printf 'this sentense has  a apple and the the cat.\\n' | ";

bool no_data(const std::string& out) { return out.find("opening") != std::string::npos; }

// Cuts findings of rule 1.1 before their arrow: "sentense" -> sentence becomes "sentense". Other
// rules keep theirs, such as "a" -> an. A line of 1.1 without an arrow stays whole, since substr
// takes npos as everything up to the end.
std::string without_proposals(const std::string& out) {
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.find(" 1.1 ") != std::string::npos) line = line.substr(0, line.find(" -> "));
    kept += line + "\n";
  }
  return kept;
}

TEST(LinguGrammar, OneSentenceAtEachLevel) {
  // The command name goes in at the first blank of kLingu, between the program and --data, which
  // counts on a program path without blanks.
  const std::string out = run(kSentence + kLingu.substr(0, kLingu.find(' ')) + " grammar" +
                              kLingu.substr(kLingu.find(' ')) + " 2>&1");
  if (no_data(out)) GTEST_SKIP() << out;
  EXPECT_EQ(without_proposals(out),
            "1:1 3.6 A sentence begins with a capital letter: {This}.: \"this\" -> This\n"
            "1:6 1.1 The word is not in the dictionary.: \"sentense\"\n"
            "1:18 52.81 Use one blank between words.: \"  \"\n"
            "1:20 6.1 Write {an} before a word that begins with a vowel sound.: \"a\" -> an\n"
            "1:36 4.1 The word is repeated.: \"the\"\n");
  const std::string lingu = std::string(LINGU_HOST_PATH);
  const std::string data = std::string(" --data ") + LINGU_TEST_DATA;
  const std::string off = run(kSentence + lingu + " grammar --off 3.6" + data + " 2>&1");
  EXPECT_EQ(off.find(" 3.6 "), std::string::npos) << off;
  EXPECT_NE(off.find(" 52.81 "), std::string::npos) << off;
  // This level drops the capital letter and blank rules but keeps more than 1.1: the wrong article
  // and the repeated word are still reported.
  const std::string spelling = run(kSentence + lingu + " grammar --level spelling" + data + " 2>&1");
  EXPECT_EQ(spelling.find(" 3.6 "), std::string::npos) << spelling;
  EXPECT_EQ(spelling.find(" 52.81 "), std::string::npos) << spelling;
  EXPECT_NE(spelling.find(" 1.1 "), std::string::npos) << spelling;
  EXPECT_NE(spelling.find(" 6.1 "), std::string::npos) << spelling;
  EXPECT_NE(spelling.find(" 4.1 "), std::string::npos) << spelling;
  const std::string rules = run(lingu + " rules" + data + " 2>&1");
  EXPECT_NE(rules.find(" 52 Punctuation and spacing"), std::string::npos) << rules;
  const std::string bad = run(kSentence + lingu + " grammar --off 99.1" + data + " 2>&1");
  EXPECT_NE(bad.find("no such rule"), std::string::npos) << bad;
  // Options written before the command count as after it.
  EXPECT_EQ(run(kSentence + lingu + data + " grammar --off 3.6 2>&1"), off);
  EXPECT_EQ(run(lingu + data + " --lang en-US rules 2>&1"), rules);
}

TEST(LinguGrammar, EachEnglishVariantHasItsOwnExpressionRules) {
  const std::string sentence = "printf 'Whilst we wait, they have gotten worse.\\n' | ";
  const std::string lingu = std::string(LINGU_HOST_PATH) + " grammar --data " + LINGU_TEST_DATA;
  const std::string us = run(sentence + lingu + " --lang en-US 2>&1");
  if (no_data(us)) GTEST_SKIP() << us;
  EXPECT_EQ(us, "1:1 60.47 Consider writing {While}.: \"Whilst\" -> While\n");
  // Exact comparison shows both sides: en-GB reports gotten at column 27 and accepts Whilst, en-US
  // the reverse.
  EXPECT_EQ(run(sentence + lingu + " --lang en-GB 2>&1"),
            "1:27 60.48 Consider writing {got}.: \"gotten\" -> got\n");
}

TEST(LinguGrammar, AUserDictionaryAcceptsItsWords) {
  char dir[] = "/tmp/lingu-grammar-dict-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string dict = std::string(dir) + "/words.dic";
  { std::ofstream(dict) << "sentense\n"; }
  const std::string data = std::string(" --data ") + LINGU_TEST_DATA;
  const std::string out = run("printf 'The sentense.\\n' | " + std::string(LINGU_HOST_PATH) +
                              " grammar --dict " + dict + data + " 2>&1");
  // Removal comes before the skip, which would leave the test at once; the file goes first because
  // rmdir takes only an empty directory.
  std::remove(dict.c_str());
  rmdir(dir);
  if (no_data(out)) GTEST_SKIP() << out;
  EXPECT_EQ(out, "") << out;
}

// A text of several times the 64 KiB the engine sees at once, read whole from
// standard input: the findings at its start, in its middle and on its last
// line, which has no line end.
TEST(LinguGrammar, ALongInputIsReadToItsEnd) {
  char path[] = "/tmp/lingu-grammar-long-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The stream ends with this block, so the text is flushed and the file closed before the
    // program reads it.
    std::ofstream out(path, std::ios::binary);
    out << "The wrng dog ran home.\n";
    for (int k = 2; k <= 10000; ++k) out << (k == 5000 ? "The dog ran hoem.\n" : "The dog ran home.\n");
    out << "The dog ran hme.";
  }
  const std::string data = std::string(" --data ") + LINGU_TEST_DATA;
  const std::string lingu = std::string(LINGU_HOST_PATH) + " grammar" + data;
  const std::string spellOnly = run(lingu + " --spell-only < " + path + " 2>&1");
  const std::string spelling = run(lingu + " --level spelling < " + path + " 2>&1");
  std::remove(path);
  if (no_data(spellOnly)) GTEST_SKIP() << spellOnly;
  const std::string expected =
      "1:5 1.1 The word is not in the dictionary.: \"wrng\"\n"
      "5000:13 1.1 The word is not in the dictionary.: \"hoem\"\n"
      "10001:13 1.1 The word is not in the dictionary.: \"hme\"\n";
  EXPECT_EQ(without_proposals(spellOnly), expected);
  EXPECT_EQ(without_proposals(spelling), expected);
}

TEST(LinguGrammar, GplThreeMatchesItsReviewedExpectation) {
  const char* gpl = "/usr/share/common-licenses/GPL-3";
  if (!std::ifstream(gpl).good()) GTEST_SKIP() << "no " << gpl;
  const std::string lingu = std::string(LINGU_HOST_PATH) + " grammar --data " + LINGU_TEST_DATA;
  const std::string out = run(lingu + " < " + gpl + " 2>&1");
  if (no_data(out)) GTEST_SKIP() << out;
  std::ifstream in(std::string(LINGU_SOURCE_DIR) + "/tests/tools/data/gpl3-grammar.expected");
  ASSERT_TRUE(in.good());
  std::string line, expected;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The last such mark is taken, so a finding that itself holds these characters keeps them. A
    // finding without a judgement ends the test here.
    const size_t judgement = line.rfind("  # ");
    ASSERT_NE(judgement, std::string::npos) << "unjudged: " << line;
    expected += line.substr(0, judgement) + "\n";
  }
  // Proposals are compared too, so a changed suggestion also shows.
  EXPECT_EQ(out, expected);
}

}  // namespace
