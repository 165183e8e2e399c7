// REtoken over databases whose display tables the builder compiled from the
// description in data/thesaurus/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/token_stream.h"
#include "tests/reference/core/fixture.h"
#include "tests/reference/core/token_fixture.h"
#include "tools/lingu-build/thesaurus_display.h"

namespace {

using namespace lingu::reference;
using lingu::test::all_tokens;
using lingu::test::batch_tokens;
using lingu::test::describe;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;
using lingu::test::Token;

// A test writes its database with open and takes blocks from make_block, which records them for
// TearDown. Blocks carry the handle of that database, so open has to come first and the database
// has to outlive them.
class TokenStreamTest : public ::testing::Test {
 protected:
  void open(const std::vector<std::string>& entries, const std::string& display = "wordnet") {
    auto data = lingu::test::token_thesaurus(entries, display);
    auto bytes = lingu::test::database_bytes(data);
    dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
    db = std::make_unique<OpenDatabase>(dir.path() + "/", "t.dat");
    ASSERT_EQ(db->openAnswer, 0);
  }
  RE_token_blk* make_block(uint32_t entry, uint16_t capacity = 0) {
    RE_token_blk* b = nullptr;
    EXPECT_EQ(REmemory(reinterpret_cast<void**>(&b), db->db, kReTokenBlock, 470, capacity), 0);
    b->entry = entry;
    b->handleId = db->db->handleId;
    blocks.push_back(b);
    return b;
  }
  // Each stream is ended with 480 before its block is freed, and the database goes last because
  // the blocks work through its handle.
  void TearDown() override {
    for (RE_token_blk* b : blocks) {
      REtoken(b, 495, 480);
      REmemory(reinterpret_cast<void**>(&b), nullptr, kReTokenBlock, 480, 0);
    }
    blocks.clear();
    db.reset();
  }
  std::vector<Token> tokens_of(uint32_t entry, uint16_t capacity = 0) {
    RE_token_blk* b = make_block(entry, capacity);
    int32_t answer = 0;
    auto t = all_tokens(b, 0, &answer);
    // A complete read ends with answer 4 and warning -352 together. The answer alone is not
    // enough: an entry that the grammar cannot finish also answers 4, but with -481.
    EXPECT_EQ(answer, 4) << describe(t);
    EXPECT_EQ(b->err->warningCode, -352);
    return t;
  }
  TempDir dir;
  std::unique_ptr<OpenDatabase> db;
  std::vector<RE_token_blk*> blocks;
};

std::vector<std::string> texts(const std::vector<Token>& tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) out.push_back(t.text);
  return out;
}

std::vector<int> classes(const std::vector<Token>& tokens) {
  std::vector<int> out;
  for (const Token& t : tokens) out.push_back(t.tokenClass);
  return out;
}

TEST_F(TokenStreamTest, WordNetEntryGivesHeadwordSectionSynonymsAndLabels) {
  open({"<DS>noun: a dwelling\n<SY>house<D1>home<UG>antonym<D1>building<UG>generic term</SY>\n"});
  // "I" and "Synonyms" are not in the entry; the display tables add them, as they add a comma for
  // <D1> and brackets around a <UG> label. The brackets take the label's class 9, the commas the
  // members' class 7.
  auto t = tokens_of(1);
  EXPECT_EQ(texts(t), (std::vector<std::string>{"noun: a dwelling", "I", "Synonyms", "house", ",",
                                                "home", "(", "antonym", ")", ",", "building", "(",
                                                "generic term", ")"}))
      << describe(t);
  EXPECT_EQ(classes(t), (std::vector<int>{0, 4, 4, 7, 7, 7, 9, 9, 9, 7, 7, 9, 9, 9}));
  // The first token carries the space and class-changed flags; a comma and a
  // closing bracket follow without a space, the word after a comma with one.
  EXPECT_EQ(t[0].flags & 0x06, 0x06);
  EXPECT_EQ(t[4].flags & 0x02, 0);
  EXPECT_EQ(t[5].flags & 0x02, 0x02);
  EXPECT_EQ(t[7].flags & 0x02, 0);
  EXPECT_EQ(t[8].flags & 0x02, 0);
  // Each member opens a group at its own token index.
  EXPECT_EQ(t[3].groupMark, 3);
  EXPECT_EQ(t[5].groupMark, 5);
  EXPECT_NE(t[5].flags & 0x20, 0);
}

