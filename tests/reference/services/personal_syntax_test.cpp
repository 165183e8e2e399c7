// The command language: scanner, field tags and the walker's checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/services/personal_syntax.h"

namespace {

using namespace lingu::reference;

// Steps through the text piece by piece: `start` is relative to the position passed in, so the
// next call begins `start + length` further on. The loop gives up after 101 pieces, in case pieces
// of no length keep the position from moving.
std::vector<std::pair<uint16_t, std::string>> scan(const std::string& text) {
  std::vector<std::pair<uint16_t, std::string>> out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t at = 0, start = 0;
  uint16_t length = 0, code = 0;
  while (at < text.size() && PDMgetCmdBuff(bytes + at, text.size() - at, &start, &length, &code)) {
    out.emplace_back(code, text.substr(at + start, length));
    at += start + length;
    if (out.size() > 100) break;
  }
  return out;
}

// The tags that open a headword or label yield no piece; their text does, and then the closing tag
// as a piece of its own with code 1113. `<H/AS>` shows only as the code 1120 of the fields behind
// it.
TEST(CommandScanner, PersonalEntryTextScansInOrder) {
  auto commands = scan("<HWD>w<HWD><HPOS>3<HPOS><H/AS> <grp>g<syn>s");
  std::vector<std::pair<uint16_t, std::string>> want = {
      {1111, "w"}, {1113, "<HWD>"}, {1112, "3"}, {1113, "<HPOS>"}, {1120, "<grp>g<syn>s"}};
  EXPECT_EQ(commands, want);
}

// `<H/XX>` is no known command: it ends the `<H/DS>` text, but its own fields yield no piece, so
// three tags give two pieces.
TEST(CommandScanner, CommandsEndAtTheNextCommand) {
  auto commands = scan("<H/AG> <grp>a<H/DS> <grp>a<syn>b<H/XX> <grp>c");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], (std::pair<uint16_t, std::string>{1100, "<grp>a"}));
  EXPECT_EQ(commands[1].first, 1130);
  EXPECT_TRUE(scan("<H/AS>").empty());  // shorter than seven characters
  EXPECT_TRUE(scan("no tags at all").empty());
  EXPECT_TRUE(scan("").empty());
}

int16_t walk(const std::string& fields, uint16_t command, bool ring = false) {
  // Starts zeroed, so that a refusal which sets no code can be told apart and reported as 1.
  RE_err_rec err{};
  WalkTarget target;
  int32_t answer = REPDWalkSyntax(target, fields, 3, ring, command, &err);
  if (answer == 0) return 0;
  return err.callCode != 0 ? err.callCode : 1;  // 1: refused without a code
}

TEST(CommandWalker, ChecksFieldsAndTheirOrder) {
  struct Case {
    const char* fields;
    uint16_t command;
    int16_t code;
  } cases[] = {
      {"<grp>Colours<syn>red<s2>dated<syn>crimson", 1120, 0},
      {"<grp>Colours<s2>dated<syn>red<syn>crimson", 1120, -2105},
      {"<grp>X<gi>note<g2>text", 1100, -2104},
      {"<grp>X<g2>text<gi>note<syn>a<s2>l<stn>2<cr>7<syn>b", 1100, 0},
      {"<grp>X<syn>y", 1110, 1},
      {"<grp>X", 1110, 0},
      {"< SYN >y", 1120, -2100},
      {"<grp>X< SYN >y", 1120, 0},
      {"<grp>Old<rep>New", 1140, 0},
      {"<grp>Old<gi>n<g2>t", 1140, -2104},
      {"<grp>Old<rep>New", 1120, -2106},
      {"<grp>A<syn>b<grp>C", 1130, -2104},
      {"<grp>A<gi>b", 1130, -2106},
      {"", 1120, -2102},
      {"<grp>", 1120, -2103},
      {"<grp>A<syn>", 1120, -2103},
      {"<grp>A<syn", 1120, -2107},
      {"<group>A", 1120, -2108},
      {"grp>A", 1120, -2108},
      {"<xyz>A", 1120, -2109},
      {"<grp>A", 1150, -464},
      {"<gt>rel", 1140, 0},
      {"<grp>A", 1140, -2101},
  };
  for (const Case& c : cases) {
    // The table has no ring column: the rows that need a ring are picked out by their text, so
    // another such row has to be named here too.
    bool ring = std::string(c.fields) == "<gt>rel" || (c.command == 1140 && std::string(c.fields) == "<grp>A");
    EXPECT_EQ(walk(c.fields, c.command, ring), c.code) << c.fields << " " << c.command;
  }
}

// Long fields and long runs of blanks are accepted. The last text fails for want of a closing `>`,
// with the same -2107 as the short `<syn` above.
TEST(CommandWalker, LongFieldsAndTexts) {
  std::string synonym(2047, 'a');
  EXPECT_EQ(walk("<grp>A<syn>" + synonym, 1120), 0);
  EXPECT_EQ(walk("<grp>A<syn>" + std::string(5000, 'b'), 1120), 0);
  EXPECT_EQ(walk(std::string(3000, ' ') + "<grp>A", 1120), 0);
  EXPECT_EQ(walk("<" + std::string(3000, 'x'), 1120), -2107);
}

// Only trailing blanks and tabs go, the leading blank stays; 21 digits give 0 rather than a
// wrapped number.
TEST(CommandHelpers, StripWhiteAndNumbers) {
  std::string text = " a b \t ";
  PDMStripWhite(&text);
  EXPECT_EQ(text, " a b");
  EXPECT_EQ(Cfatoi("42"), 42);
  EXPECT_EQ(Cfatoi(std::string(21, '1').c_str()), 0);
  EXPECT_EQ(Cfatol("123456"), 123456);
}

}  // namespace
