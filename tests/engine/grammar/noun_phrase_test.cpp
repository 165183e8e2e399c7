// Noun-phrase agreement over a small French lexicon that the data builder
// writes with the gender, number and roles of its words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/grammar/noun_phrases.h"
#include "engine/grammar/rule_control.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/token_node.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tools/lingu-build/word_features.h"
#include "tests/support/temp_dir.h"

#if !defined(LINGU_BUILD_PATH) || !defined(LINGU_SOURCE_DIR)
#error "LINGU_BUILD_PATH names the lingu-build program, LINGU_SOURCE_DIR the sources"
#endif

namespace lingu::test {
namespace {

constexpr uint8_t kFrench = 5;

const char kWords[] =
    "il\nvoit\ndort\nest\nde\net\nla\nle\nles\nune\nun\nce\nchat\nchats\nchatte\nmaison\n"
    "maisons\nnoir\nnoire\nnoirs\ntous\ntoutes\n";
const char kFeatures[] =
    "# articles and determiners\n"
    "la f s det\nle m s det\nles m f p det\nune f s det\nun m s det\nce m s det\n"
    "tous m p det\ntoutes f p det\n"
    "chat m s\nchats m p\nchatte f s\nmaison f s\nmaisons f p\n"
    "noir m s\nnoire f s\nnoirs m p\n";

class NounPhrases : public GrammarEnglish {
 protected:
  void SetUp() override {
    dir_.write("words.txt", kWords);
    dir_.write("features.txt", kFeatures);
    const std::string build = std::string(LINGU_BUILD_PATH);
    const std::string lexicon = build + " lexicon --quiet --language 5 --list " +
                                dir_.file("words.txt") + " --clitics " + LINGU_SOURCE_DIR +
                                "/data/clitics/fr.clitics --features " + dir_.file("features.txt") +
                                " --out " + dir_.file("33-spell.dat");
    ASSERT_EQ(std::system(lexicon.c_str()), 0) << lexicon;
    const std::string rules = build + " rules --quiet --lexicon " + dir_.file("33-spell.dat") +
                              " --source " + LINGU_SOURCE_DIR + "/data/rules/french.rules --out " +
                              dir_.file("33-spell.dat");
    ASSERT_EQ(std::system(rules.c_str()), 0) << rules;
    open(nullptr, 30, dir_.path(), "33-spell.dat", kFrench);
  }
  std::vector<Finding> agreement(const std::string& text) {
    set_text(text, kPrBufEndIsSentence);
    EXPECT_EQ(PRbuf(&io_, 14, 0), 0) << io_.status.errorNumber;
    std::vector<Finding> out;
    for (const Finding& f : findings())
      if (f.ruleClass == 58) out.push_back(f);
    return out;
  }
  TempDir dir_;
};

TEST_F(NounPhrases, WordsOfAPhraseAgreeInGenderAndNumber) {
  if (IsSkipped()) return;
  struct Case {
    const char* text;
    std::vector<Finding> expected;
  };
  const Case cases[] = {
      // A feminine article before a masculine noun; the phrase's span.
      {"Il voit la chat.", {{58, 52, 8, 7, ""}}},
      // The first word of the sentence with its capital is no name.
      {"La chat dort.", {{58, 52, 0, 7, ""}}},
      {"Chat noire dort.", {{58, 52, 0, 10, ""}}},
      // Number alone, and both.
      {"Il voit les chat.", {{58, 53, 8, 8, ""}}},
      {"Il voit la chats.", {{58, 54, 8, 8, ""}}},
      // A phrase that agrees; either gender takes the noun's.
      {"Il voit la chatte noire.", {}},
      {"Il voit les chats noirs.", {}},
      {"Il voit les maisons noirs.", {{58, 52, 8, 17, ""}}},
      // A quantifier before an article stays one phrase.
      {"Il voit tous les chats.", {}},
      {"Il voit toutes les chats.", {{58, 52, 8, 16, ""}}},
      // A determiner that is no quantifier opens a new phrase.
      {"Il voit ce la maison.", {}},
      // A word without gender closes the phrase before it.
      {"La maison de chat est noire.", {}},
      {"La maison est noir.", {}},
      // A capitalised word inside the sentence is a name that agrees with all.
      {"Il voit la Chat.", {}},
      // A fragment (no end mark) is not checked.
      {"Il voit une chat", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(agreement(c.text), c.expected) << c.text;
}

TEST_F(NounPhrases, ASwitchedOffSubtypeRaisesNothing) {
  if (IsSkipped()) return;
  _PR_RULE_IO r{};
  r.appId = app_.appId;
  r.dbId = db_.dbId;
  r.ruleClass = 58;
  r.subtype = 52;
  r.switchBits = 8;
  ASSERT_EQ(PRrule(&r, 512, 2), 0);
  EXPECT_TRUE(agreement("Il voit la chat.").empty());
  EXPECT_EQ(agreement("Il voit la chats.").size(), 1u);
  PRrule(&r, 17, 0);
}

// Hand-made words: text and the attribute bits the word layer reports.
struct Word {
  const char* text;
  uint16_t attributes;
};
constexpr uint16_t kM = 0x400, kF = 0x800, kS = 0x100, kP = 0x200, kDet = 0x40, kDep = 0x10;

class NounPhraseWalk : public NounPhrases {
 protected:
  // Runs the walk over `words` as a full sentence of `language`; the
  // findings' rule subtypes and the nodes' phrase marks.
  void run(std::vector<Word> words, uint8_t language) {
    nodes_.assign(words.size(), TokenNode{});
    texts_.clear();
    for (const Word& w : words) texts_.emplace_back(w.text);
    int16_t at = 0;
    for (size_t k = 0; k < words.size(); ++k) {
      TokenNode& n = nodes_[k];
      n.number = static_cast<uint16_t>(k);
      n.text = n.normText = reinterpret_cast<unsigned char*>(texts_[k].data());
      n.length = static_cast<uint16_t>(texts_[k].size());
      n.offset = at;
      at = static_cast<int16_t>(at + n.length + 1);
      n.spellerState = words[k].attributes;
      n.base = &n;
      n.prev = n.wordPrev = k > 0 ? &nodes_[k - 1] : nullptr;
      n.next = n.wordNext = k + 1 < words.size() ? &nodes_[k + 1] : nullptr;
    }
    SentenceState st{};
    st.kind = 2;
    st.first = st.firstFull = st.firstWord = nodes_.data();
    element_->checkLevel = 255;  // as function 14 sets it
    const uint8_t kept = dbElement_->language;
    dbElement_->language = language;
    const int32_t rc = PRNpBuilder(element_, dbElement_, &st);
    dbElement_->language = kept;
    ASSERT_EQ(rc, 0);
  }
  std::vector<int> subtypes() {
    std::vector<int> out;
    for (TokenNode& n : nodes_)
      for (_PR_ERROR* e = n.errors; e != nullptr;) {
        out.push_back(e->ruleSubtype);
        _PR_ERROR* next = e->next;
        PRfreeErr(e);
        e = next;
      }
    for (TokenNode& n : nodes_) n.errors = nullptr;
    return out;
  }
  std::vector<uint16_t> marks() const {
    std::vector<uint16_t> out;
    for (const TokenNode& n : nodes_) out.push_back(n.agree);
    return out;
  }
  std::vector<TokenNode> nodes_;
  std::vector<std::string> texts_;
};

TEST_F(NounPhraseWalk, MarksThePhrasesOnTheirNodes) {
  if (IsSkipped()) return;
  run({{"il", 0}, {"la", kF | kS | kDet}, {"chatte", kF | kS}, {"noire", kF | kS}, {".", 0}}, kFrench);
  EXPECT_EQ(marks(), (std::vector<uint16_t>{0, 0x3009, 0x2009, 0x2109, 0}));
  EXPECT_TRUE(subtypes().empty());
  // Either gender takes the noun's.
  run({{"les", kM | kF | kP | kDet}, {"chats", kM | kP}, {".", 0}}, kFrench);
  EXPECT_EQ(marks(), (std::vector<uint16_t>{0x3006, 0x2106, 0}));
  // A sentence whose last word stands in a phrase closes it there; a
  // reported conflict leaves gender 0 in the marks.
  run({{"il", 0}, {"la", kF | kS | kDet}, {"chat", kM | kS}}, kFrench);
  EXPECT_EQ(marks(), (std::vector<uint16_t>{0, 0x3001, 0x2101}));
  EXPECT_EQ(subtypes(), std::vector<int>{52});
  EXPECT_EQ(nodes_[1].spellerFlags & 0x600, 0x200u);
}

TEST_F(NounPhraseWalk, APendingDependentWordKeepsItsOwnGender) {
  if (IsSkipped()) return;
  // The dependent word outside a phrase is pending with its gender; the
  // noun after the preposition agrees with it, so its conflict is excused.
  run({{"grand", kM | kS | kDep}, {"de", 0}, {"la", kF | kS | kDet}, {"chat", kM | kS}, {".", 0}},
      kFrench);
  EXPECT_TRUE(subtypes().empty());
  EXPECT_EQ(marks()[3], 0x210Du);
  run({{"vu", 0}, {"de", 0}, {"la", kF | kS | kDet}, {"chat", kM | kS}, {".", 0}}, kFrench);
  EXPECT_EQ(subtypes(), std::vector<int>{52});
}

TEST_F(NounPhraseWalk, ItalianAndPortugueseWordLists) {
  if (IsSkipped()) return;
  // "quale" after "il" is no determiner and closes the phrase it joins.
  run({{"il", kM | kS | kDet}, {"quale", kM | kS | kDet}, {"libro", kM | kS}, {".", 0}}, 9);
  EXPECT_EQ(marks(), (std::vector<uint16_t>{0x3005, 0x2105, 0x3105, 0}));
  // Without "il" it opens a phrase of its own.
  run({{"un", kM | kS | kDet}, {"quale", kM | kS | kDet}, {".", 0}}, 9);
  EXPECT_EQ(marks(), (std::vector<uint16_t>{0x3105, 0x3105, 0}));
  // "i" is a masculine plural article whatever the lexicon says.
  run({{"i", 0}, {"casa", kF | kS}, {".", 0}}, 9);
  EXPECT_EQ(subtypes(), std::vector<int>{54});
  // Portuguese "a" is a feminine singular article.
  run({{"a", 0}, {"gato", kM | kS}, {".", 0}}, 12);
  EXPECT_EQ(subtypes(), std::vector<int>{52});
  run({{"a", 0}, {"gata", kF | kS}, {".", 0}}, 12);
  EXPECT_TRUE(subtypes().empty());
}

TEST(WordInList, FindsWholeWordsOnly) {
  struct Case {
    const char* word;
    const char* list;
    int32_t position;
  };
  const Case cases[] = {{"la", "le la les", 2}, {"le", "le la les", 1}, {"les", "le la les", 3},
                        {"l", "le la les", 0},  {"lesx", "le la les", 0}, {"la", "", 0},
                        {"", "le la", 0},       {"tous", " tout  tous ", 2}};
  for (const Case& c : cases)
    EXPECT_EQ(PRwordInList(reinterpret_cast<const unsigned char*>(c.word), c.list), c.position)
        << c.word << " in \"" << c.list << "\"";
}

TEST(WordFeatures, TagsAndTheirFaults) {
  std::vector<build::WordFeatures> out;
  std::string error;
  ASSERT_TRUE(build::parse_word_features("la f s det # article\nles m f p det\n\ngrand m s dep\n",
                                         "f", kFrench, out, error))
      << error;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].word, "la");
  EXPECT_EQ(out[0].bits[5], 0x10 | 0x40 | 0x02);
  EXPECT_EQ(out[1].bits[5], 0x08 | 0x10 | 0x80 | 0x02);
  EXPECT_EQ(out[2].bits[6], 0x04);
  const std::pair<const char*, const char*> faults[] = {
      {"la f\nchat x\n", "f:2: unknown tag \"x\""},
      {"chat\n", "f:1: \"chat\" has no tag"},
      {"a1b m\n", "f:1: \"a1b\" is no word of the language"},
  };
  for (const auto& [text, message] : faults) {
    out.clear();
    EXPECT_FALSE(build::parse_word_features(text, "f", kFrench, out, error)) << text;
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace lingu::test
