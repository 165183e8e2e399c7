// Completing a raised rule error on hand-made tokens: the third span that
// PRmapost sets from span codes 1 and 11, and the letter conversions of the
// alternatives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/grammar/rule_engine.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "tests/engine/grammar/linked_tokens.h"

namespace lingu::test {
namespace {

// Texts and the blanks after them; a text of one mark character is a mark.
struct Sentence : LinkedTokens {
  Sentence(std::initializer_list<std::pair<const char*, const char*>> list) : LinkedTokens(list) {
    for (TokenNode& t : nodes)
      t.type = std::strchr(",.;:)", t.text[0]) != nullptr ? static_cast<int32_t>(0x80000002u) : 128;
  }
};

// The third span that one span code gives when tokens f to l are flagged.
std::pair<int, int> third_span(Sentence& s, size_t f, size_t l, uint8_t code) {
  PrDbElem db{};
  db.language = 16;
  auto* err = static_cast<_PR_ERROR*>(std::calloc(1, sizeof(_PR_ERROR)));
  err->offset = static_cast<uint16_t>(s.nodes[f].offset);
  err->length = static_cast<uint16_t>(s.nodes[l].offset + s.nodes[l].length + s.nodes[l].trailLength -
                                      s.nodes[f].offset);
  err->offset3 = err->length3 = 0xFFFF;
  const unsigned char end[2] = {0, code};
  PrSpanSlots slots{};
  PrSpanInfo info{&s.nodes[f], &s.nodes[l], &s.nodes[f], &s.nodes[l]};
  _PR_ERROR* scratch = err;
  EXPECT_EQ(PRmapost(-1, nullptr, 0, 0, &scratch, 0x10, end, 2, 1, slots, info, nullptr, &db), 1);
  const std::pair<int, int> out{err->offset3, err->length3};
  s.nodes[f].errors = nullptr;
  PRfreeErr(err);
  return out;
}

TEST(SpanCodes, OneTakesTheBlanksBeforeAWordThatAMarkFollows) {
  // "We  went, now": "went" flagged, a comma after it: the blanks before it
  // join the span.
  Sentence a{{"We", "  "}, {"went", ""}, {",", " "}, {"now", ""}};
  EXPECT_EQ(third_span(a, 1, 1, 1), (std::pair<int, int>{2, 6}));
  // A flagged mark with blanks after it: the span loses them.
  Sentence b{{"We", " "}, {"went", ""}, {",", "  "}, {"now", ""}};
  EXPECT_EQ(third_span(b, 2, 2, 1), (std::pair<int, int>{7, 1}));
  // Otherwise the first span.
  Sentence c{{"We", " "}, {"went", " "}, {"now", ""}};
  EXPECT_EQ(third_span(c, 1, 1, 1), (std::pair<int, int>{3, 5}));
  // Code 11 without the flag 0x4000 sets nothing; an unknown code neither.
  EXPECT_EQ(third_span(c, 1, 1, 11), (std::pair<int, int>{0xFFFF, 0xFFFF}));
  EXPECT_EQ(third_span(c, 1, 1, 9), (std::pair<int, int>{0xFFFF, 0xFFFF}));
}

TEST(SpanCodes, ElevenTakesTheExtraAlternative) {
  Sentence s{{"We", " "}, {"goed", " "}, {"now", ""}};
  std::string extra = "went away";
  unsigned char* alts[2] = {nullptr, reinterpret_cast<unsigned char*>(extra.data())};
  TokenNode& t = s.nodes[1];
  t.spellerFlags = 0x4000 | kTokExtraAlt;
  t.alts = alts;
  t.altCount = 1;
  EXPECT_EQ(third_span(s, 1, 1, 11), (std::pair<int, int>{3, 9}));
  t.alts = nullptr;
}

// The first alternative after PRmapost in an engine language with options.
std::string converted(uint8_t language, uint16_t options, uint16_t dialects, const char* alternative) {
  Sentence s{{"x", ""}};
  PrDbElem db{};
  db.language = language;
  db.options = options;
  db.dialects = dialects;
  auto* err = static_cast<_PR_ERROR*>(std::calloc(1, sizeof(_PR_ERROR)));
  EXPECT_EQ(PRaddAlts(nullptr, err, reinterpret_cast<const unsigned char*>(alternative), nullptr, 1, 0), 0);
  const unsigned char end[1] = {0};
  PrSpanInfo info{&s.nodes[0], &s.nodes[0], &s.nodes[0], &s.nodes[0]};
  _PR_ERROR* scratch = err;
  EXPECT_EQ(PRmapost(-1, nullptr, 0, 0, &scratch, 0, end, 1, 1, PrSpanSlots{}, info, nullptr, &db), 1);
  const unsigned char* a = instance_proof::string_list_text(err->alternatives, 0);
  const std::string out = a != nullptr ? reinterpret_cast<const char*>(a) : "";
  s.nodes[0].errors = nullptr;
  PRfreeErr(err);
  return out;
}

TEST(SuggestionConversions, PerLanguageAndOptions) {
  struct Case {
    uint8_t language;
    uint16_t options, dialects;
    const char* alternative;
    const char* expected;
  };
  const Case cases[] = {
      {6, 64, 0, "Stra\xDF" "e", "Strasse"},      // Swiss German: no sharp s
      {6, 128, 0, "Stra\xDF" "e", "Stra\xDF" "e"},
      {5, 0, 16, "c\xF7" "ur \xE6", "coeur ae"},   // French ligatures written out
      {5, 0, 64, "\xC9t\xE9", "Et\xE9"},          // accented capitals lose the accent
      {5, 0, 0, "\xC9t\xE9", "\xC9t\xE9"},
      {8, 0, 64, "\xC1rbol", "Arbol"},
      {16, 0, 64, "\xC9t\xE9", "\xC9t\xE9"},     // English has none
  };
  for (const Case& c : cases)
    EXPECT_EQ(converted(c.language, c.options, c.dialects, c.alternative), c.expected) << c.alternative;
}

// The context text around a built alternative: the alternative of the word
// next to the span that matched through its alternatives.
TEST(TemplateAlternatives, TakeTheContextTextOfTheSpansNeighbour) {
  Sentence s{{"We", " "}, {"goed", " "}, {"home", ""}};
  TokenNode& we = s.nodes[0];
  TokenNode& goed = s.nodes[1];
  TokenNode& home = s.nodes[2];
  we.wordNext = &goed;
  goed.wordNext = &home;
  std::string a = "went", b = "house", extra = "l'";
  unsigned char* goedAlts[1] = {reinterpret_cast<unsigned char*>(a.data())};
  unsigned char* homeAlts[2] = {reinterpret_cast<unsigned char*>(a.data()),
                                reinterpret_cast<unsigned char*>(b.data())};
  unsigned char* weAlts[2] = {reinterpret_cast<unsigned char*>(a.data()),
                              reinterpret_cast<unsigned char*>(extra.data())};
  home.alts = homeAlts;
  home.altCount = 2;
  PrDbElem db{};
  db.language = 16;
  auto* err = static_cast<_PR_ERROR*>(std::calloc(1, sizeof(_PR_ERROR)));
  ASSERT_EQ(PRaddRefs(nullptr, err, reinterpret_cast<const unsigned char*>("We"), 1, 1), 0);
  auto text = [&](const char* piece, TokenNode* first, TokenNode* last) {
    return instance_proof::template_alternative(piece, PrSpanInfo{first, last, &goed, &goed}, err, &db);
  };
  // No span: the piece as it is, with STEM filled in (the flagged node's next
  // token's text).
  EXPECT_EQ(text("go", nullptr, nullptr), "go");
  EXPECT_EQ(text("STEM!", nullptr, nullptr), "home!");
  // A last span token alone: the next word's last alternative after it; a
  // neighbour without alternatives leaves a plain piece alone.
  EXPECT_EQ(text("go", nullptr, &goed), "go house");
  EXPECT_EQ(text("go", nullptr, &home), "go");
  // A first span token without alternatives gives nothing.
  EXPECT_EQ(text("go", &goed, &goed), "go");
  // With alternatives and its own text: after, from the next word.
  goed.alts = goedAlts;
  goed.altCount = 1;
  EXPECT_EQ(text("go", &goed, &goed), "go house");
  // A part without its own text: before, from the word it was split from.
  TokenNode part{};
  part.base = &home;
  part.alts = goedAlts;
  part.altCount = 1;
  EXPECT_EQ(text("go", &part, nullptr), "house go");
  // A word whose base marks an elision: its extra alternative, joined
  // without a blank, unless the reference named first is that word.
  we.spellerFlags = 0x4000 | kTokExtraAlt;
  we.alts = weAlts;
  we.altCount = 1;
  part.base = &we;
  EXPECT_EQ(text("go", &part, nullptr), "l'go");
  EXPECT_EQ(text("REF1 go", &part, nullptr), "REF1 go");
  EXPECT_EQ(text("REF2 go", &part, nullptr), "l'REF2 go");
  we.alts = goed.alts = home.alts = nullptr;
  PRfreeErr(err);
}

}  // namespace
}  // namespace lingu::test