// The main form is not taken out of the stream. It arrives as a token of its own with the same
// text as the headword, and only class 24 instead of 0 tells a reader which one to hide.
TEST_F(TokenStreamTest, GermanEntryHidesTheMainForm) {
  open({"<DS>Haus\n<WD>Haus\n<SY>Haus<D1>Bude<UG>ugs.</SY>\n"}, "german");
  auto t = tokens_of(1);
  EXPECT_EQ(texts(t), (std::vector<std::string>{"Haus", "Haus", "I", "Synonyme", "Haus", ",", "Bude",
                                                "(", "ugs.", ")"}))
      << describe(t);
  EXPECT_EQ(t[0].tokenClass, 0);
  EXPECT_EQ(t[1].tokenClass, 24);
}

// An unknown tag cuts the text around it and becomes a token with its angle brackets, while "&",
// braces and backslashes pass unchanged. Of an <ID> tag only the attribute's value is delivered:
// class 42 for UNIQID, class 43 for idref, and the stray "y" is dropped.
TEST_F(TokenStreamTest, UnknownTagsTravelAsTextAndAnchorsBecomeTokens) {
  open({"<DS>AT&T <x> {a} \\b\n<ID UNIQID=abc><SY>one<ID idref=x12 y><D1>two</SY>\n"});
  auto t = tokens_of(1);
  EXPECT_EQ(texts(t), (std::vector<std::string>{"AT&T ", "<x>", " {a} \\b", "abc", "I", "Synonyms",
                                                "one", "x12", ",", "two"}))
      << describe(t);
  EXPECT_EQ(t[3].tokenClass, 42);
  EXPECT_EQ(t[3].style, 0x80);
  EXPECT_EQ(t[7].tokenClass, 43);
}

TEST(TokenNumerals, Formats) {
  // Format 2 is decimal, 3 and 4 are Roman in capitals and small letters, 5 and 6 are letters
  // likewise. Zero has no Roman form and gives length 0; 249 is CC + XL + IX. The text is taken by
  // the returned length, not up to a terminator.
  struct Case {
    uint16_t format;
    int16_t value;
    const char* text;
  } cases[] = {{3, 9, "IX"},    {3, 100, "C"}, {3, 88, "LXXXVIII"}, {3, 40, "XL"}, {3, 0, ""},
               {4, 14, "xiv"},  {6, 1, "a"},   {5, 2, "B"},         {2, 0, "0"},  {2, -12, "-12"},
               {2, 255, "255"}, {3, 249, "CCXLIX"}};
  for (const Case& c : cases) {
    unsigned char out[32];
    int n = REtknnum(out, c.format, c.value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.text) << c.format << " " << c.value;
  }
}

// Members 0, 3, 6 and so on get a label, which costs three tokens with its brackets. With 200
// members that makes 3 tokens for headword and section, 200 members, 199 commas and 67 * 3 label
// tokens: 603 in all.
std::string long_entry(int members) {
  std::string e = "<DS>noun: a long entry\n<SY>";
  for (int i = 0; i < members; ++i) {
    if (i) e += "<D1>";
    e += "member" + std::to_string(i);
    if (i % 3 == 0) e += "<UG>label" + std::to_string(i);
  }
  return e + "</SY>\n";
}

// With room for 5 tokens the stream has to stop and resume many times inside the entry, including
// between a label and its brackets.
TEST_F(TokenStreamTest, SmallBatchesDeliverTheSameTokensAsOneBatch) {
  open({long_entry(60)});
  auto whole = tokens_of(1);
  auto small = tokens_of(1, 5);
  ASSERT_EQ(whole.size(), small.size());
  EXPECT_EQ(texts(whole), texts(small));
  EXPECT_EQ(classes(whole), classes(small));
}

