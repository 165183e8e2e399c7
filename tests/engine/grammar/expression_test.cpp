// The expression automata: positions and automata on hand-made tokens, the
// substitution and the byte builder, and expression sections that the builder
// compiles from small sources, read back through a database open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/grammar/expressions.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "engine/support/byte_order.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tests/engine/grammar/linked_tokens.h"
#include "tools/lingu-build/expression_rules.h"
#include "tools/lingu-build/file_digest.h"
#include "tools/lingu-build/regex_automaton.h"

namespace lingu::test {
namespace {

using Bytes = std::vector<unsigned char>;

// Tokens with texts and trailing blanks, linked and numbered.
struct Tokens : LinkedTokens {
  using LinkedTokens::LinkedTokens;
  // Starts on the first character in part 1, past the boundary in front of the text. The offset is
  // 0 for whichever token is chosen, so offsets count from the starting point and not from the
  // start of the sentence.
  TLPOS start(size_t k) {
    TokenNode* t = &nodes[k];
    return TLPOS{t, 0, 0, 1, 0, t->text[0]};
  }
};

// A body with the classes and one automaton compiled from a pattern.
struct Automaton {
  // Laid out as 16 zero bytes, then 32 bytes for each class, then the automaton record at `at`.
  // The classes must keep their order, since the record can refer to them only by what the
  // compiler gave out.
  Bytes body;
  uint32_t at = 0;
  explicit Automaton(const std::string& pattern) {
    build::ClassTable classes;
    Bytes record;
    std::string error;
    EXPECT_TRUE(build::compile_regex(pattern, &classes, &record, &error)) << error;
    body.assign(16, 0);
    for (const auto& set : classes.classes) {
      // Taken before the resize, so k is where this class's 256-bit map begins. Character c sets
      // bit c % 8 of byte c / 8: 'a' is 97 and sets bit 1 of byte 12.
      const size_t k = body.size();
      body.resize(k + 32, 0);
      for (int c = 0; c < 256; ++c)
        if (set.test(c)) body[k + c / 8] |= static_cast<unsigned char>(1u << (c % 8));
    }
    at = static_cast<uint32_t>(body.size());
    body.insert(body.end(), record.begin(), record.end());
  }
  // The characters matched from the position, or -1.
  int match(TLPOS p) const {
    // The position comes in by value, so the caller's copy doesn't move. After a match p rests on
    // the last position taken, not behind it, so a real character there adds one. For "ab" on
    // "abc" p ends on 'b' at offset 1, giving 1 - 0 + 1 = 2. For "abc>" it ends on the boundary at
    // offset 3, whose ch is 0, giving 3. With nothing consumed the result is 0.
    const int16_t from = p.offset;
    if (PRdoFsa(PrExprBody{body.data(), static_cast<uint32_t>(body.size())}, at, &p) != 0) return -1;
    return p.offset - from + (p.consumed && p.ch != 0 ? 1 : 0);
  }
};

TEST(ExpressionPositions, StepThroughTextsTrailsAndBoundaries) {
  Tokens t{{"ab", " "}, {"c", ""}};
  TLPOS p = t.start(0);
  std::vector<std::tuple<int, int, int, char>> walk;  // token, part, offset, ch
  // Eight steps cover the walk from the first character to the end position. The last NEXT_TLPOS
  // is made from the end position itself, and the comparison below still has to rank the result
  // after the last token.
  for (int k = 0; k < 8; ++k) {
    walk.emplace_back(p.token != nullptr ? p.token->number : -1, p.part, p.offset, static_cast<char>(p.ch));
    NEXT_TLPOS(&p);
  }
  // Only characters and blanks move the offset. Boundaries have ch 0 and share the offset of what
  // follows: the end of "ab" and the blank after it are both at 2.
  const std::vector<std::tuple<int, int, int, char>> want = {
      {0, 1, 0, 'a'}, {0, 1, 1, 'b'}, {0, 2, 2, 0}, {0, 3, 2, ' '},
      {1, 0, 3, 0},   {1, 1, 3, 'c'}, {1, 2, 4, 0}, {-1, 4, 4, 0},
  };
  EXPECT_EQ(walk, want);
  TLPOS a = t.start(0), b = t.start(1), end = p;
  // Both positions have offset 0, since start() sets it so, which means the order has to come from
  // the tokens. The end position has no token and still ranks after b.
  EXPECT_EQ(CMP_TLPOS(&a, &b), -1);
  EXPECT_EQ(CMP_TLPOS(&b, &a), 1);
  EXPECT_EQ(CMP_TLPOS(&end, &b), 1);
  EXPECT_EQ(CMP_TLPOS(&a, &a), 0);
}

TEST(ExpressionAutomata, LongestMatchAcrossBoundaries) {
  Tokens t{{"abc", " "}, {"de", ""}};
  struct Case {
    const char* pattern;
    size_t token;
    int expected;
  };
  // The expected number counts characters and blanks, while boundaries add nothing: "abc> +<de>"
  // takes 3 letters, 1 blank and 2 letters, which makes 6. ".+" from "de" stops at 2. The value -1
  // means no match, as opposed to 0 for a match of the empty text.
  const Case cases[] = {
      {"a|ab|abc", 0, 3},  // the longest accept wins
      {"ab", 0, 2},
      {"abc>", 0, 3},
      {"abc> +<de>", 0, 6},
      {"abc<de", 0, -1},   // the boundary after the text must be spelt out
      {"x*", 0, 0},        // an accepting start matches the empty text
      {"[a-c]+>", 0, 3},
      {"[^a]", 0, -1},
      {".+", 1, 2},
      {"d(e|f)>", 1, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Automaton(c.pattern).match(t.start(c.token)), c.expected) << c.pattern;
  // Nothing matches past the last token, not even the empty text.
  TLPOS past{nullptr, 0, 5, 4, 0, 0};
  EXPECT_EQ(Automaton("x*").match(past), -1);
}

TEST(ExpressionAutomata, AClassEntryComesBeforeACharacterEntry) {
  // State 0 (flag at byte 2): one class entry and one character entry for
  // 'a'; the class leads to an accepting state, the character to a dead one.
  Bytes body(16, 0);
  body.resize(48, 0);
  // Puts 'a' into the class whose map begins at byte 16: 97 / 8 is 12 and 97 % 8 is 1, so byte 28
  // gets the value 2.
  body[16 + 'a' / 8] |= static_cast<unsigned char>(1u << ('a' % 8));
  const uint32_t at = static_cast<uint32_t>(body.size());
  const Bytes record = {0x00, 0x01, 0x30, 1, 1, 0, 7, 'a', 8, 0x80, 0x00};
  body.insert(body.end(), record.begin(), record.end());
  Tokens t{{"a", ""}};
  TLPOS p = t.start(0);
  EXPECT_EQ(PRdoFsa(PrExprBody{body.data(), static_cast<uint32_t>(body.size())}, at, &p), 0);
  // A consumed character shows that the accepting state was reached through the class entry; the
  // dead state of the character entry could not have given a match.
  EXPECT_EQ(p.consumed, 1);
  // References outside the body are no transition.
  body[at + 6] = 0xF0;
  // The first run moved p, so it has to go back to the start before the second.
  p = t.start(0);
  // The body is 16 + 32 + 11 = 59 bytes long, so a reference of 0xF0, or 240, falls outside it.
  // The answer is 4, the plain no-match answer.
  EXPECT_EQ(PRdoFsa(PrExprBody{body.data(), static_cast<uint32_t>(body.size())}, at, &p), 4);
}

TEST(ExpressionStrings, SubstitutionsAndGrowth) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    int answer;
    const char* expected;
  };
  // An empty pattern, or one longer than the text, answers 4 and leaves the text alone, while a
  // pattern that simply doesn't occur answers 0. Matches are taken from the left without overlap,
  // so "aaa" gives "ba". Replaced text is not searched again, or "-" to "--" would never end.
  const Case cases[] = {
      {"aaa", "aa", "b", 0, "ba"},        {"a-b-c", "-", " ", 0, "a b c"},
      {"abc", "", "x", 4, "abc"},         {"ab", "abc", "x", 4, "ab"},
      {"a-b", "-", "--", 0, "a--b"},      {"xyz", "q", "r", 0, "xyz"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    uint16_t length = static_cast<uint16_t>(text.size());
    unsigned char* fresh = nullptr;
    uint16_t size = 0, newLength = 0;
    const int32_t rc = PRdoSub(reinterpret_cast<unsigned char*>(text.data()), &length,
                               reinterpret_cast<const unsigned char*>(c.pattern),
                               static_cast<uint16_t>(std::strlen(c.pattern)),
                               reinterpret_cast<const unsigned char*>(c.replacement),
                               static_cast<uint16_t>(std::strlen(c.replacement)), &fresh, &size,
                               &newLength);
    EXPECT_EQ(rc, c.answer) << c.text;
    // The result is in one of two places: in a new buffer with newLength when PRdoSub made one,
    // otherwise in the original text with the updated length. Reading just one of them would miss
    // some cases.
    const std::string got = fresh != nullptr ? std::string(reinterpret_cast<char*>(fresh), newLength)
                                             : text.substr(0, length);
    EXPECT_EQ(got, c.expected) << c.text;
    // The new buffer belongs to the caller. When the work was done in place, fresh is null and
    // free does nothing.
    std::free(fresh);
  }
  using instance_proof::PrBuilder;
  PrBuilder b{nullptr, 0, 0};
  const unsigned char byte = 'x';
  ASSERT_EQ(instance_proof::PRcatBytes(&b, &byte, 1), 0);
  EXPECT_EQ(b.capacity, 64);
  // Fills the builder to exactly 64 bytes without growing it; it is the 65th byte that doubles the
  // capacity to 128.
  for (int k = 1; k < 64; ++k) ASSERT_EQ(instance_proof::PRcatBytes(&b, &byte, 1), 0);
  EXPECT_EQ(b.capacity, 64);
  ASSERT_EQ(instance_proof::PRcatBytes(&b, &byte, 1), 0);
  EXPECT_EQ(b.capacity, 128);
  std::free(b.bytes);
  PrBuilder c{nullptr, 0, 0};
  const std::string block(64, 'y');
  // The same 64 bytes added in one call to an empty builder take a capacity of 128, although they
  // fitted into 64 when added one at a time. Capacity thus depends on how the bytes arrive as well
  // as on how many there are.
  ASSERT_EQ(instance_proof::PRcatBytes(&c, reinterpret_cast<const unsigned char*>(block.data()), 64), 0);
  EXPECT_EQ(c.capacity, 128);
  std::free(c.bytes);
}

TEST(ExpressionSource, RefusesWhatTheSectionCannotHold) {
  const char* bad[] = {
      "tokens a",                                  // before any expression
      "expression 160.3\n  flag $1",               // no tokens
      "expression 160.3\n  tokens a",              // no flag
      "expression 160.3\n  tokens a\n  flag $2",   // a span past the tokens
      "expression 160.3\n  tokens a\n  flag $1\n  alt \"x",
      "expression 160.3\n  tokens a\n  flag $1\n  alt sub \"\" \"x\" $1",
      "expression 160.3\n  tokens a\n  flag $1\n  alt nothing",
      "expression 160.3\n  tokens a\n  flag $1\n  unless a",
  };
  for (const char* text : bad) {
    build::ExpressionSource s;
    std::string error;
    EXPECT_FALSE(build::parse_expression_source(text, &s, &error)) << text;
  }
  build::ExpressionSource s;
  std::string error;
  // The unclosed bracket gets through parsing, because token patterns are compiled only when the
  // section is built. That is why this error comes as an exception from the builder and not as a
  // false answer from the parser.
  ASSERT_TRUE(build::parse_expression_source("expression 160.3\n  tokens a(b\n  flag $1", &s, &error));
  EXPECT_THROW(build::build_expression_section(s), std::runtime_error);
}

// A data file whose expression section comes from `source`.
class BuiltExpressions : public GrammarEnglish {
 protected:
  // Writes a copy of the English data file with the new section appended and opens the database on
  // that copy. The shipped file is only read.
  void build(const std::string& source) {
    std::ifstream in(std::string(LINGU_TEST_DATA) + "/01-spell.dat", std::ios::binary);
    if (!in) GTEST_SKIP() << "no data";
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    build::ExpressionSource s;
    std::string error;
    ASSERT_TRUE(build::parse_expression_source(source, &s, &error)) << error;
    // The old digest comes off before the section is appended, and a new one goes on last, so that
    // it is made over the file with the new section in it.
    build::drop_digest(file);
    build::append_expression_section(file, build::build_expression_section(s));
    build::append_digest(file);
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("lingu-expressions-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before open() reads the file.
    std::ofstream(dir_ / "01-spell.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    open(nullptr, 30, dir_.string());
  }
  void TearDown() override {
    // The fixture's own teardown goes first, so the files are deleted only after it has run. If
    // build() stopped early, dir_ is empty and there is nothing to remove.
    GrammarEnglish::TearDown();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // The findings of classes 100 and 160, with their second alternative and
  // first reference joined to the first alternative by '|'.
  std::vector<Finding> check(const std::string& text) {
    set_text(text, kPrBufEndIsSentence);
    EXPECT_EQ(PRbuf(&io_, 14, 0), 0) << io_.status.errorNumber;
    std::vector<Finding> out;
    for (const _PR_ERROR* e = io_.errors; e != nullptr; e = e->next) {
      if (e->ruleClass != 100 && e->ruleClass != 160) continue;
      Finding f{e->ruleClass, e->ruleSubtype, e->offset, e->length, ""};
      // Reads up to three alternatives and puts '|' in front of each but the first. The first
      // reference follows after '#', so "now#At this point in time" is one alternative with one
      // reference.
      for (uint16_t k = 0; k < 3 && e->alternatives != nullptr; ++k)
        if (const unsigned char* a = instance_proof::string_list_text(e->alternatives, k))
          f.alternative += (k != 0 ? "|" : "") + std::string(reinterpret_cast<const char*>(a));
      if (e->texts != nullptr && e->texts->references != nullptr)
        if (const unsigned char* r = instance_proof::string_list_text(e->texts->references, 0))
          f.alternative += "#" + std::string(reinterpret_cast<const char*>(r));
      out.push_back(f);
    }
    // Several rules can fire in one sentence, so the findings are put in order of offset, then
    // subtype. The expected lists must follow this order.
    std::sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
      return a.offset != b.offset ? a.offset < b.offset : a.subtype < b.subtype;
    });
    return out;
  }
  std::filesystem::path dir_;
};

TEST_F(BuiltExpressions, RulesMatchRaiseAndResume) {
  build(
      "expression 160.3\n  tokens [Aa]t this point in time\n  flag $1..$5\n  alt \"now\"\n"
      "  ref $1..$5\n"
      // Shares its first two items with the rule above; both can fire.
      "expression 160.4\n  tokens [Aa]t this\n  flag $2\n  alt $2 \"!\"\n"
      "expression 160.5\n  tokens [Tt]o loose\n  unless /[Tt]o> +<loose> +<the>/\n  flag $1..$2\n"
      "  alt sub \"oo\" \"o\" $1..$2\n"
      // A jump over any one token, and a span over the jumped token.
      "expression 100.4\n  tokens very * unique\n  flag $2\n  span3 $1..$3\n  alt $3\n"
      "expression 100.5\n  tokens alright\n  flag $1\n  mark $1 0x1000000\n");
  struct Case {
    const char* text;
    std::vector<Finding> expected;
  };
  // Spans are in characters of the text: "At this point in time" is 21 long and starts at 0, and
  // "this" starts at 3. In the fourth case the `unless` pattern sees "the" after "loose" and holds
  // rule 160/5 back. For 100/4 the flagged length takes in the blank after the jumped token, so
  // "much " counts 5.
  const Case cases[] = {
      {"At this point in time we go.",
       {{160, 3, 0, 21, "now#At this point in time"}, {160, 4, 3, 4, "this!"}}},
      {"We go at this moment.", {{160, 4, 9, 4, "this!"}}},
      {"We want to loose weight.", {{160, 5, 8, 8, "to lose"}}},
      {"We want to loose the dogs.", {}},
      {"It is very, unique.", {{100, 4, 10, 2, "unique"}}},
      {"It is very much unique.", {{100, 4, 11, 5, "unique"}}},
      {"It is alright.", {{100, 5, 6, 7, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text), c.expected) << c.text;
  // Runs the text again because io_ keeps only the last call's findings, and the table ended on
  // another sentence. The third span runs from "very" at 6 to the end of "unique": 4 + 1 + 4 + 1 +
  // 6 = 16.
  check("It is very much unique.");
  ASSERT_NE(io_.errors, nullptr);
  EXPECT_EQ(io_.errors->offset3, 6);
  EXPECT_EQ(io_.errors->length3, 16);
  check("It is alright.");
  // "alright" is the third token, and the rule's `mark` item sets this bit on the token itself,
  // apart from the finding it raises.
  EXPECT_NE(element_->sentence->first->next->next->spellerFlags & 0x1000000u, 0u);
}

// The variants of a built section: {options, rule count} in file order.
std::vector<std::pair<uint16_t, uint16_t>> variants_of(const Bytes& section) {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  // Each variant is a 2-byte options value, a 4-byte body length and the body, both numbers
  // big-endian. The rule count lies at bytes 10 and 11 of the body, so a body shorter than 12
  // bytes is reported as 0xFFFF instead of being read past its end.
  for (size_t at = 0; at + 6 <= section.size();) {
    const uint32_t length = read_be32(section.data() + at + 2);
    const unsigned char* body = section.data() + at + 6;
    out.emplace_back(read_be16(section.data() + at), length >= 12 ? read_be16(body + 10) : 0xFFFF);
    // The length is widened before the addition, so that a large value can't wrap round in 32 bits
    // where size_t is wider.
    at += 6 + size_t{length};
  }
  return out;
}

TEST(ExpressionSource, EachNamedVariantGetsItsRulesAndTheGeneralOnes) {
  struct Case {
    const char* source;
    std::vector<std::pair<uint16_t, uint16_t>> variants;
  };
  const std::string general = "expression 160.3\n  tokens a\n  flag $1\n";
  const Case cases[] = {
      {"", {{0, 1}}},
      {"expression 160.4\n  variant british\n  tokens b\n  flag $1\n", {{64, 2}, {0, 1}}},
      // Named in any order, twice, under both names: main variants first.
      {"expression 160.4\n  variant second us main\n  tokens b\n  flag $1\n"
       "expression 160.5\n  variant fourth\n  tokens c\n  flag $1\n",
       {{128, 2}, {64, 2}, {16, 2}, {0, 1}}},
  };
  for (const Case& c : cases) {
    // The general rule goes in front of every case, so a named variant counts it plus its own
    // rules, and the variant with options 0 holds it alone. In the last case rule 160/4 is named
    // three times, yet no count goes above 2.
    build::ExpressionSource s;
    std::string error;
    ASSERT_TRUE(build::parse_expression_source(general + c.source, &s, &error)) << error;
    EXPECT_EQ(variants_of(build::build_expression_section(s)), c.variants) << c.source;
  }
  build::ExpressionSource s;
  std::string error;
  // A name the parser doesn't know and a `variant` line without a name are both refused.
  EXPECT_FALSE(build::parse_expression_source(general + "  variant canadian\n", &s, &error));
  EXPECT_FALSE(build::parse_expression_source(general + "  variant\n", &s, &error));
}

TEST_F(BuiltExpressions, TheDatabaseMatchesTheVariantOfItsOptions) {
  build(
      "expression 160.3\n  tokens whilst\n  flag $1\n  alt \"while\"\n  variant us\n"
      "expression 160.4\n  variant british\n  tokens gotten\n  flag $1\n  alt \"got\"\n"
      "expression 160.5\n  tokens amidst\n  flag $1\n  alt \"amid\"\n");
  const std::string text = "So whilst it has gotten amidst us.";
  const Finding us{160, 3, 3, 6, "while"}, british{160, 4, 17, 6, "got"}, both{160, 5, 24, 6, "amid"};
  // Nothing has asked for other options since build() opened the database, and the us rule fires
  // along with the general one.
  EXPECT_EQ(check(text), (std::vector<Finding>{us, both}));
  // New options reload the section with that variant's rules.
  const struct {
    int16_t options;
    std::vector<Finding> expected;
  } cases[] = {{64, {british, both}}, {128, {us, both}}, {64, {british, both}}};
  // Going to 64, then 128, then 64 again shows that each reload replaces the rules of the one
  // before. Rules left over would give three findings.
  for (const auto& c : cases) {
    db_.optionsAsked = c.options;
    ASSERT_EQ(PRdb(&db_, 4, 128), 0) << db_.status.errorNumber;
    EXPECT_EQ(check(text), c.expected) << c.options;
  }
}

TEST_F(BuiltExpressions, OptionsWithoutAVariantOfTheirOwnTakeTheGeneralOne) {
  build(
      "expression 160.4\n  variant british\n  tokens gotten\n  flag $1\n  alt \"got\"\n"
      "expression 160.5\n  tokens amidst\n  flag $1\n  alt \"amid\"\n");
  const std::string text = "It has gotten amidst us.";
  // The section holds variants for 64 and 0 only. The options set by open() match neither a us
  // variant nor the british one, so just the general rule fires and "gotten" passes.
  EXPECT_EQ(check(text), (std::vector<Finding>{{160, 5, 14, 6, "amid"}}));
  db_.optionsAsked = 64;
  ASSERT_EQ(PRdb(&db_, 4, 128), 0) << db_.status.errorNumber;
  EXPECT_EQ(check(text), (std::vector<Finding>{{160, 4, 7, 6, "got"}, {160, 5, 14, 6, "amid"}}));
}

TEST_F(BuiltExpressions, ASwitchedOffRuleStillCountsAndDamageFails) {
  build("expression 160.3\n  tokens a b\n  flag $1..$2\n  alt \"x\"\n");
  // ("b." at the end would be one token, an abbreviation.)
  EXPECT_EQ(check("So a b a b now."), (std::vector<Finding>{{160, 3, 3, 3, "x"}, {160, 3, 7, 3, "x"}}));
  // At the grammar level the style rule may not fire: nothing is raised.
  set_text("So a b a b now.", kPrBufEndIsSentence);
  // Function 13 runs the same sentence that gave two findings through check(), which uses 14.
  EXPECT_EQ(PRbuf(&io_, 13, 0), 0);
  EXPECT_TRUE(findings().empty() || findings()[0].ruleClass != 160);
  // A malformed action element fails the call.
  PrExpressions* x = dbElement_->expressions;
  ASSERT_NE(x, nullptr);
  // Bytes 8 and 9 of the body hold the offset of the actions, high byte first. The assertion after
  // it keeps the write below inside the body.
  const uint32_t actions = static_cast<uint32_t>(x->body[8] << 8 | x->body[9]);
  ASSERT_LT(actions + 1, x->bodySize);
  const unsigned char saved = x->body[actions + 1];
  x->body[actions + 1] = 41;
  set_text("So a b now.", kPrBufEndIsSentence);
  EXPECT_EQ(PRbuf(&io_, 14, 0), 220);
  EXPECT_EQ(io_.status.errorNumber, 150);
  EXPECT_EQ(io_.status.functionId, 260);
  // The byte has to be put back first, because check() expects PRbuf to answer 0 and the damaged
  // action would make it answer 220.
  x->body[actions + 1] = saved;
  // A root list outside the body matches nothing.
  x->body[4] = 0xFF;
  // Unlike the damaged action, a bad root list is no error: the call still answers 0, with no
  // findings. The byte is not restored, so a check added after this line would run without any
  // expression rules.
  EXPECT_EQ(check("So a b now."), std::vector<Finding>{});
}

}  // namespace
}  // namespace lingu::test
