// The compact dictionary, the user word lists and their safe save, and the
// hyphenator with its Hungarian changed spellings and Polish clusters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "modules/hungarian/compact_dict.h"
#include "modules/hungarian/hyphenator.h"
#include "modules/hungarian/suggester.h"
#include "tests/modules/hungarian/module_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace lingu::hungarian;
using lingu::test::cp4250;

charset* make(uint32_t module) {
  const CharsetRequest request{'.', ',', '-', '-', '-', module, kCodePage4250};
  charset* set = nullptr;
  charset_init(&set, &request);
  return set;
}

// Reads the record as a C string, so it returns the key alone and stops before any data stored
// behind the first NUL.
std::string key(const cdict& d, int32_t i) { return reinterpret_cast<const char*>(cdict_record(&d, i)); }
// The size includes the terminating NUL, which has to be stored because key() depends on it to
// find the end.
int32_t add(cdict& d, const std::string& text) { return cdict_add(&d, text.c_str(), static_cast<int32_t>(text.size() + 1)); }

TEST(CompactDict, UniqueFoldedKeysReplace) {
  charset* set = make(kModuleHungarian);
  cdict d;
  cdict_init(&d, set, 1024, 256, kCdictUnique | kCdictFold);
  EXPECT_EQ(d.modified, -1);
  add(d, "abc");
  // With folding, "ABC" equals the stored "abc", and with unique keys the later record takes its
  // place. The count stays 1 and the spelling is the new one.
  add(d, "ABC");
  EXPECT_EQ(cdict_size(&d), 1);
  EXPECT_EQ(key(d, 0), "ABC");
  // One byte more than the 1024 given to cdict_init is refused with -10, and the dictionary keeps
  // the entry it had.
  EXPECT_EQ(cdict_add(&d, std::string(1025, 'x').c_str(), 1025), -10);
  EXPECT_EQ(cdict_size(&d), 1);
  cdict_finish(&d);
  charset_finish(set);
}

TEST(CompactDict, EqualKeysKeepTheirOrderAndPagesCascade) {
  cdict d;
  cdict_init(&d, nullptr, 256, 4, 0);
  // Each record is the key "k", a NUL, then data with its own NUL. strlen would stop after the
  // key, so the sizes are given by hand: "k\0one" takes 1 + 1 + 3 + 1 = 6 bytes.
  const char* records[] = {"k\0one", "k\0two", "k\0three"};
  const int32_t sizes[] = {6, 6, 8};
  for (int i = 0; i < 3; ++i) cdict_add(&d, records[i], sizes[i]);
  for (int i = 0; i < 3; ++i) {
    // Skipping two bytes passes the key and its NUL. Only the data tells the three equal keys
    // apart, and it has to come back in the order of insertion.
    const unsigned char* r = cdict_record(&d, i);
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 2), records[i] + 2);
  }
  cdict_finish(&d);
  // Random insertions into small rings keep the order of a multiset.
  cdict_init(&d, nullptr, 64, 4, 0);
  std::multiset<std::string> want;
  std::mt19937 rng(5);
  for (int i = 0; i < 600; ++i) {
    // One to three letters out of five give 5 + 25 + 125 = 155 possible keys, so 600 insertions
    // are bound to repeat many of them.
    std::string k(static_cast<size_t>(1 + rng() % 3), 'a');
    for (char& c : k) c = static_cast<char>('a' + rng() % 5);
    ASSERT_EQ(add(d, k), 0);
    want.insert(k);
    if (i % 50 == 0 && cdict_size(&d) > 3) {
      const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(cdict_size(&d)));
      // Erasing through an iterator removes a single copy, as cdict_delete does; erasing by value
      // would drop all equal keys. The key is read before the deletion, because afterwards the
      // index names another record.
      want.erase(want.find(key(d, at)));
      ASSERT_EQ(cdict_delete(&d, at), 1);
    }
  }
  ASSERT_EQ(cdict_size(&d), static_cast<int32_t>(want.size()));
  int32_t i = 0;
  for (const std::string& k : want) ASSERT_EQ(key(d, i++), k);
  cdict_finish(&d);
  cdict_init(&d, nullptr, 256, 256, 0);
  for (int k = 0; k < 257; ++k) {
    // Counting from 1000 keeps all keys the same width, so their byte order is also their numeric
    // order. The 257th key no longer fits a page of 256 entries, hence two pages.
    std::string w = std::to_string(1000 + k);
    w.insert(w.begin(), 'w');
    add(d, w);
  }
  int pages = 0;
  for (dlk_node* n = d.index_pages.first; n != nullptr; n = dlk_next(n)) ++pages;
  EXPECT_EQ(pages, 2);
  cdict_finish(&d);
}

