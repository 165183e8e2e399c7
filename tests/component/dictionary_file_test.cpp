// The dictionary files: the bytes written, the reader's cases, damaged
// files, and saves that fail half way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "component/dictionary.h"
#include "component/dictionary_file.h"
#include "host/framework/medium.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

// Makes dictionaries straight from the class, without the list, on files in the temporary
// directory. Where a test stores through one object and opens a second, what it compares comes
// from the file and not from memory.
class DictionaryFileTest : public ComponentHostFixture {
 protected:
  // The type and language given here hold for a new file or one without a header; a valid header
  // in the file replaces both.
  Ref<DictionaryVek> open(const std::string& name, DictionaryType type = DictionaryType_POSITIVE,
                          int16_t language = 255) {
    return Ref<DictionaryVek>(
        new DictionaryVek(StringToHqString(name), language, type, UrlOf(dir().file(name))));
  }
  static bool addWord(const Ref<DictionaryVek>& d, const HqString& w, bool negative = false,
                      const HqString& replacement = u"") {
    // The call goes through XDictionary1 for the add that takes a language.
    return static_cast<XDictionary1*>(d.get())->add(w, negative, replacement, int16_t{255});
  }
  // Shows a negative entry as the file spells it, word==replacement, so "x==" is a negative entry
  // with an empty replacement.
  static std::vector<std::string> words(const Ref<DictionaryVek>& d) {
    std::vector<std::string> out;
    for (const XDictionaryEntryRef& e : d->getEntries()) {
      std::string w = HqStringToString(e->getDictionaryWord());
      if (e->isNegative()) w += "==" + HqStringToString(e->getReplacementText());
      out.push_back(w);
    }
    return out;
  }
};

TEST_F(DictionaryFileTest, WritesTheFileByteForByte) {
  auto d = open("de.dic", DictionaryType_POSITIVE, 0x0407);
  addWord(d, u"Haus");
  addWord(d, u"hy=phen");
  d->store();
  // The sizes are given because the literals hold NULs. The first literal is split after 06, since
  // the D that follows would be read as one more hex digit. The mark in hy=phen is stored as it
  // stands and counts towards the length of 7.
  const std::string expected = std::string("\x00\x06" "DKTQN2" "\x04\x07" "\x00", 11) +
                               std::string("\x00\x04" "Haus", 6) + std::string("\x00\x07" "hy=phen", 9);
  EXPECT_EQ(dir().read("de.dic"), expected);
}

TEST_F(DictionaryFileTest, NegativeEntriesAndLongOnes) {
  auto d = open("neg.dic", DictionaryType_NEGATIVE);
  addWord(d, u"teh", true, u"the");
  addWord(d, u"empty", true, u"");
  addWord(d, u"long", true, HqString(251, u'x'));   // 4 + 2 + 251 = 257 bytes: left out
  addWord(d, u"fits", true, HqString(249, u'y'));   // 255 bytes: kept
  d->store();
  // Opened as positive, but the kind byte in the file makes it negative. The entries come back
  // sorted, and leaving out the long one has not stopped the others from being written.
  auto again = open("neg.dic", DictionaryType_POSITIVE);
  const std::vector<std::string> expected = {"empty==", "fits==" + std::string(249, 'y'), "teh==the"};
  EXPECT_EQ(words(again), expected);
  EXPECT_EQ(again->getDictionaryType(), DictionaryType_NEGATIVE);
}

TEST_F(DictionaryFileTest, MixedReadsBackAsMixed) {
  auto d = open("mixed.dic", DictionaryType_MIXED, 0x0409);
  addWord(d, u"teh", true, u"the");
  addWord(d, u"hy=phen");
  d->store();
  // Kind 2 stands in the last header byte. The records tell the entries apart: == makes teh
  // negative, while the single = in hy=phen is a mark inside a positive word.
  EXPECT_EQ(dir().read("mixed.dic").substr(0, 11), DicHeader(0x0409, 2));
  auto again = open("mixed.dic");
  EXPECT_TRUE(again->getEntry(u"teh")->isNegative());
  EXPECT_EQ(again->getDictionaryType(), DictionaryType_MIXED);
  // Marks do not count in a lookup, so hyphen finds hy=phen.
  EXPECT_FALSE(again->getEntry(u"hyphen")->isNegative());
}

// madeAs is the type given to the constructor, type the one expected after reading; they differ
// where a header decides. entries are in sorted order, not file order.
struct ReadCase {
  const char* name;
  std::string bytes;
  DictionaryType madeAs;
  std::vector<std::string> entries;
  DictionaryType type;
  int16_t language;
  bool readOnly;
};

