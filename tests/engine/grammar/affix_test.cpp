// The affix table: the builder's hashed table read back through the
// word-form derivation (stems of endings, rests after leading parts, the
// stems of a split word's second part), the English table of the data, and
// the sources and damaged tables the derivation refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/grammar/rule_engine.h"
#include "engine/proof/database.h"
#include "engine/proof/token_node.h"
#include "engine/support/hash.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tools/lingu-build/affix_table.h"

namespace lingu::test {
namespace {

// A table built from `source`, as the database open would hold it.
struct Table {
  build::AffixTable built;
  PrAffixTable table{};
  explicit Table(const std::string& source) {
    std::vector<build::AffixEntry> entries;
    std::string error;
    EXPECT_TRUE(build::parse_affix_source(source, &entries, &error)) << error;
    built = build::build_affix_table(entries);
    for (int k = 0; k < 3; ++k) table.header[k] = built.header[k];
    table.data = built.entries.data();
    table.size = static_cast<uint16_t>(built.entries.size());
  }
};

// One derived form, named by the string whose word hash it carries.
struct Form {
  std::string text;
  uint16_t kind = 0;
  uint8_t affix = 0;
  bool operator==(const Form&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Form& f) {
  return out << f.text << '/' << f.kind << '/' << int{f.affix};
}

class Affixes : public GrammarEnglish {
 protected:
  // The forms of a token with `word` as its text (and the parts of a split
  // word), each named from `names` by its hash; "?" when none fits.
  std::vector<Form> derive(const std::string& word, uint16_t mode, const std::vector<std::string>& names,
                           const char* first = nullptr, const char* second = nullptr) {
    std::string text = word;
    std::string p1 = first != nullptr ? first : "";
    std::string p2 = second != nullptr ? second : "";
    TokenNode node{};
    node.text = node.normText = reinterpret_cast<unsigned char*>(text.data());
    node.length = static_cast<uint16_t>(text.size());
    node.base = &node;
    if (first != nullptr) node.firstPart = reinterpret_cast<unsigned char*>(p1.data());
    if (second != nullptr) node.secondPart = reinterpret_cast<unsigned char*>(p2.data());
    PrForms forms{};
    EXPECT_EQ(PRDerive(element_, dbElement_, &node, mode, &forms), 0);
    std::vector<Form> out;
    for (uint16_t i = 0; i < forms.count; ++i) {
      Form f{"?", forms.kind[i], forms.affix[i]};
      for (const std::string& n : names) {
        uint16_t h = 0, x = 0;
        SLfun(reinterpret_cast<const unsigned char*>(n.data()), 0, static_cast<int16_t>(n.size() - 1), &h, &x);
        if (h == forms.key[i] && x == forms.tableHash[i] && n.size() == forms.length[i]) f.text = n;
      }
      out.push_back(f);
    }
    return out;
  }
};

TEST_F(Affixes, EnglishStemsComeFromTheDataTable) {
  open();
  ASSERT_NE(dbElement_->affix, nullptr);
  const std::vector<std::string> names = {"reverted", "reverted*", "reverte*", "revert*", "tried*",
                                          "trie*", "tri*", "tr*", "kindly*", "kind*", "a", "a*"};
  // Endings longest first (the shortest stem first); inflections are group
  // 16, derivations 64, each with bit 4.
  EXPECT_EQ(derive("reverted", 50, names),
            (std::vector<Form>{{"reverted*", 50, 0}, {"revert*", 50, 20}, {"reverte*", 50, 20}}));
  EXPECT_EQ(derive("tried", 50, names),
            (std::vector<Form>{{"tried*", 50, 0}, {"tr*", 50, 20}, {"tri*", 50, 20}, {"trie*", 50, 20}}));
  EXPECT_EQ(derive("kindly", 50, names), (std::vector<Form>{{"kindly*", 50, 0}, {"kind*", 50, 68}}));
  // Mode 10 adds the whole text first; one letter has no ending.
  EXPECT_EQ(derive("a", 10, names), (std::vector<Form>{{"a", 20, 0}, {"a*", 50, 0}}));
  // English has no compound rests nor split parts.
  EXPECT_TRUE(derive("reverted", 70, names).empty());
  EXPECT_TRUE(derive("reverted", 140, names, "rever", "ted").empty());
}

TEST_F(Affixes, EveryAffixIsFoundWhereTheBuilderPutIt) {
  open();
  // Many endings and leading parts of one length: long probe chains.
  std::string source;
  std::vector<std::string> endings;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b : {'x', 'y', 'z'}) {
      endings.push_back(std::string(1, a) + b);
      source += "ending " + endings.back() + " p84\n";
      source += "leading " + endings.back() + "q\n";
    }
  Table t(source);
  EXPECT_GT(t.built.header[1], 0);  // some affix needed more than one probe
  PrAffixTable* saved = dbElement_->affix;
  dbElement_->affix = &t.table;
  // (Three letters: only one- and two-letter endings are tried, so no longer
  // reading can share a key with a listed ending.)
  for (const std::string& e : endings) {
    const std::string word = "m" + e;
    EXPECT_EQ(derive(word, 50, {word + "*", "m*"}),
              (std::vector<Form>{{word + "*", 50, 0}, {"m*", 50, 36}}))
        << e;
  }
  // Leading parts give the rests of German and Swedish compounds, and the
  // stems of a split word's second part follow only a text with an ending.
  const uint8_t language = dbElement_->language;
  dbElement_->language = 6;
  const std::vector<std::string> names = {"*axqmmbx", "*mmbx", "@mmbx*", "@mm*", "axqmmbx",
                                          "axqmmbx*", "axqmm*", "axq@", "@mmbx"};
  EXPECT_EQ(derive("axqmmbx", 70, names), (std::vector<Form>{{"*axqmmbx", 70, 0}, {"*mmbx", 70, 0x84}}));
  EXPECT_EQ(derive("axqmmbx", 140, names, "axq", "mmbx"),
            (std::vector<Form>{{"@mmbx*", 140, 0}, {"@mm*", 140, 36}}));
  EXPECT_EQ(derive("axqmmbx", 10, names, "axq", "mmbx"),
            (std::vector<Form>{{"axqmmbx", 20, 0},
                               {"axqmmbx*", 50, 0},
                               {"axqmm*", 50, 36},
                               {"*axqmmbx", 70, 0},
                               {"*mmbx", 70, 0x84},
                               {"@mmbx", 100, 0},
                               {"axq@", 120, 0},
                               {"@mmbx*", 140, 0},
                               {"@mm*", 140, 36}}));
  // The text itself has no ending: the second part's stems are left out.
  EXPECT_EQ(derive("axqmmb", 10, {"@mmbx*", "@mm*"}, "axq", "mmbx").back(), (Form{"@mmbx*", 140, 0}));
  dbElement_->language = language;
  dbElement_->affix = saved;
}

TEST_F(Affixes, DamagedTablesGiveNoStems) {
  open();
  Table t("ending ed p28\nending d p28\n");
  PrAffixTable* saved = dbElement_->affix;
  dbElement_->affix = &t.table;
  const std::vector<std::string> names = {"reverted*", "revert*", "reverte*"};
  EXPECT_EQ(derive("reverted", 50, names).size(), 3u);
  struct Case {
    uint16_t header[3];
    uint16_t size;
    size_t most;  // forms at most: the text + '*' alone when the table is refused
  };
  const uint16_t m = t.built.header[0];
  const Case cases[] = {
      {{0, 0, 7}, t.table.size, 1},                                     // no modulus
      {{static_cast<uint16_t>(m + 1), 0, 7}, t.table.size, 1},          // more slots than the data holds
      {{m, 0, 7}, 0, 1},                                                // no data
      {{m, 0, 7}, static_cast<uint16_t>(t.table.size - 1), 1},          // a cut entry
      {{m, 0xFFFF, 0xFFFF}, t.table.size, 3},                           // wild probes stay inside
  };
  for (const Case& c : cases) {
    PrAffixTable damaged = t.table;
    for (int k = 0; k < 3; ++k) damaged.header[k] = c.header[k];
    damaged.size = c.size;
    dbElement_->affix = &damaged;
    const auto forms = derive("reverted", 50, names);
    EXPECT_GE(forms.size(), 1u);
    EXPECT_LE(forms.size(), c.most) << c.header[0] << ' ' << c.size;
  }
  dbElement_->affix = saved;
}

TEST(AffixSource, RefusesWhatTheTableCannotHold) {
  const std::string bad[] = {"ending",    "ending Ed",            "ending ed p29",
                             "suffix ed", "ending ed\nending ed", "ending " + std::string(64, 'a')};
  for (const std::string& text : bad) {
    std::vector<build::AffixEntry> entries;
    std::string error;
    EXPECT_FALSE(build::parse_affix_source(text, &entries, &error)) << text;
  }
  // One text may be both an ending and a leading part.
  std::vector<build::AffixEntry> entries;
  std::string error;
  EXPECT_TRUE(build::parse_affix_source("ending un\nleading un p136\n", &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].flags, 64);
  EXPECT_THROW(build::build_affix_table({}), std::runtime_error);
}

}  // namespace
}  // namespace lingu::test