TEST(CompactDict, LongestPrefix) {
  cdict d;
  cdict_init(&d, nullptr, 256, 8, kCdictUnique);
  for (const char* k : {"a", "ab", "abx"}) add(d, k);
  // The result is the index of the longest key that is a prefix of the text. For "abcd" both "a"
  // and "ab" fit but "abx" does not, so the answer is 1. The last argument limits the text: 3
  // bytes of "abxyz" are enough for "abx" at index 2.
  EXPECT_EQ(cdict_locate_first(&d, reinterpret_cast<const unsigned char*>("abcd"), 4), 1);
  EXPECT_EQ(cdict_locate_first(&d, reinterpret_cast<const unsigned char*>("abxyz"), 3), 2);
  EXPECT_EQ(cdict_find_first(&d, reinterpret_cast<const unsigned char*>("abq"), 2), 1);
  cdict_finish(&d);
  cdict_init(&d, nullptr, 256, 8, kCdictUnique);
  for (const char* k : {"b", "c"}) add(d, k);
  EXPECT_EQ(cdict_locate_first(&d, reinterpret_cast<const unsigned char*>("abcd"), 4), -1);
  cdict_finish(&d);
}

TEST(UserLists, LoadAndSafeSave) {
  lingu::test::TempDir dir;
  cdict d;
  cdict_init(&d, nullptr, 256, 32, 0);
  // The three lines cover a pair of words, trailing tab and space that must be dropped, and a last
  // line without a newline. Entries are kept sorted, so "szilva" is found at index 2 although it
  // came second.
  dir.write("list", "alma korte\nszilva\t \nlast word");
  ASSERT_EQ(user_list_load(&d, dir.file("list").c_str(), suggest_parse_user), 0);
  EXPECT_EQ(d.modified, 0);
  ASSERT_EQ(cdict_size(&d), 3);
  char line[64];
  ASSERT_EQ(suggest_get_entry(&d, 2, line, sizeof line), 1);
  EXPECT_STREQ(line, "szilva");
  add(d, "zz");
  EXPECT_EQ(user_list_save(&d, dir.file("new").c_str(), suggest_get_entry), 0);
  EXPECT_EQ(dir.read("new"), "alma korte\nlast word\nszilva\nzz\n");
  // These names are the target with its last character replaced by a brace. Neither may remain
  // beside the list once the save has succeeded.
  EXPECT_FALSE(dir.exists("ne}"));
  EXPECT_FALSE(dir.exists("ne{"));
  // This time the target exists already, so the save has to replace the old content rather than
  // create a file.
  EXPECT_EQ(user_list_save(&d, dir.file("list").c_str(), suggest_get_entry), 0);
  EXPECT_EQ(dir.read("list"), "alma korte\nlast word\nszilva\nzz\n");
  EXPECT_FALSE(dir.exists("lis{"));
  // A save that cannot write its temporary file keeps the list as it was.
  EXPECT_EQ(user_list_save(&d, dir.file("missing/list").c_str(), suggest_get_entry), -3);
  cdict_finish(&d);
  cdict_init(&d, nullptr, 256, 32, 0);
  // A line of 129 characters is refused with -7. Because that load failed, modified keeps the -1
  // set by cdict_init, where a successful load sets 0.
  dir.write("long", std::string(129, 'x'));
  EXPECT_EQ(user_list_load(&d, dir.file("long").c_str(), suggest_parse_user), -7);
  EXPECT_EQ(d.modified, -1);  // never written back over the file
  dir.write("wide", "abcdefghijklmnopq x\n");
  EXPECT_EQ(user_list_load(&d, dir.file("wide").c_str(), suggest_parse_user), -10);
  EXPECT_EQ(user_list_load(&d, dir.file("none").c_str(), suggest_parse_user), -2);
  cdict_finish(&d);
}

// Returns one mark per host byte, not per UTF-8 byte: "könyvtár" takes ten bytes in UTF-8 but
// gives eight marks. The word may have at most 65 host bytes, so that the zero-filled array still
// ends it with a NUL.
std::string marks(hyphenator* h, const std::string& utf8) {
  const std::string host = cp4250(utf8);
  char word[66] = {}, boundary[66], hyphens[66];
  std::memcpy(word, host.data(), host.size());
  std::memset(boundary, ' ', sizeof boundary);
  std::memset(hyphens, ' ', sizeof hyphens);
  WordBlock b{};
  b.word = word;
  b.boundary = boundary;
  b.hyphens = hyphens;
  b.length = static_cast<int32_t>(host.size());
  b.tokenEnd = b.length;
  EXPECT_EQ(hyphen_ate(h, &b), 0);
  return std::string(hyphens, static_cast<size_t>(b.length));
}