// A file that cannot be read to its end keeps the entries before the bad spot and becomes
// read-only, so that a store cannot replace it with the shorter list. Without a valid header the
// bytes are read as records from the start, with the type as made and language 255.
TEST_F(DictionaryFileTest, ReaderCases) {
  const std::string header = DicHeader(0x0407, 0);
  std::string many;
  // The words run from w10000 to w12099, so no two records are equal.
  for (int i = 0; i < 2100; ++i) many += DicRecord(Numbered("w", 10000 + i));
  // In "magic then word" the kind byte would be 0x77, the w of word, so there is no header. The
  // truncated header is read as the record DKTQN2 and one lone byte, a cut length. With kind 7 the
  // bytes 04 07 become a length of 1031, far over 255. A NUL ends a word, so the record that
  // starts with one is empty and dropped. In ab===cd the word is ab=, and a positive dictionary
  // drops cd.
  const ReadCase cases[] = {
      {"plain", header + DicRecord("b") + DicRecord("a"), DictionaryType_POSITIVE, {"a", "b"},
       DictionaryType_POSITIVE, 0x0407, false},
      {"header only", header, DictionaryType_NEGATIVE, {}, DictionaryType_POSITIVE, 0x0407, false},
      {"language 0x0400", DicHeader(0x0400, 1), DictionaryType_POSITIVE, {}, DictionaryType_NEGATIVE,
       255, false},
      {"no header, negative", DicRecord("teh==the") + DicRecord("x"), DictionaryType_NEGATIVE,
       {"teh==the", "x=="}, DictionaryType_NEGATIVE, 255, false},
      {"no header, positive", DicRecord("ab===cd") + DicRecord("a==b"), DictionaryType_POSITIVE,
       {"a", "ab="}, DictionaryType_POSITIVE, 255, false},
      // The magic alone is a word: no header follows it.
      {"magic as word", DicRecord("DKTQN2"), DictionaryType_POSITIVE, {"DKTQN2"},
       DictionaryType_POSITIVE, 255, false},
      {"magic then word", DicRecord("DKTQN2") + DicRecord("word"), DictionaryType_POSITIVE,
       {"DKTQN2", "word"}, DictionaryType_POSITIVE, 255, false},
      {"NULs and empty records", header + DicRecord(std::string("ab\0cd", 5)) + DicRecord("") +
       DicRecord(std::string("\0x", 2)), DictionaryType_POSITIVE, {"ab"}, DictionaryType_POSITIVE,
       0x0407, false},
      {"duplicates by marks", header + DicRecord("hy=phen") + DicRecord("hyphen"),
       DictionaryType_POSITIVE, {"hy=phen"}, DictionaryType_POSITIVE, 0x0407, false},
      {"record of 255", header + DicRecord(std::string(255, 'q')), DictionaryType_POSITIVE,
       {std::string(255, 'q')}, DictionaryType_POSITIVE, 0x0407, false},
      {"length 256 first", header + std::string("\x01\x00", 2) + std::string(256, 'q'),
       DictionaryType_POSITIVE, {}, DictionaryType_POSITIVE, 0x0407, true},
      {"length 256 later", header + DicRecord("a") + std::string("\x01\x00", 2) + DicRecord("b"),
       DictionaryType_POSITIVE, {"a"}, DictionaryType_POSITIVE, 0x0407, true},
      {"cut last record", header + DicRecord("a") + DicRecord("bcd").substr(0, 4),
       DictionaryType_POSITIVE, {"a"}, DictionaryType_POSITIVE, 0x0407, true},
      {"cut length", header + DicRecord("a") + std::string(1, '\0'), DictionaryType_POSITIVE, {"a"},
       DictionaryType_POSITIVE, 0x0407, true},
      {"truncated header", header.substr(0, 9), DictionaryType_POSITIVE, {"DKTQN2"},
       DictionaryType_POSITIVE, 255, true},
      {"kind byte 7", DicHeader(0x0407, 7), DictionaryType_POSITIVE, {"DKTQN5"},
       DictionaryType_POSITIVE, 255, true},
  };
  int n = 0;
  for (const ReadCase& c : cases) {
    // Each row gets its own file, numbered in table order from case0.dic.
    const std::string name = Numbered("case", n++, ".dic");
    dir().write(name, c.bytes);
    auto d = open(name, c.madeAs);
    // This runs first, so the file has been read by the time the other values are checked.
    std::vector<std::string> got = words(d);
    EXPECT_EQ(got, c.entries) << c.name;
    EXPECT_EQ(d->getDictionaryType(), c.type) << c.name;
    EXPECT_EQ(d->getLanguage(), c.language) << c.name;
    EXPECT_EQ(d->isReadonly(), c.readOnly) << c.name;
  }
  // 2100 records: 2000 are taken, and the file is never stored over.
  dir().write("many.dic", header + many);
  auto d = open("many.dic");
  EXPECT_EQ(d->getCount(), 2000);
  EXPECT_TRUE(d->isReadonly());
  // Two rules refuse the word: 2000 entries is the limit, and the dictionary is read-only. The
  // store after it must leave all 2100 records in place.
  EXPECT_FALSE(addWord(d, u"new"));
  d->store();
  EXPECT_EQ(dir().read("many.dic"), header + many);
}