TEST_F(TokenStreamTest, RepositioningBackwardsGivesTheSameTokensWithAndWithoutCache) {
  open({long_entry(200)});
  auto whole = tokens_of(1);
  ASSERT_GT(whole.size(), 500u);
  RE_token_blk* warm = make_block(1, 16);
  int32_t answer = 0;
  all_tokens(warm, 0, &answer);   // the stream has seen the whole entry
  // The order mixes jumps back and forward, so the warm stream cannot simply read on. Positions
  // are token indexes into the whole entry, which makes token i of a batch comparable with
  // whole[from + i]; a position past the end, as 700 is here, is skipped.
  for (uint16_t from : {uint16_t{700}, uint16_t{3}, uint16_t{250}, uint16_t{0}, uint16_t{499}}) {
    if (from >= whole.size()) continue;
    warm->position = from;
    ASSERT_EQ(REtoken(warm, 495, 490), 0);
    auto hit = batch_tokens(warm);
    // A fresh stream on the same handle has no resume point: it decodes from
    // the entry's beginning and skips.
    RE_token_blk* cold = make_block(1, 16);
    REtoken(cold, 495, 480);
    cold->position = from;
    ASSERT_EQ(REtoken(cold, 495, 490), 0);
    auto miss = batch_tokens(cold);
    ASSERT_FALSE(hit.empty());
    for (size_t i = 0; i < hit.size(); ++i) {
      const Token& w = whole[from + i];
      for (const auto* got : {&hit[i], &miss[i]}) {
        EXPECT_EQ(got->text, w.text) << from << "+" << i;
        EXPECT_EQ(got->tokenClass, w.tokenClass) << from << "+" << i;
        EXPECT_EQ(got->groupMark, w.groupMark) << from << "+" << i;
        EXPECT_EQ(got->style, w.style) << from << "+" << i;
        // The flags of a batch's first token are not compared, since they may differ when the
        // stream is entered in the middle. From the second token on they have to match the
        // straight read.
        if (i > 0) {
          EXPECT_EQ(got->flags, w.flags) << from << "+" << i;
        }
      }
    }
    // A cold stream on the same handle drops the warm one's resume points.
    warm->position = 0;
    all_tokens(warm, 0, &answer);
  }
}

TEST_F(TokenStreamTest, CallErrors) {
  open({"<DS>noun: x\n<SY>x</SY>\n"});
  RE_token_blk* b = make_block(1);
  EXPECT_EQ(REtoken(nullptr, 495, 470), 8);
  // The same block serves all the calls below, so a refused call has to leave it usable. The
  // function is reported as -462 and the command as -464.
  EXPECT_EQ(REtoken(b, 496, 470), 8);
  EXPECT_EQ(b->err->callCode, -462);
  EXPECT_EQ(REtoken(b, 495, 420), 8);
  EXPECT_EQ(b->err->callCode, -464);
  EXPECT_EQ(REtoken(b, 160, 490), 8);
  // The database holds one entry, so 2 is out of range: callCode names the failed step and
  // internalCode the cause beneath it.
  b->entry = 2;
  EXPECT_EQ(REtoken(b, 495, 470), 8);
  EXPECT_EQ(b->err->callCode, -490);
  EXPECT_EQ(b->err->internalCode, -402);
  b->entry = 1;
  EXPECT_EQ(REtoken(b, 495, 470), 4);
  EXPECT_EQ(b->err->warningCode, -352);
  // 470 ended the stream at the entry's end: 430 has nothing to go on with.
  EXPECT_EQ(REtoken(b, 495, 430), 8);
  EXPECT_EQ(b->err->internalCode, -800);
}

// Marking with terms over one entry; the texts and hit flags of the tokens.
struct Marked {
  std::string text;
  bool hit;
  bool operator==(const Marked&) const = default;
};

