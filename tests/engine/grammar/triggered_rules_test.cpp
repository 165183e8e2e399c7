// The triggered rules of the English data: word-form and macro triggers,
// condition programs, references and template suggestions, end to end
// through the buffer call; and the token predicates on hand-made tokens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/grammar/rule_engine.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tools/lingu-build/trigger_rules.h"

namespace lingu::test {
namespace {

class TriggeredRules : public GrammarEnglish {
 protected:
  std::vector<Finding> check(const std::string& text, int16_t function = 14) {
    set_text(text, kPrBufEndIsSentence);
    EXPECT_EQ(PRbuf(&io_, function, 0), 0) << io_.status.errorNumber;
    std::vector<Finding> out;
    for (const Finding& f : findings())
      if (f.ruleClass != 1) out.push_back(f);
    return out;
  }
};

TEST_F(TriggeredRules, RulesFireWithTheirSuggestions) {
  open();
  struct Case {
    const char* text;
    std::vector<Finding> expected;
  };
  const Case cases[] = {
      {"Their is a problem,it could of been worse (see below.",
       {{100, 1, 0, 8, "There is"}, {52, 20, 18, 1, ", "}, {100, 2, 22, 8, "could have"},
        {52, 105, 42, 1, ""}}},
      {"They said their was none.", {{100, 1, 10, 9, "there was"}}},
      {"Their car is red.", {}},
      {"She must of known.", {{100, 2, 4, 7, "must have"}}},
      // A "not" stepped over by the range becomes reference 2.
      {"She must not of known.", {{100, 2, 4, 11, "must not have"}}},
      {"She must not really of known.", {}},
      // A contraction keeps its "not": the whole contraction is reference 1.
      {"She couldn't of known.", {{100, 6, 4, 11, "couldn't have"}}},
      {"You mustn't of seen it.", {{100, 6, 4, 10, "mustn't have"}}},
      {"It must of course go.", {}},
      {"Use ifeq (,$(x)) here.", {}},
      {"Your welcome.", {{100, 3, 0, 12, "You're welcome"}}},
      {"Your welcome mat is here.", {}},
      {"We paid 1,000 dollars.", {}},
      {"Wait,, then go.", {{52, 21, 4, 2, ","}}},
      {"A note (see below) is here.", {}},
      {"A note see below) is here.", {{52, 101, 16, 1, ""}}},
      {"We met in order to talk.", {{160, 1, 7, 11, "to"}}},
      {"It is very unique.", {{160, 2, 6, 11, "unique"}}},
      // Stem triggers: the endings of the affix table lead to "revert*" and "combin*".
      {"It reverted back.", {{160, 6, 3, 13, "reverted"}}},
      {"Reverting back is slow.", {{160, 6, 0, 14, "Reverting"}}},
      {"They revert back.", {{160, 6, 5, 11, "revert"}}},
      {"We combined together two lists.", {{160, 7, 3, 17, "combined"}}},
      {"We combine together two lists.", {{160, 7, 3, 16, "combine"}}},
      {"It reverted to the old text.", {}},
      {"The revertback flag.", {}},
      {"We like the color!!!!!", {{52, 99, 17, 5, ""}}},
      // Five marks in a row, whatever they are.
      {"Use a hyphen (\"-\") here.", {{52, 99, 13, 5, ""}}},
      {"Wow!!!! Fine.", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text), c.expected) << c.text;
}

TEST_F(TriggeredRules, CheckLevelsAndSwitchesSilenceTheRules) {
  open();
  const std::string text = "We met in order to talk,it could of been.";
  EXPECT_EQ(check(text).size(), 3u);
  // Grammar: no style rules; spelling: none of the triggered rules.
  const std::vector<Finding> grammar = check(text, 13);
  EXPECT_EQ(grammar.size(), 2u);
  for (const Finding& f : grammar) EXPECT_LT(f.ruleClass, 151) << f.ruleClass;
  EXPECT_TRUE(check(text, 12).empty());
}

// Hand-made tokens for the predicates.
struct Tokens {
  std::vector<TokenNode> nodes;
  std::vector<std::string> texts;
  explicit Tokens(std::initializer_list<std::pair<const char*, uint32_t>> list) {
    nodes.resize(list.size());
    texts.reserve(list.size());
    size_t i = 0;
    for (const auto& [text, type] : list) {
      texts.emplace_back(text);
      TokenNode& n = nodes[i];
      std::memset(&n, 0, sizeof n);
      n.number = static_cast<uint16_t>(i);
      n.type = static_cast<int32_t>(type);
      n.length = static_cast<uint16_t>(std::strlen(text));
      ++i;
    }
    for (i = 0; i < nodes.size(); ++i) {
      TokenNode& n = nodes[i];
      n.text = n.normText = reinterpret_cast<unsigned char*>(texts[i].data());
      n.base = &n;
      n.prev = n.wordPrev = i > 0 ? &nodes[i - 1] : nullptr;
      n.next = n.wordNext = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    }
  }
};

TEST_F(TriggeredRules, PredicatesAnswerTheirTable) {
  open();
  struct Case {
    const char* text;
    uint32_t type;
    uint16_t predicate;
    uint16_t operand;
    int32_t expected;
  };
  const Case cases[] = {
      {"1e", 32, 145, 0, 1},       {"21a", 32, 145, 0, 1},       {"e", 32, 145, 0, 0},
      {"1ea", 32, 145, 0, 0},      {"1", 32, 145, 0, 0},         {"200", 32, 159, 200, 1},
      {"2000", 32, 159, 200, 0},   {"x", 0x80000002, 9, 0, 1},   {"word", 0x4000, 89, 0, 0},
      {",", 0x80000002, 41, 0, 1}, {"word", 0x4000, 41, 0, 0},   {"word", 0x4000, 122, 0, 1},
      {"ab", 0x4000, 15, 2, 1},    {"-x", 0x4000, 14, 0, 1},     {"-", 0x4000, 14, 0, 0},
      {"a.b", 0x4000, 16, 0, 1},   {"$", 0x80000000, 44, 0, 1},
  };
  for (const Case& c : cases) {
    Tokens t{{c.text, c.type}};
    TokenNode* cursor = &t.nodes[0];
    EXPECT_EQ(PRevamac(element_, dbElement_, &cursor, 1, c.predicate, c.operand, 0), c.expected)
        << c.predicate << " on " << c.text;
  }
  Tokens t{{"word", 0x4000}};
  TokenNode* cursor = &t.nodes[0];
  for (uint16_t bad : {0, 160, 3, 143}) {
    _PR_STATUS status{};
    element_->status = &status;
    EXPECT_EQ(PRevamac(element_, dbElement_, &cursor, 1, bad, 0, 0), 220) << bad;
    EXPECT_EQ(status.errorNumber, 140);
    EXPECT_EQ(status.functionId, bad);
  }
  element_->status = nullptr;
}

TEST_F(TriggeredRules, SpanPredicatesMoveTheCursor) {
  open();
  Tokens t{{"a", 0x4000}, {"b", 0x4000}, {"c", 0x4000}};
  t.nodes[0].agree = 0x1000 | 0x100;
  TokenNode* cursor = &t.nodes[0];
  EXPECT_EQ(PRevamac(element_, dbElement_, &cursor, 1, 85, 0, 0), 1);
  EXPECT_EQ(cursor, &t.nodes[0]);  // both marks: it stays
  t.nodes[0].agree = 0x1000;
  t.nodes[2].agree = 0x100;
  EXPECT_EQ(PRevamac(element_, dbElement_, &cursor, 1, 85, 0, 0), 1);
  EXPECT_EQ(cursor, &t.nodes[2]);
  // A possessive over two tokens, and an apostrophe that opens the sentence.
  Tokens p{{"'", 0x80000001}, {"james", 0x4000}, {"'", 0x80000001}};
  cursor = &p.nodes[0];
  EXPECT_EQ(PRevamac(element_, dbElement_, &cursor, 0, 108, 0, 0), 0);
  cursor = &p.nodes[2];
  EXPECT_EQ(PRevamac(element_, dbElement_, &cursor, 0, 108, 0, 0), 1);
  EXPECT_EQ(cursor, &p.nodes[1]);
  cursor = &p.nodes[1];
  EXPECT_EQ(PRevamac(element_, dbElement_, &cursor, 1, 108, 0, 0), 1);
  EXPECT_EQ(cursor, &p.nodes[2]);
}

TEST_F(TriggeredRules, DerivationGivesTheTextAndItsEndingForm) {
  open();
  Tokens t{{"their", 0x4000}};
  PrForms forms{};
  ASSERT_EQ(PRDerive(element_, dbElement_, &t.nodes[0], 10, &forms), 0);
  ASSERT_GE(forms.count, 2);
  EXPECT_EQ(forms.kind[0], 20);
  EXPECT_EQ(forms.length[0], 5);
  EXPECT_EQ(forms.alternative[0], 0xFFFF);
  EXPECT_EQ(forms.kind[1], 50);
  EXPECT_EQ(forms.length[1], 6);
  ASSERT_EQ(PRDerive(element_, dbElement_, &t.nodes[0], 20, &forms), 0);
  EXPECT_EQ(forms.count, 1);
  // English has no split-part forms.
  ASSERT_EQ(PRDerive(element_, dbElement_, &t.nodes[0], 100, &forms), 0);
  EXPECT_EQ(forms.count, 0);
  _PR_STATUS status{};
  element_->status = &status;
  EXPECT_EQ(PRDerive(element_, dbElement_, &t.nodes[0], 30, &forms), 230);
  EXPECT_EQ(status.errorNumber, 104);
  element_->status = nullptr;
}

// Condition programs compiled from the notation, run from a trigger token of
// hand-made tokens with a rule record of class 100 subtype 1.
TEST_F(TriggeredRules, ConditionProgramsHoldOrFailAsWritten) {
  open();
  Tokens t{{"a", 0x4000}, {"could", 0x4000}, {"of", 0x4000}, {"been", 0x4000}};
  struct Case {
    const char* program;
    int trigger;
    int32_t held;
    int32_t status;   // status class afterwards
  };
  const Case cases[] = {
      {"", 1, 1, 0},                              // END alone holds
      {"^!p89 > ^of", 1, 1, 0},
      {"^!p89 > ^been", 1, 0, 0},
      {"p9 p9 > p9", 1, 0, 220},                  // two values at a step: 170
      {"^!p89 >? ^been > ^been", 1, 1, 0},        // an optional part may fail
      {"!p89 > ^been < ^could", 2, 1, 0},         // back to the word before the trigger
      {"!p89 > ^been < ^of", 2, 0, 0},
      {"!p89 > p57 > p9", 2, 0, 0},               // left the sentence, not optional
      {"!p89 > p57 >? p9", 2, 1, 0},              // ... optional
      {"!p89 > > p9", 1, 0, 220},                 // a step with no value
      {"!p89 >[1] > p9", 3, 0, 0},                // left the sentence with a slot open
      {"!p89 > p3:1 p110 &", 1, 0, 0},            // count 1: a failing token is false
      {"!p89 > p3:2 p110 &", 1, 1, 0},            // count 2: true, cursor stays
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> code;
    std::string error;
    ASSERT_TRUE(lingu::build::compile_conditions(c.program, &code, &error)) << error;
    code.insert(code.begin(), 1);  // the subtype
    PrLangTables lt{};
    lt.table108.data = code.data();
    lt.table108.size = static_cast<uint32_t>(code.size());
    lt.file = -1;
    _PR_STATUS status{};
    element_->status = &status;
    _PR_ERROR* scratch = nullptr;
    const int32_t held = PRmevrul(&t.nodes[c.trigger], -1, &lt, 0, 0, 0, 0, 0, 100, 0, &scratch,
                                  element_, dbElement_, 0);
    EXPECT_EQ(held, c.held) << c.program;
    EXPECT_EQ(status.statusClass, c.status) << c.program;
    if (c.status == 220) {
      EXPECT_EQ(status.errorNumber, 170);
    }
    PRfreeErr(scratch);
    for (TokenNode& n : t.nodes) {
      while (n.errors != nullptr) {
        _PR_ERROR* e = n.errors;
        n.errors = e->next;
        PRfreeErr(e);
      }
    }
    element_->status = nullptr;
  }
}

// Range items 139 and 140: step over tokens until the group after the step
// holds, from the trigger "could" of "we could really truly of been".
TEST_F(TriggeredRules, GroupRangesStepUntilTheirGroupHolds) {
  open();
  Tokens t{{"we", 0x4000},    {"could", 0x4000}, {"really", 0x4000},
           {"truly", 0x4000}, {"of", 0x4000},    {"been", 0x4000}};
  struct Case {
    const char* program;
    int trigger;
    int32_t held;
  };
  const Case cases[] = {
      {"!p89 > p139 > ^of", 1, 1},                // any tokens until "of"
      {"!p89 > p139 > ^of > ^been", 1, 1},        // goes on after the group
      {"!p89 > p139 > ^of > ^truly", 1, 0},
      {"!p89 > p139 > ^never", 1, 0},             // left the sentence
      {"!p89 > p140:1 > ^of", 1, 0},              // two steps needed
      {"!p89 > p140:2 > ^of", 1, 1},
      {"!p89 > p140:0 > ^really", 1, 1},          // no step at all
      {"!p89 > p139 !of & > ^been", 1, 0},        // "of" cannot be stepped over
      {"!p89 > p139 !been & > ^been", 1, 1},
      {"!p89 > p139 > ^truly ^of |", 1, 1},       // a group of two items
      {"!p89 < p139 < ^we", 4, 1},                // backwards from the trigger
      {"!p89 < p140:1 < ^we", 4, 0},
      {"!p89 > p139 > ^of >? ^never", 1, 1},      // an optional part after the group
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> code;
    std::string error;
    ASSERT_TRUE(lingu::build::compile_conditions(c.program, &code, &error)) << error;
    code.insert(code.begin(), 1);  // the subtype
    PrLangTables lt{};
    lt.table108.data = code.data();
    lt.table108.size = static_cast<uint32_t>(code.size());
    lt.file = -1;
    _PR_STATUS status{};
    element_->status = &status;
    _PR_ERROR* scratch = nullptr;
    EXPECT_EQ(PRmevrul(&t.nodes[c.trigger], -1, &lt, 0, 0, 0, 0, 0, 100, 0, &scratch, element_,
                       dbElement_, 0),
              c.held)
        << c.program;
    EXPECT_EQ(status.statusClass, 0) << c.program;
    PRfreeErr(scratch);
    for (TokenNode& n : t.nodes) {
      while (n.errors != nullptr) {
        _PR_ERROR* e = n.errors;
        n.errors = e->next;
        PRfreeErr(e);
      }
    }
    element_->status = nullptr;
  }
  // Damaged ranges: a count or a group cut off by the end of the rule data,
  // a slot number past 3.
  const std::vector<std::vector<unsigned char>> damaged = {
      {1, 0x28, 0x40, 140},
      {1, 0x28, 0x40, 139},
      {1, 0x28, 0x40, 139, 0x40, 38},
      {1, 0x28, 0x40, 139, 0xA8, 7, 0x60},
  };
  for (auto code : damaged) {
    PrLangTables lt{};
    lt.table108.data = code.data();
    lt.table108.size = static_cast<uint32_t>(code.size());
    lt.file = -1;
    _PR_ERROR* scratch = nullptr;
    EXPECT_EQ(PRmevrul(&t.nodes[1], -1, &lt, 0, 0, 0, 0, 0, 100, 0, &scratch, element_, dbElement_, 0), 0);
    PRfreeErr(scratch);
  }
}

TEST_F(TriggeredRules, ManyTokensAndMarksStayBounded) {
  open(nullptr, 2000);
  std::string text;
  for (int i = 0; i < 500; ++i) text += "(";
  text += " their is";
  for (int i = 0; i < 300; ++i) text += " could of,, (";
  text += ".";
  set_text(text, kPrBufEndIsSentence);
  EXPECT_EQ(PRbuf(&io_, 14, 0), 0) << io_.status.errorNumber;
}

}  // namespace
}  // namespace lingu::test
