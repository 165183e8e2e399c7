// The thesaurus adapter over databases the builder writes: the language
// table, CustomStrip, the path list, look-ups, entries, meanings and
// synonyms in both parse modes.
#include <gtest/gtest.h>

#include "component/thesaurus_adapter.h"
#include "tests/component/thesaurus_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace lingu::component;

// Checks the adapter from the bottom up: first the free functions on fixed inputs, then whole
// Thesaurus objects over databases written to temporary directories. Each object test follows the
// same order: construct with a path list, SetLanguage, LookUp, read the public result fields,
// optionally SetEntry, then EndLookUp.
TEST(ThesaurusAdapter, LanguageTable) {
  EXPECT_EQ(GetLanguageCount(), 15);
  const TQNames* swiss = GetTQNames(0x0807);
  ASSERT_NE(swiss, nullptr);
  EXPECT_STREQ(swiss->thesaurusFile, "49_thes.dat");
  EXPECT_EQ(swiss->attributeMask, 0x40);
  EXPECT_EQ(GetTQNames(0x0C09), nullptr);
  EXPECT_STREQ(GetTQNames(0x040B)->thesaurusFile, "358thes.dat");
  EXPECT_EQ(GetTQNames(255), GetTQNames(255));
}

TEST(ThesaurusAdapter, CustomStrip) {
  struct Case {
    std::string word, core, lead, trail;
  };
  const Case cases[] = {
      {"[Haus]", "Haus", "[", "]"},
      {"(Haus)", "(Haus)", "", ""},
      {"\x93Haus\x94", "Haus", "\x93", "\x94"},
      {"{word}\xFF", "word", "{", "}\xFF"},
      {std::string(70, 'a'), std::string(63, 'a'), "", ""},
      {"[]", "", "[", "]"},
      {"\x85]", "]", "\x85", "\x85]"},  // overlapping marks: what follows the leading ones
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    // Both outputs start non-empty, so the cases without marks also prove that CustomStrip clears
    // them.
    std::string lead = "x", trail = "y";
    EXPECT_EQ(CustomStrip(c.word, lead, trail), c.core) << c.word;
    EXPECT_EQ(lead, c.lead) << c.word;
    EXPECT_EQ(trail, c.trail) << c.word;
  }
}

class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lingu::test::write_openthesaurus(second, "49_thes.dat", "Auto;Wagen (ugs.)\nWagen;Kutsche\n"));
    lingu::test::write_car_thesaurus(second, "01_thes.dat");
    // The databases lie behind an empty path element and a directory that holds none, so opening
    // one has to get past both.
    paths = first.path() + ";;" + second.path();
  }
  lingu::test::TempDir first, second;
  std::string paths;
};

TEST_F(AdapterTest, GermanParsesOneEntryAtATime) {
  Thesaurus t(paths);
  EXPECT_EQ(t.status, 0);
  t.SetLanguage(0x0407);
  ASSERT_EQ(t.status, 0) << t.error;
  // The mark and the "*2" are cut before the search, leaving "Wagen", which stands in both lines
  // and so gives two entries.
  ASSERT_TRUE(t.LookUp("[Wagen*2]"));
  EXPECT_EQ(t.word, "Wagen");
  EXPECT_EQ(t.leadMarks, "[");
  EXPECT_EQ(t.entries.size(), 2u);
  // Only the current entry is parsed here; SetEntry(1) replaces the synonyms with the second
  // line's.
  ASSERT_EQ(t.meanings.size(), 1u);
  EXPECT_EQ(t.synonyms, (std::vector<std::string>{"Auto", "Wagen (ugs.)"}));
  t.SetEntry(1);
  EXPECT_EQ(t.synonyms, (std::vector<std::string>{"Wagen", "Kutsche"}));
  EXPECT_FALSE(t.LookUp("Zzz"));
  // A word not found is reported in detail while error stays 0, and the previous entries are
  // dropped.
  EXPECT_EQ(t.detail, -350);
  EXPECT_EQ(t.error, 0);
  EXPECT_TRUE(t.entries.empty());
  t.EndLookUp();
}

TEST_F(AdapterTest, EnglishParsesAllEntriesAtOnce) {
  Thesaurus t(paths);
  t.SetLanguage(0x0409);
  ASSERT_EQ(t.status, 0) << t.error;
  ASSERT_TRUE(t.LookUp("car"));
  // Both senses are filled without SetEntry, which here switches the synonyms. "car" itself is
  // left out of them, unlike "Wagen" above.
  ASSERT_EQ(t.meanings.size(), 2u);
  EXPECT_EQ(t.meanings[1], "noun: a cable car");
  EXPECT_EQ(t.synonyms, (std::vector<std::string>{"auto", "vehicle (generic term)"}));
  t.SetEntry(1);
  EXPECT_EQ(t.synonyms, std::vector<std::string>{"gondola"});
  t.EndLookUp();
  // A language without a database file, or without a row.
  t.SetLanguage(0x0809);
  EXPECT_EQ(t.status, 8);
  EXPECT_EQ(t.error, -1);
  // The English look-up that worked earlier no longer answers after the failed switch.
  EXPECT_FALSE(t.LookUp("car"));
  t.SetLanguage(0x0C09);
  EXPECT_EQ(t.status, 8);
  EXPECT_EQ(t.error, -1);
}

}  // namespace
