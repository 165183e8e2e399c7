// lingu thesaurus --format over the English and German databases that
// tools/build-data writes: every entry of a word is a document that tidy
// finds no error in, and whose RTF unrtf reads back with the entry's words in
// order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using lingu::test::TempDir;

// Returns what the command prints and puts its exit code, the high byte of the wait status, in
// *status. If the pipe can't be opened, *status keeps its old value, which is why the caller
// starts it at -1.
std::string run(const std::string& command, int* status) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  *status = pclose(p) >> 8;
  return out;
}

// Cuts the output before each occurrence of start; the last piece runs to the end. Text ahead of
// the first occurrence is dropped, and without any occurrence the result is empty.
std::vector<std::string> documents(const std::string& all, const std::string& start) {
  std::vector<std::string> docs;
  for (size_t at = all.find(start); at != std::string::npos;) {
    size_t next = all.find(start, at + start.size());
    docs.push_back(all.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return docs;
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Word {
  const char* lang;
  const char* file;
  const char* word;
  size_t entries;      // at least
  const char* member;  // a synonym every document of one entry shows
};

class FormatDataTest : public ::testing::TestWithParam<Word> {};

TEST_P(FormatDataTest, DocumentsPassTidyAndUnrtf) {
  const Word& w = GetParam();
  const std::string data = LINGU_TEST_DATA;
  if (!std::ifstream(data + "/" + w.file)) GTEST_SKIP() << "no thesaurus database built";
  if (!have("tidy") || !have("unrtf")) GTEST_SKIP() << "tidy or unrtf not installed";
  // Ends in a space, so that the format name, further options and the word can be appended.
  const std::string lingu = std::string(LINGU_HOST_PATH) + " thesaurus --data " + data + " --lang " +
                            w.lang + " --format ";
  int status = -1;
  std::string html = run(lingu + "html " + w.word, &status);
  ASSERT_EQ(status, 0);
  auto docs = documents(html, "<!DOCTYPE HTML PUBLIC");
  ASSERT_GE(docs.size(), w.entries);
  TempDir dir;
  bool member = false;
  for (size_t k = 0; k < docs.size(); ++k) {
    dir.write("d.html", docs[k]);
    // tidy exits with 1 for warnings and 2 for errors, so warnings pass.
    EXPECT_LT(std::system(("tidy -q -e " + dir.path() + "/d.html 2>/dev/null").c_str()) >> 8, 2)
        << docs[k];
    EXPECT_NE(docs[k].find("<TITLE>"), std::string::npos);
    EXPECT_NE(docs[k].find("</BODY></HTML>"), std::string::npos);
    // One document with the synonym is enough, since the word's other entries have different
    // synonyms.
    member = member || docs[k].find(w.member) != std::string::npos;
  }
  EXPECT_TRUE(member) << w.member;
  std::string rtf = run(lingu + "rtf " + w.word, &status);
  ASSERT_EQ(status, 0);
  auto rtfs = documents(rtf, "{\\rtf1");
  // Equal counts let index k pair the RTF and HTML of one entry below.
  ASSERT_EQ(rtfs.size(), docs.size());
  for (size_t k = 0; k < rtfs.size(); ++k) {
    dir.write("d.rtf", rtfs[k]);
    std::string text = run("unrtf --text " + dir.path() + "/d.rtf 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    // The words of the HTML body, in order, are the words unrtf reads.
    std::string body = docs[k].substr(docs[k].find("<BODY>"));
    std::string plain;
    // Drops everything from '<' to '>', so "<B>house</B> noun" becomes "house noun". A tag leaves
    // no space in its place.
    bool tag = false;
    for (char c : body) {
      if (c == '<') tag = true;
      else if (c == '>') tag = false;
      else if (!tag) plain += c;
    }
    std::istringstream words(plain);
    std::string word;
    size_t at = 0;
    while (words >> word) {
      if (word.find('&') != std::string::npos) continue;   // references read differently
      // Each search starts after the previous match, which is what checks the order. Extra text in
      // the RTF is passed over, and a word may match inside a longer one.
      size_t found = text.find(word, at);
      ASSERT_NE(found, std::string::npos) << word << " in " << text;
      at = found + word.size();
    }
  }
  // Marked terms come out as hits.
  std::string marked = run(lingu + "html --mark " + w.member + " " + w.word, &status);
  ASSERT_EQ(status, 0);
  // The synonym itself was given to --mark, so it must appear with the tags directly around it.
  EXPECT_NE(marked.find(std::string("<STRONG>") + w.member + "</STRONG>"), std::string::npos);
}

// Each row tests one database and skips by itself when that file is absent.
INSTANTIATE_TEST_SUITE_P(Databases, FormatDataTest,
                         ::testing::Values(Word{"en-US", "01_thes.dat", "house", 12, "dwelling"},
                                           Word{"de-DE", "49_thes.dat", "Haus", 3, "Heim"}));

}  // namespace