TEST_F(TokenStreamTest, SearchTermsCutTokensAtTheirMatches) {
  open({"<DS>noun: the cat, that cat\n<SY>bobcat<D1>cat</SY>\n"});
  // Function 145 matches whole words, 220 matches anywhere in the text: "at" is found inside "cat"
  // and "that", which leaves "noun: the c" before the first hit. Case mode 0 ignores case, while 2
  // demands it, so "CAT" then finds nothing.
  struct Case {
    uint16_t function;
    uint8_t caseMode;
    const char* term;
    std::vector<Marked> head;   // tokens of the headword line
  } cases[] = {
      // Whole words: the text is cut into the word before the ':' and the rest.
      {145, 0, "cat", {{"noun", false}, {": the ", false}, {"cat", true}, {", that ", false}, {"cat", true}}},
      {145, 0, "CAT", {{"noun", false}, {": the ", false}, {"cat", true}, {", that ", false}, {"cat", true}}},
      {145, 2, "CAT", {{"noun", false}, {": the cat, that cat", false}}},
      {220, 0, "at", {{"noun: the c", false}, {"at", true}, {", th", false}, {"at", true},
                      {" c", false}, {"at", true}}},
      {145, 0, "cat, that", {{"noun", false}, {": the ", false}, {"cat, that", true}, {" cat", false}}},
  };
  for (const Case& c : cases) {
    RE_token_blk* b = make_block(1);
    unsigned char term[32];
    strcpy(reinterpret_cast<char*>(term), c.term);
    unsigned char* terms[1] = {term};
    b->terms = terms;
    b->termCount = 1;
    b->matchFunction = c.function;
    b->caseMode = c.caseMode;
    int32_t answer = 0;
    auto t = all_tokens(b, 0, &answer);
    ASSERT_EQ(answer, 4);
    std::vector<Marked> head;
    for (const Token& tok : t) {
      if (tok.tokenClass != 0) break;
      head.push_back({tok.text, (tok.flags & 0x80) != 0});
    }
    EXPECT_EQ(head, c.head) << c.term << " " << describe(t);
    // Whole words: "bobcat" is no hit of "cat", the member "cat" is.
    if (c.function == 145 && c.caseMode == 0 && std::string(c.term) == "cat") {
      for (const Token& tok : t)
        if (tok.text == "bobcat") {
          EXPECT_EQ(tok.flags & 0x80, 0);
        }
      EXPECT_NE(t.back().flags & 0x80, 0);
      EXPECT_NE(t.back().flags & 0x10, 0);
    }
    // The block holds pointers to the local arrays term and terms, which are gone when TearDown
    // calls REtoken on it once more. Clearing them here keeps that call from seeing dead pointers.
    b->terms = nullptr;
    b->termCount = 0;
  }
}

bool hit_of(const std::vector<Token>& t, const std::string& text);

// A term that begins in one emitted text and goes on in the next: the
// headword's two lines are two texts, "noun: big" and "house boat".
TEST_F(TokenStreamTest, TermsAreFoundAcrossEmittedTexts) {
  open({"<DS>noun: big\nhouse boat\n<SY>one<D1>boat</SY>\n"});
  // The line break between the two texts counts as the space in a term, so "g hou" matches the "g"
  // of "big" and the "hou" of "house". Such a match gives one hit token in each text, never a
  // joined one. A text without a cut stays whole, as "house boat" does for "BIG".
  struct Case {
    uint16_t function;
    const char* term;
    std::vector<Marked> marked;   // the tokens up to "one"
  } cases[] = {
      {145, "big house", {{"noun", false}, {": ", false}, {"big", true}, {"house", true}, {" boat", false}}},
      {145, "BIG", {{"noun", false}, {": ", false}, {"big", true}, {"house boat", false}}},
      // Begun at the end of a text and not continued: no hit.
      {145, "big boat", {{"noun", false}, {": big", false}, {"house boat", false}}},
      {220, "g hou", {{"noun: bi", false}, {"g", true}, {"hou", true}, {"se boat", false}}},
  };
  for (const Case& c : cases) {
    // Small capacities can put "big" and "house" into different batches: if the first batch of 3
    // is filled, it ends with "big". The hit flag must then already be right when "big" is handed
    // over, although the word that completes the match comes later.
    for (uint16_t capacity : {uint16_t{0}, uint16_t{3}, uint16_t{4}, uint16_t{5}, uint16_t{7}}) {
      RE_token_blk* b = make_block(1, capacity);
      unsigned char term[32];
      strcpy(reinterpret_cast<char*>(term), c.term);
      unsigned char* terms[1] = {term};
      b->terms = terms;
      b->termCount = 1;
      b->matchFunction = c.function;
      b->caseMode = 0;
      int32_t answer = 0;
      auto t = all_tokens(b, 0, &answer);
      ASSERT_EQ(answer, 4) << c.term << " " << capacity;
      std::vector<Marked> marked;
      for (const Token& tok : t) {
        if (tok.text == "one" || tok.tokenClass == 4) break;
        marked.push_back({tok.text, (tok.flags & 0x80) != 0});
      }
      EXPECT_EQ(marked, c.marked) << c.term << " " << capacity << " " << describe(t);
      b->terms = nullptr;
      b->termCount = 0;
    }
  }
}

