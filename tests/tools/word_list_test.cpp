/*
 * Follows words from UTF-8 to the engine's own character codes, one layer at a time. The first
 * test converts text to the host code page, the next ones turn single words into engine codes or
 * get the reason for refusing them, and the last ones read whole lists from memory and from disk
 * and check their counts. The conversion tests loop over tables of cases. Words are judged by the
 * attribute table of a language, so one word can be kept in one language and refused in another.
 */
#include "tools/lingu-build/word_list.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/support/charset.h"
#include "tests/support/temp_dir.h"

namespace {

using lingu::build::DropReason;
using lingu::build::HostConversion;

struct HostCase {
  const char* utf8;
  HostConversion status;
  std::string host;  // expected bytes when not invalid
};

TEST(Utf8ToHost, ConvertsToWindows1252) {
  // An unmappable character becomes a single '?' however many bytes it had, and the text before it
  // is kept: the four-byte sequence after "a" gives "a?". Literals such as "\xC3" "a" are split
  // because a C++ hex escape takes in every hex digit that follows.
  const HostCase cases[] = {
      {"abc", HostConversion::ok, "abc"},
      {"caf\xC3\xA9", HostConversion::ok, "caf\xE9"},         // é
      {"\xC3\x85ngstr\xC3\xB6m", HostConversion::ok, "\xC5ngstr\xF6m"},
      {"\xE2\x82\xAC", HostConversion::ok, "\x80"},            // euro sign
      {"don\xE2\x80\x99t", HostConversion::ok, "don\x92t"},    // typographic apostrophe
      {"\xC5\x92uvre", HostConversion::ok, "\x8Cuvre"},        // Œ
      {"\xC5\xB8", HostConversion::ok, "\x9F"},                // Ÿ
      {"\xC4\x81", HostConversion::unmappable, "?"},           // ā
      {"\xC2\x81", HostConversion::unmappable, "?"},           // C1 control, no byte in 1252
      {"a\xF0\x9F\x98\x80", HostConversion::unmappable, "a?"}, // outside the BMP
      {"\x80", HostConversion::invalid_utf8, ""},              // stray continuation
      {"\xC0\xAF", HostConversion::invalid_utf8, ""},          // overlong
      {"\xE0\x80\xAF", HostConversion::invalid_utf8, ""},      // overlong
      {"\xED\xA0\x80", HostConversion::invalid_utf8, ""},      // surrogate
      {"\xF4\x90\x80\x80", HostConversion::invalid_utf8, ""},  // above U+10FFFF
      {"ab\xE2\x82", HostConversion::invalid_utf8, ""},        // cut off
      {"\xC3" "a", HostConversion::invalid_utf8, ""},          // missing continuation
      {"\xFF", HostConversion::invalid_utf8, ""},
  };
  for (const HostCase& c : cases) {
    std::string host;
    EXPECT_EQ(lingu::build::utf8_to_host(c.utf8, host), c.status) << c.utf8;
    // After invalid UTF-8 only the status counts; what is left in the host string is not checked.
    if (c.status != HostConversion::invalid_utf8) {
      EXPECT_EQ(host, c.host) << c.utf8;
    }
  }
}

// The engine string is empty for a refused word, and it is compared in that case too.
struct WordCase {
  const char* utf8;
  DropReason reason;
  std::string engine;
};

TEST(ConvertWord, EnglishWordsInTheEngineSet) {
  const uint32_t* attributes = SLLngToA(16);
  ASSERT_NE(attributes, nullptr);
  // These two stand on either side of the limit of 63 characters. They are named variables because
  // the table keeps only their c_str() pointers, which must stay valid through the loop.
  const std::string longest(63, 'a');
  const std::string tooLong(64, 'a');
  // Marks such as the apostrophe, full stop and hyphen can be held, but a word of marks alone is
  // refused for having no letter. A digit or a space makes the word not holdable. A character that
  // the host set lacks gives a reason of its own.
  const WordCase cases[] = {
      {"Aaron's", DropReason::kept, "Aaron's"},
      {"don\xE2\x80\x99t", DropReason::kept, "don't"},       // 0x92 becomes "'"
      {"na\xC3\xAFve", DropReason::kept, "na\xEFve"},
      {"\xC5\x92uvre", DropReason::kept, "\xD7uvre"},        // host 0x8C is engine 0xD7
      {"\xC5\x93uvre", DropReason::kept, "\xF7uvre"},        // host 0x9C is engine 0xF7
      {"e.g.", DropReason::kept, "e.g."},
      {"self-made", DropReason::kept, "self-made"},
      {"stra\xC3\x9F" "e", DropReason::kept, "stra\xDF" "e"}, // ß, a letter without case
      {longest.c_str(), DropReason::kept, longest},
      {tooLong.c_str(), DropReason::too_long, ""},
      {"two words", DropReason::not_holdable, ""},
      {"x2", DropReason::not_holdable, ""},
      {"\xC3\xBF", DropReason::not_holdable, ""},             // ÿ: no case bit in the engine set
      {"\xC3\x9D", DropReason::not_holdable, ""},             // Ý, engine 0x9F
      {"\xE2\x82\xAC" "5", DropReason::not_holdable, ""},
      {"-", DropReason::no_letter, ""},
      {"'.'", DropReason::no_letter, ""},
      {"\xC4\x81", DropReason::not_in_host_set, ""},
  };
  for (const WordCase& c : cases) {
    std::string engine;
    EXPECT_EQ(lingu::build::convert_word(c.utf8, 16, attributes, engine), c.reason) << c.utf8;
    EXPECT_EQ(engine, c.engine) << c.utf8;
  }
}

// The dot is judged by both of its neighbours, so it fails at either end of a word, where one is
// missing. Capital L counts as well as small l.
TEST(ConvertWord, CatalanKeepsTheMiddleDotBetweenTwoL) {
  const uint32_t* attributes = SLLngToA(3);
  ASSERT_NE(attributes, nullptr);
  const WordCase cases[] = {
      {"col\xC2\xB7lecci\xC3\xB3", DropReason::kept, "col\xB7lecci\xF3"},
      {"COL\xC2\xB7LECCI\xC3\x93", DropReason::kept, "COL\xB7LECCI\xD3"},
      {"a\xC2\xB7" "b", DropReason::not_holdable, ""},  // not between two l
      {"l\xC2\xB7", DropReason::not_holdable, ""},       // at the end
      {"\xC2\xB7l", DropReason::not_holdable, ""},       // at the start
  };
  for (const WordCase& c : cases) {
    std::string engine;
    EXPECT_EQ(lingu::build::convert_word(c.utf8, 3, attributes, engine), c.reason) << c.utf8;
    EXPECT_EQ(engine, c.engine) << c.utf8;
  }
  // Other languages hold no middle dot.
  std::string engine;
  EXPECT_EQ(lingu::build::convert_word("col\xC2\xB7lecci\xC3\xB3", 9, SLLngToA(9), engine),
            DropReason::not_holdable);
}

// Greek words pass through ISO 8859-7 into the engine's Greek code; Latin
// letters outside ASCII have no place there.
TEST(ConvertWord, GreekThroughIso8859_7) {
  const uint32_t* attributes = SLLngToA(15);
  ASSERT_NE(attributes, nullptr);
  // Accented alpha and final sigma keep codes of their own, apart from plain alpha and sigma. The
  // typographic apostrophe becomes the ASCII one, as in English. U+03A2 is an unassigned code
  // point between capital rho and sigma.
  const WordCase cases[] = {
      {"\xCE\xB1\xCE\xAC\xCF\x82\xCF\x83", DropReason::kept, "\xB9\xBA\xFD\xCF"},  // αάςσ
      {"\xCE\x86\xCE\xB1", DropReason::kept, "\x9A\xB9"},                          // Άα
      {"\xCE\xB1\xE2\x80\x99", DropReason::kept, "\xB9'"},                         // α’
      {"caf\xC3\xA9", DropReason::not_in_host_set, ""},                            // café
      {"\xCE\xA2", DropReason::not_in_host_set, ""},                               // U+03A2
  };
  for (const WordCase& c : cases) {
    std::string engine;
    EXPECT_EQ(lingu::build::convert_word(c.utf8, 15, attributes, engine), c.reason) << c.utf8;
    EXPECT_EQ(engine, c.engine) << c.utf8;
  }
  // Back in a Western language, é is a letter again.
  std::string engine;
  EXPECT_EQ(lingu::build::convert_word("caf\xC3\xA9", 5, SLLngToA(5), engine), DropReason::kept);
}

TEST(ParseWordList, CountsLinesWordsAndDrops) {
  lingu::build::WordList list;
  std::string error;
  // Covers the edges of line splitting: a byte order mark before the first word, a CR LF ending,
  // an empty line, and a last line without a newline.
  const std::string text = "\xEF\xBB\xBF" "apple\r\nBanana\n\nx2\ncaf\xC3\xA9\n-\ntwo words\nlast";
  ASSERT_TRUE(lingu::build::parse_word_list(text, "fixture", 16, list, error)) << error;
  // Empty lines are counted apart: the 7 lines here are the 4 words kept plus the 3 dropped.
  EXPECT_EQ(list.lines, 7u);
  EXPECT_EQ(list.emptyLines, 1u);
  ASSERT_EQ(list.words.size(), 4u);
  EXPECT_EQ(list.words[0].engine, "apple");
  EXPECT_EQ(list.words[1].engine, "Banana");
  EXPECT_EQ(list.words[2].engine, "caf\xE9");
  // A word's line number does count empty lines, so that it matches the place in the file.
  EXPECT_EQ(list.words[2].line, 5u);
  EXPECT_EQ(list.words[3].engine, "last");
  EXPECT_EQ(list.dropped_total(), 3u);
  EXPECT_EQ(list.dropped[static_cast<int>(DropReason::not_holdable)], 2u);
  // Two words were dropped for this reason, "x2" and "two words"; the first one is kept as the
  // example.
  EXPECT_EQ(list.firstDropped[static_cast<int>(DropReason::not_holdable)], "x2");
  EXPECT_EQ(list.dropped[static_cast<int>(DropReason::no_letter)], 1u);
}

TEST(ParseWordList, RefusesInvalidUtf8AndOverlongLines) {
  lingu::build::WordList list;
  std::string error;
  // Bad encoding refuses the whole list, whereas a word the engine cannot hold is only counted.
  // The lone lead byte is followed by a newline instead of a continuation byte.
  EXPECT_FALSE(lingu::build::parse_word_list("good\nba\xC3\n", "list.txt", 16, list, error));
  EXPECT_EQ(error, "list.txt:2: invalid UTF-8");
  const std::string longLine = "ok\n" + std::string(1025, 'a') + "\n";
  EXPECT_FALSE(lingu::build::parse_word_list(longLine, "list.txt", 16, list, error));
  EXPECT_NE(error.find("list.txt:2: line longer than 1024 bytes"), std::string::npos) << error;
  // A line of 1024 bytes is a word that is too long, not a broken file.
  EXPECT_TRUE(lingu::build::parse_word_list(std::string(1024, 'a'), "list.txt", 16, list, error));
  EXPECT_EQ(list.dropped[static_cast<int>(DropReason::too_long)], 1u);
}

TEST(ReadWordList, ReportsUnreadableFiles) {
  lingu::test::TempDir dir;
  lingu::build::WordList list;
  std::string error;
  EXPECT_FALSE(lingu::build::read_word_list(dir.file("missing"), 16, list, error));
  EXPECT_NE(error.find("cannot read " + dir.file("missing")), std::string::npos) << error;
  // On some platforms a directory can be opened like a file and fails only when it is read, so
  // this takes a different path from the missing file.
  EXPECT_FALSE(lingu::build::read_word_list(dir.path(), 16, list, error));  // a directory
  dir.write("list", "one\ntwo\n");
  ASSERT_TRUE(lingu::build::read_word_list(dir.file("list"), 16, list, error)) << error;
  EXPECT_EQ(list.words.size(), 2u);
  EXPECT_EQ(list.fileBytes, 8u);
}

}  // namespace