// The file changes after the object is made. Finding the new word shows that the constructor had
// not read the old one.
TEST_F(DictionaryFileTest, ReadingIsLazy) {
  dir().write("lazy.dic", DicHeader(255, 0) + DicRecord("word"));
  auto d = open("lazy.dic");
  dir().write("lazy.dic", DicHeader(255, 0) + DicRecord("other"));
  EXPECT_TRUE(d->getEntry(u"other").is());
}

TEST_F(DictionaryFileTest, FailedWriteKeepsTheOldFile) {
  dir().write("keep.dic", DicHeader(255, 0) + DicRecord("old"));
  // Each round makes a different write of the same store fail, from the first to the fourth.
  // Whichever it is, the old bytes must still be there.
  for (long n = 1; n <= 4; ++n) {
    auto d = open("keep.dic");
    addWord(d, u"new");
    addWord(d, u"newer");
    // Armed after the words are added, right before the store whose writes it is meant to count.
    WmqMedium::FailWriteNumber(n);
    d->store();
    // Turned off again, as the second store has to get through.
    WmqMedium::FailWriteNumber(0);
    EXPECT_EQ(dir().read("keep.dic"), DicHeader(255, 0) + DicRecord("old")) << "write " << n;
    // Still modified: the next store tries again and succeeds.
    d->store();
    EXPECT_NE(dir().read("keep.dic").find("newer"), std::string::npos) << "write " << n;
    // The old bytes go back for the next round, which opens the same name with a new dictionary.
    dir().write("keep.dic", DicHeader(255, 0) + DicRecord("old"));
    d->dispose();
  }
  // No temporary file is left behind.
  int files = 0;
  // A bool adds 0 or 1. The user and shared directories add nothing, which leaves keep.dic.
  for (const auto& e : std::filesystem::directory_iterator(dir().path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(DictionaryFileTest, FailedReplaceKeepsTheDictionaryModified) {
  auto d = open("x.dic");
  addWord(d, u"word");
  // The target turns into a directory: the new file cannot take its place.
  std::filesystem::remove(dir().file("x.dic"));
  std::filesystem::create_directory(dir().file("x.dic"));
  d->store();
  // remove() takes a directory if it is empty, which clears the way. The second store writes
  // because the failed one left the dictionary modified.
  std::filesystem::remove(dir().file("x.dic"));
  d->store();
  EXPECT_NE(dir().read("x.dic").find("word"), std::string::npos);
}

TEST_F(DictionaryFileTest, UnreadableFileStaysUntouched) {
  // Permission bits do not hold root back, so mode 0 would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  dir().write("secret.dic", DicHeader(255, 0) + DicRecord("word"));
  ::chmod(dir().file("secret.dic").c_str(), 0);
  auto d = open("secret.dic");
  // A file that exists but cannot be opened gives no entries, yet it must not pass for an empty
  // one: read-only keeps a store from replacing it.
  EXPECT_EQ(d->getCount(), 0);
  EXPECT_TRUE(d->isReadonly());
  ::chmod(dir().file("secret.dic").c_str(), 0644);
}

TEST_F(DictionaryFileTest, PathsWithOddCharactersRoundTrip) {
  const std::string name = "my dict 100% \xE9t\xE9.dic";  // blanks, '%', cp1252 bytes
  auto d = open(name);
  addWord(d, u"word");
  d->store();
  // The path went in as a URL and must come out byte for byte, or the file would land under an
  // escaped name.
  EXPECT_TRUE(dir().exists(name));
  const std::string location = HqStringToString(d->getLocation());
  EXPECT_EQ(location.find(' '), std::string::npos);
  // rfind from position 0 looks at the start alone, so this is a prefix test.
  EXPECT_EQ(location.rfind("file://", 0), 0u);
}

// ParseHeader works on bytes in memory, so no host is set up. Kind 2 passes and 3 does not, the
// magic must match, and 10 of the 11 bytes are too few.
TEST(DictionaryFileFormat, HeaderNeedsAValidKindByte) {
  dicfile::Header h;
  EXPECT_TRUE(dicfile::ParseHeader(DicHeader(0x0407, 2), h));
  EXPECT_EQ(h.kind, 2);
  EXPECT_FALSE(dicfile::ParseHeader(DicHeader(0x0407, 3), h));
  EXPECT_FALSE(dicfile::ParseHeader(DicHeader(0x0407, 0, "DKTQN3"), h));
  EXPECT_FALSE(dicfile::ParseHeader(DicHeader(0x0407, 0).substr(0, 10), h));
  // -2 is written as FF FE; read as unsigned it would come back as 65534.
  EXPECT_TRUE(dicfile::ParseHeader(DicHeader(-2, 0), h));
  EXPECT_EQ(h.language, -2);  // the language is a signed field
}

}  // namespace
}  // namespace lingu::test