// Marking cuts tokens but never loses, doubles or moves text, and batches
// of any size deliver the same tokens.
TEST_F(TokenStreamTest, MarkingKeepsTheTextInEveryBatchSize) {
  // The first 23 characters of long_entry are its headword line with the line break, "<DS>noun: a
  // long entry" and one more. Cutting them off lets the three headword lines here stand in front
  // of the same <SY> section.
  open({"<DS>noun: big\nhouse boat\nwell-known e-mail\n" + long_entry(40).substr(23)});
  auto joined = [](const std::vector<Token>& t) {
    std::string out;
    for (const Token& tok : t) out += tok.text;
    return out;
  };
  const std::string plain = joined(tokens_of(1));
  for (uint16_t function : {uint16_t{145}, uint16_t{220}}) {
    for (const char* term : {"member1", "label3", "big house boat", "e", "ber2", "well-known", "boat well"}) {
      std::vector<Marked> first;
      // Capacity 0 has to stay first in the list: its tokens become the reference that the other
      // capacities are compared with.
      for (uint16_t capacity : {uint16_t{0}, uint16_t{3}, uint16_t{6}, uint16_t{11}}) {
        RE_token_blk* b = make_block(1, capacity);
        unsigned char text[32];
        strcpy(reinterpret_cast<char*>(text), term);
        unsigned char* terms[1] = {text};
        b->terms = terms;
        b->termCount = 1;
        b->matchFunction = function;
        int32_t answer = 0;
        auto t = all_tokens(b, 0, &answer);
        ASSERT_EQ(answer, 4) << term << " " << capacity;
        EXPECT_EQ(joined(t), plain) << function << " " << term << " " << capacity;
        std::vector<Marked> marked;
        for (const Token& tok : t) marked.push_back({tok.text, (tok.flags & 0x80) != 0});
        if (capacity == 0) first = marked;
        EXPECT_EQ(marked, first) << function << " " << term << " " << capacity;
        // Whole words: "ber2" begins none, and a text cut at its hyphens is
        // marked piece by piece.
        const std::string word = term;
        const bool none = function == 145 && (word == "boat well" || word == "ber2");
        // EXPECT_NE on two bools demands that exactly one is true: there is a hit, or none is
        // expected. Function 220 has to find every term, even "ber2" inside "member2" and "boat
        // well" across the line break.
        EXPECT_NE(std::any_of(marked.begin(), marked.end(), [](const Marked& m) { return m.hit; }), none)
            << function << " " << term;
        b->terms = nullptr;
        b->termCount = 0;
      }
    }
  }
}

