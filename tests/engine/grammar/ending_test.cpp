// Ending agreement: the US ending table end to end, and tables the builder
// writes from small sources read back through the engine's lookup.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/grammar/grammar_api.h"
#include "engine/grammar/rule_control.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tools/lingu-build/ending_table.h"

namespace lingu::test {
namespace {

class Endings : public GrammarEnglish {
 protected:
  std::vector<Finding> check(const std::string& text, int16_t function = 14) {
    set_text(text, kPrBufEndIsSentence);
    EXPECT_EQ(PRbuf(&io_, function, 0), 0) << io_.status.errorNumber;
    std::vector<Finding> out;
    for (const Finding& f : findings())
      if (f.ruleClass == 10) out.push_back(f);
    return out;
  }
};

TEST_F(Endings, BritishEndingsOfRejectedWordsBecomeUs) {
  open();
  struct Case {
    const char* text;
    std::vector<Finding> expected;
  };
  const Case cases[] = {
      {"We realise the colour.", {{10, 4, 3, 7, "realize"}, {10, 5, 15, 6, "color"}}},
      // The capitals of the word as written stay; the longest ending wins.
      {"Organisations analysed it.", {{10, 4, 0, 13, "Organizations"}, {10, 6, 14, 8, "analyzed"}}},
      {"The Centres.", {{10, 7, 4, 7, "Centers"}}},
      // Words the dictionary accepts are not looked up; an ending listed as
      // itself keeps a rejected word out.
      {"We exercise for four hours.", {}},
      {"It is non-exercise.", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text), c.expected) << c.text;
  // At the spelling level the class stays.
  EXPECT_EQ(check("We realise it.", 12).size(), 1u);
}

TEST_F(Endings, ASwitchedOffEndingLeavesTheOtherWords) {
  open();
  _PR_RULE_IO r{};
  r.appId = app_.appId;
  r.dbId = db_.dbId;
  r.ruleClass = 10;
  r.subtype = 4;
  r.switchBits = 8;
  ASSERT_EQ(PRrule(&r, 512, 2), 0);
  EXPECT_EQ(check("We realise the colour."), (std::vector<Finding>{{10, 5, 15, 6, "color"}}));
  PRrule(&r, 17, 0);
}

// A table built from `source`, looked up through PRPostAgree on hand-made
// tokens.
struct Table {
  build::EndingTable built;
  PrEndingTable table{};
  std::vector<unsigned char> data;
  explicit Table(const std::string& source) {
    std::vector<build::EndingEntry> entries;
    std::string error;
    EXPECT_TRUE(build::parse_ending_source(source, &entries, &error)) << error;
    built = build::build_ending_table(entries);
    data = built.slots;
    data.insert(data.end(), built.records.begin(), built.records.end());
    for (int k = 0; k < 3; ++k) table.header[k] = built.header[k];
    table.firstSize = static_cast<uint16_t>(built.slots.size());
    table.data = data.data();
    table.size = static_cast<uint32_t>(data.size());
  }
};

class EndingLookup : public GrammarEnglish {
 protected:
  // The alternative the table gives a rejected word, or "" for none.
  std::string proposal(Table& t, const std::string& word) {
    std::string text = word, norm = word;
    for (char& c : norm) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    TokenNode node{};
    node.type = static_cast<int32_t>(0x10000004u);
    node.text = reinterpret_cast<unsigned char*>(text.data());
    node.normText = reinterpret_cast<unsigned char*>(norm.data());
    node.length = static_cast<uint16_t>(word.size());
    SentenceState st{};
    st.first = &node;
    st.last = &node;
    element_->checkLevel = 255;
    PrEndingTable* saved = dbElement_->endings;
    dbElement_->endings = &t.table;
    const int32_t rc = PRPostAgree(&st, element_, dbElement_);
    dbElement_->endings = saved;
    EXPECT_EQ(rc, 0);
    std::string out;
    if (node.errors != nullptr) {
      const unsigned char* a = instance_proof::string_list_text(node.errors->alternatives, 0);
      if (a != nullptr) out = reinterpret_cast<const char*>(a);
      out += '/';
      out += std::to_string(node.errors->ruleSubtype);
    }
    while (node.errors != nullptr) {
      _PR_ERROR* next = node.errors->next;
      PRfreeErr(node.errors);
      node.errors = next;
    }
    return out;
  }
};

TEST_F(EndingLookup, LongerEndingsAndProbeChains) {
  open();
  // Many endings in a small table: probe chains of several slots.
  std::string source;
  for (char a = 'a'; a <= 'z'; ++a) {
    const std::string letter(1, a);
    source += "ending x" + letter + "y x" + letter + "z 10.4\n";
  }
  source += "ending ise ize 10.4\nending alise aliza 10.5\nending abc abd 10.6\n";
  Table t(source);
  struct Case {
    const char* word;
    const char* expected;
  };
  const Case cases[] = {
      {"realise", "realiza/5"},  // "ise" has a longer ending: "alise" wins
      {"revise", "revize/4"},
      {"Xqy", ""},               // the whole word is never an ending
      {"Axqy", "Axqz/4"},        {"Bxmy", "Bxmz/4"},
      {"e", ""},                 // one character: not looked up
      {"ABC", ""},               {"zABC", "zabd/6"},
  };
  for (const Case& c : cases) EXPECT_EQ(proposal(t, c.word), c.expected) << c.word;
  // Every ending is found where the builder put it.
  for (char a = 'a'; a <= 'z'; ++a) {
    const std::string letter(1, a);
    EXPECT_EQ(proposal(t, "qx" + letter + "y"), "qx" + letter + "z/4") << a;
  }
  // A damaged record offset is no ending.
  for (size_t k = 2; k < t.data.size() && k < t.built.slots.size(); k += 4) t.data[k] = 0xFF;
  EXPECT_EQ(proposal(t, "realise"), "");
}

TEST(EndingSource, RefusesWhatTheTableCannotHold) {
  const char* bad[] = {"ending ise", "ending ise ize 11.4", "ending Ise ize 10.4",
                       "ending ise ize 10.0", "ending ise ize 10.4\nending ise ise 10.5",
                       "suffix ise ize 10.4"};
  for (const char* text : bad) {
    std::vector<build::EndingEntry> entries;
    std::string error;
    EXPECT_FALSE(build::parse_ending_source(text, &entries, &error)) << text;
  }
}

}  // namespace
}  // namespace lingu::test