TEST(Hyphenator, HungarianSyllablesAndChangedSpellings) {
  charset* set = make(kModuleHungarian);
  hyphenator* h = nullptr;
  // With null for the pattern path the hyphenator still starts, so the cases below rest on its
  // built-in rules alone.
  ASSERT_EQ(hyphen_init(&h, set, nullptr, nullptr, 0), 0);
  struct Case { const char* word; const char* marks; };
  // A mark stands at the letter that opens the next syllable: "alma" has it at index 2, for al-ma.
  // '=' and '#' replace '-' where the break changes the spelling, as when "asszony" is divided
  // into asz-szony. A single letter has nowhere to break.
  const Case cases[] = {{"alma", "  - "},       {"asszony", "  =    "}, {"briddzsel", "    #    "},
                        {"kapu", "  - "},       {"ablak", "  -  "},     {"fiú", "  -"},
                        {"könyvtár", "     -  "}, {"a", " "}};
  for (const Case& c : cases) EXPECT_EQ(marks(h, c.word), c.marks) << c.word;
  EXPECT_EQ(hyphen_finish(h), 1);
  charset_finish(set);
}

TEST(Hyphenator, PolishClustersAndRules) {
  charset* set = make(kModulePolish);
  hyphenator* h = nullptr;
  ASSERT_EQ(hyphen_init(&h, set, nullptr, nullptr, 0), 0);
  struct Case { const char* word; const char* marks; };
  // A cluster can go whole to the next syllable, as in sio-stra, or be divided, as in teks-tu. The
  // vowels of "auto" stay together, giving au-to, and "zrobiliście" gets three breaks:
  // zro-bi-li-ście.
  const Case cases[] = {{"tekstu", "    - "}, {"siostra", "   -   "}, {"auto", "  - "},
                        {"zrobiliście", "   - - -   "}, {"matka", "   - "}};
  for (const Case& c : cases) EXPECT_EQ(marks(h, c.word), c.marks) << c.word;
  hyphen_finish(h);
  charset_finish(set);
}

TEST(Hyphenator, PatternFilesLongNamesAndDamage) {
  charset* set = make(kModuleHungarian);
  lingu::test::TempDir dir;
  // Directory names are appended until the path has at least 200 characters, which tests a pattern
  // file name of unusual length. Each added part ends in a slash, so the file name can follow
  // directly.
  std::string deep = dir.path();
  while (deep.size() < 200) deep += "nested-directory/";
  ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
  lingu::test::ModuleFiles files(true);
  ASSERT_EQ(system(("cp '" + files.hyph() + "' '" + deep + "36-hyph.dat'").c_str()), 0);
  hyphenator* h = nullptr;
  EXPECT_EQ(hyphen_init(&h, set, (deep + "36-hyph.dat").c_str(), nullptr, 0), 0);
  // By the rule seen in ka-pu, the single consonant would open the second syllable and put the
  // mark at index 2. The patterns keep "meg" whole and move the mark to index 3.
  EXPECT_EQ(marks(h, "megad"), "   - ");  // meg| from the segmentation patterns
  hyphen_finish(h);
  // The line holds 129 letters, each combined with 0xF1. The newline is written plain, since it
  // has to end the line as it stands.
  std::string longLine(130, static_cast<char>('a' ^ 0xF1));
  longLine.back() = '\n';
  dir.write("long", longLine);
  EXPECT_EQ(hyphen_init(&h, set, dir.file("long").c_str(), nullptr, 0), -1607);
  EXPECT_EQ(hyphen_init(&h, set, dir.file("none").c_str(), nullptr, 0), -1602);
  std::mt19937 rng(9);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    // About a quarter of the bytes are newlines, which keeps the lines short. Most junk therefore
    // gets past the line length limit and reaches the handling of the patterns themselves.
    for (int k = 0; k < 300; ++k) bytes += static_cast<char>(rng() % 4 == 0 ? '\n' : rng());
    dir.write("junk", bytes);
    // Either outcome of loading junk is accepted. When it loads, hyphenating a word must still
    // return 0, which marks() checks, and only then is there a hyphenator to finish.
    if (hyphen_init(&h, set, dir.file("junk").c_str(), nullptr, 0) == 0) {
      marks(h, "asszonyokkal");
      hyphen_finish(h);
    }
  }
  charset_finish(set);
}

}  // namespace