TEST_F(TokenStreamTest, AMatchCutByTheEntrysEndIsNoHit) {
  open({"<DS>noun: x\n<SY>one<D1>boat</SY>\n"});
  for (uint16_t function : {uint16_t{145}, uint16_t{220}}) {
    RE_token_blk* b = make_block(1);
    // "boat race" begins to match at the entry's last word, and nothing follows to complete it.
    // The held word still has to be delivered, without the hit flag. The second term, "one", shows
    // that marking was at work in the same read.
    unsigned char race[] = "boat race", one[] = "one";
    unsigned char* terms[2] = {race, one};
    b->terms = terms;
    b->termCount = 2;
    b->matchFunction = function;
    int32_t answer = 0;
    auto t = all_tokens(b, 0, &answer);
    ASSERT_EQ(answer, 4);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().text, "boat") << describe(t);
    EXPECT_EQ(t.back().flags & 0x80, 0) << function;
    EXPECT_TRUE(hit_of(t, "one")) << function;
    b->terms = nullptr;
    b->termCount = 0;
  }
}

// Terms 1 ("alpha", partner 2) and 2 ("omega").
std::vector<Token> near_tokens(RE_token_blk* b, int16_t window, uint8_t partner) {
  // The arrays are static because the block keeps pointing at them after this function returns,
  // until TearDown ends the stream. No caller clears the terms.
  static unsigned char alpha[] = "alpha", omega[] = "omega";
  static unsigned char* terms[2] = {alpha, omega};
  b->terms = terms;
  b->termCount = 2;
  b->matchFunction = 145;
  b->nearWindow = window;
  memset(b->nearPartners, 0, sizeof b->nearPartners);
  // Partners are indexed by term number counted from 1, so this is the entry of "alpha". All
  // others are zeroed first, which leaves "omega" without a partner of its own.
  b->nearPartners[1] = partner;
  int32_t answer = 0;
  auto t = all_tokens(b, 0, &answer);
  EXPECT_EQ(answer, 4);
  return t;
}

// Answers for the first token with this exact text. A missing text fails the test by itself, so an
// EXPECT_FALSE on the result cannot pass just because the word was lost or cut differently.
bool hit_of(const std::vector<Token>& t, const std::string& text) {
  for (const Token& tok : t)
    if (tok.text == text) return (tok.flags & 0x80) != 0;
  ADD_FAILURE() << text << " not found in " << describe(t);
  return false;
}

TEST_F(TokenStreamTest, NearKeepsHitsOnlyWithinTheWindow) {
  open({"<DS>noun: x\n<SY>alpha<D1>one<D1>two<D1>omega</SY>\n"});
  // alpha, one, two, omega: the partner is three words on.
  EXPECT_TRUE(hit_of(near_tokens(make_block(1), 8, 2), "alpha"));
  EXPECT_FALSE(hit_of(near_tokens(make_block(1), 2, 2), "alpha"));
  // A partner number above the term count is no partner: nothing is dropped.
  EXPECT_TRUE(hit_of(near_tokens(make_block(1), 2, 9), "alpha"));
}

TEST_F(TokenStreamTest, NearPairSplitAcrossBatchesKeepsItsHits) {
  open({"<DS>noun: x\n<SY>a<D1>b<D1>c<D1>d<D1>alpha<D1>one<D1>omega<D1>e<D1>f<D1>g<D1>h</SY>\n"});
  auto whole = near_tokens(make_block(1), 4, 2);
  ASSERT_TRUE(hit_of(whole, "alpha"));
  ASSERT_TRUE(hit_of(whole, "omega"));
  // "omega" is two words after "alpha", inside the window of 4, but the commas are tokens too. If
  // the headword is cut at its ':', alpha is token 12 and omega token 16, so a full first batch of
  // 14 would hold only alpha. Its hit must not be dropped for want of a partner in the same batch.
  for (uint16_t capacity : {uint16_t{8}, uint16_t{10}, uint16_t{12}, uint16_t{14}}) {
    RE_token_blk* b = make_block(1, capacity);
    auto t = near_tokens(b, 4, 2);
    EXPECT_EQ(texts(t), texts(whole)) << capacity;
    EXPECT_TRUE(hit_of(t, "alpha")) << capacity << describe(t);
    EXPECT_TRUE(hit_of(t, "omega")) << capacity;
  }
}

TEST_F(TokenStreamTest, TextLongerThanTheBlocksTextAreaFailsCleanly) {
  // The headword has 45 bytes. The text area grows by 8 bytes for each token of capacity, so 4
  // tokens give too little room and 8 give enough.
  open({"<DS>noun: a headword longer than thirty-one bytes\n<SY>x</SY>\n"});
  RE_token_blk* b = make_block(1, 4);   // a text area of 32 bytes
  EXPECT_EQ(REtoken(b, 495, 470), 8);
  EXPECT_EQ(b->err->internalCode, -103);
  auto t = tokens_of(1, 8);              // 64 bytes hold it
  EXPECT_EQ(t[0].text, "noun: a headword longer than thirty-one bytes");
}

TEST_F(TokenStreamTest, DamagedTablesFailCleanly) {
  // An automaton whose start state has no default row, as a file could hold.
  auto data = lingu::test::token_thesaurus({"<DS>noun: x\n<SY>x</SY>\n"});
  struct Damage {
    const char* what;
    void (*apply)(lingu::build::ThesaurusData&);
  } cases[] = {
      {"no automaton", [](lingu::build::ThesaurusData& d) { d.automaton.clear(); }},
      {"no grammar", [](lingu::build::ThesaurusData& d) { d.grammar.clear(); }},
      {"automaton target past its rows",
       [](lingu::build::ThesaurusData& d) { d.automaton[10] = 0xFF, d.automaton[11] = 0x1F; }},
      {"grammar sequence runs into a missing state",
       [](lingu::build::ThesaurusData& d) {
         // Goes through the table in two-byte steps from offset 26 and changes the second byte of
         // each pair 01 40. The bound on i + 1 keeps the last pair inside the table.
         for (size_t i = 26; i + 1 < d.grammar.size(); i += 2)
           if (d.grammar[i] == 0x01 && d.grammar[i + 1] == 0x40) d.grammar[i + 1] = 0x7F;
       }},
  };
  for (const Damage& c : cases) {
    // Each case damages a fresh copy, so the faults do not add up. The database still opens with
    // 0; the damage may show only when tokens are read.
    auto d = data;
    c.apply(d);
    auto bytes = lingu::test::database_bytes(d);
    TempDir local;
    local.write("t.dat", std::string(bytes.begin(), bytes.end()));
    OpenDatabase o(local.path() + "/", "t.dat");
    ASSERT_EQ(o.openAnswer, 0) << c.what;
    RE_token_blk* b = nullptr;
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&b), o.db, kReTokenBlock, 470, 0), 0);
    b->entry = 1;
    b->handleId = o.db->handleId;
    int32_t answer = 0;
    all_tokens(b, 0, &answer);
    // Both 4 and 8 are accepted as an ending. A 0 is what remains when all_tokens runs out of its
    // guard with the stream still going, so this also catches tables that make it loop.
    EXPECT_NE(answer, 0) << c.what;
    // This block is not in the fixture's list, and its database closes at the end of the loop
    // body, so both steps of the clean-up are done here.
    REtoken(b, 495, 480);
    REmemory(reinterpret_cast<void**>(&b), nullptr, kReTokenBlock, 480, 0);
  }
}

// A grammar that takes the headword line only: the rest of the entry is
// reported once (-481) and the next batch finds the entry's end.
TEST_F(TokenStreamTest, GrammarFinishedBeforeTheEntryWarnsOnceAndEnds) {
  // The grammar takes DS, then one text in state head, and has no row for SY. In "<DS>cat"
  // followed by "<SY>x</SY>" it is therefore done after "cat" while input remains. A blank at the
  // start is accepted as text4, a code that no grammar row takes either.
  const std::string description =
      "code DS 0x1101\ncode SY 0x1103\n"
      "automaton\nstate start\n  \"<\" tag\n  \"\\n\" newline\n  \" \" blank\n  default text\n"
      "state text\n  \"<\\n \" accept text2\n  default text\n"
      "state blank\n  default accept text4\n"
      "state newline\n  default accept line\n"
      "state tag\n  \"D\" d\n  \"S\" s\n  default tag\n"
      "state d\n  \"S\" ds\n  default tag\nstate ds\n  \">\" ds-end\n  default tag\n"
      "state ds-end\n  default accept DS\n"
      "state s\n  \"Y\" sy\n  default tag\nstate sy\n  \">\" sy-end\n  default tag\n"
      "state sy-end\n  default accept SY\n"
      "grammar\nprogram head\n  class 0\nend\n"
      "state entry\n  on DS : DS head\nstate head entry head\n  on text : text\n";
  lingu::build::ThesaurusData data = lingu::test::token_thesaurus({"<DS>cat\n<SY>x</SY>\n", " <DS>a\n"});
  lingu::build::DisplayTables tables;
  std::string error;
  ASSERT_TRUE(lingu::build::compile_display(description, "t", &tables, error)) << error;
  // token_thesaurus has already put in the wordnet tables. They are replaced before the bytes are
  // made, which is why this test writes the database itself instead of calling open.
  data.automaton = tables.automaton;
  data.grammar = tables.grammar;
  auto bytes = lingu::test::database_bytes(data);
  dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
  db = std::make_unique<OpenDatabase>(dir.path() + "/", "t.dat");
  ASSERT_EQ(db->openAnswer, 0);
  RE_token_blk* b = make_block(1);
  EXPECT_EQ(REtoken(b, 495, 490), 4);
  EXPECT_EQ(b->err->warningCode, -481);
  ASSERT_EQ(b->delivered, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b->tokens[0].text), b->tokens[0].length), "cat");
  EXPECT_EQ(REtoken(b, 495, 490), 4);
  EXPECT_EQ(b->err->warningCode, -352);
  EXPECT_EQ(b->delivered, 0);
  // A class 4 run that begins with a blank and has no place is dropped
  // without a warning.
  RE_token_blk* c = make_block(2);
  EXPECT_EQ(REtoken(c, 495, 470), 4);
  EXPECT_EQ(c->err->warningCode, -352);
  ASSERT_EQ(c->delivered, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c->tokens[0].text), c->tokens[0].length), "a");
}

TEST(DisplayDescription, MalformedDescriptionsAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"automaton\nstate a\n  \"x\" b\n  default a\ngrammar\nstate s\n  on end :\n",
       "t:3: unknown state: b"},
      {"automaton\nstate a\n  \"x\" a\ngrammar\nstate s\n  on end :\n",
       "t:2: state a needs one default entry, as its last row"},
      {"automaton\nstate a\n  default a\ngrammar\nprogram p\n  class 4\nstate s\n  on end :\n",
       "t:5: program p without end"},
      {"automaton\nstate a\n  default a\ngrammar\nprogram p\n  class 4\n", "t:5: program p without end"},
      {"automaton\nstate a\n  default a\ngrammar\nstate s\n  on X : s\n", "t:6: unknown code: X"},
      {"automaton\nstate a\n  default a\ngrammar\nstate s entry q\n  on end :\n",
       "t:5: unknown program: q"},
      {"automaton\nstate a\n  default accept NOPE\ngrammar\nstate s\n  on end :\n",
       "t:3: unknown code: NOPE"},
      {"automaton\nstate a\n  default a\ngrammar\nprogram p\n  jump\nend\n",
       "t:6: unknown program step: jump"},
  };
  for (const Case& c : cases) {
    lingu::build::DisplayTables tables;
    std::string error;
    EXPECT_FALSE(lingu::build::compile_display(c.text, "t", &tables, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  // The descriptions that the other tests rely on must compile too.
  for (const char* name : {"wordnet", "german"}) {
    lingu::build::DisplayTables tables;
    std::string error;
    EXPECT_TRUE(lingu::build::compile_display(lingu::test::display_source(name), name, &tables, error))
        << error;
  }
}

}  // namespace
