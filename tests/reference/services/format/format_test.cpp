// REformat's HTML and RTF pages over databases whose display description
// makes every token class, table tag, special character and group reachable
// from the entry text: a tag <Cn> sets class n for the text after it, <Sn>
// is special character n, <G> begins a group, <N> a hidden group number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/token_stream.h"
#include "reference/services/format/format.h"
#include "tests/reference/core/fixture.h"
#include "tests/reference/core/token_fixture.h"
#include "tools/lingu-build/thesaurus_display.h"

namespace {

using namespace lingu::reference;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;

// The description: one automaton state per prefix of a tag name.
std::string test_description() {
  // The tag map drives everything generated here: codes, scanner states, and grammar states. A
  // name added to it needs an entry program chosen further down, or its state gets none, as the S
  // tags do.
  std::map<std::string, std::string> tags;   // name -> code name
  for (int c = 0; c <= 43; ++c) tags["C" + std::to_string(c)] = "C" + std::to_string(c);
  for (int s : {61, 230, 38}) tags["S" + std::to_string(s)] = "S" + std::to_string(s);
  tags["G"] = "G";
  tags["N"] = "N";
  tags["R"] = "R";
  std::string d;
  // The map's sorted order decides these codes, so C0 gets 0x1200, C1 gets 0x1201 and C10, which
  // sorts before C2, gets 0x1202. An S tag takes 0x1D00 plus its number instead: S61 is 0x1D3D.
  int code = 0x1200;
  for (const auto& [name, codeName] : tags) {
    if (codeName[0] == 'S') {
      d += "code " + codeName + " " + std::to_string(0x1D00 + std::stoi(codeName.substr(1))) + "\n";
    } else {
      d += "code " + codeName + " " + std::to_string(code++) + "\n";
    }
  }
  // Text runs up to the next '<' or newline. After '<' the scanner enters t-, the trie state of
  // the empty prefix.
  d += "automaton\nstate start\n  \"<\" t-\n  \"\\n\" newline\n  default text\n";
  d += "state text\n  \"<\\n\" accept text2\n  default text\nstate newline\n  default accept line\n";
  // A '<' that begins no known tag ends up in unknown, which runs to '>' or a newline and is
  // accepted as text. That is how "<x>" in an entry reaches the formatter as literal characters
  // for the escaping tests.
  d += "state unknown\n  \">\" unknown-end\n  \"\\n\" accept text2\n  default unknown\n";
  d += "state unknown-end\n  default accept text2\n";
  // Trie states t-PREFIX.
  std::map<std::string, std::map<char, std::string>> next;
  // C10 adds 'C' under "", '1' under "C" and '0' under "C1". C1 is a tag and a prefix at once, so
  // its state needs digit transitions as well as the closing '>'.
  for (const auto& [name, codeName] : tags)
    for (size_t k = 0; k < name.size(); ++k) next[name.substr(0, k)][name[k]] = name.substr(0, k + 1);
  std::map<std::string, bool> isTag;
  for (const auto& [name, codeName] : tags) isTag[name] = true;
  std::vector<std::string> prefixes;
  for (const auto& [p, m] : next) prefixes.push_back(p);
  // A name that no longer name extends, such as G or C10, is not a key of next and would otherwise
  // be left without a state.
  for (const auto& [name, codeName] : tags)
    if (!next.count(name)) prefixes.push_back(name);
  for (const std::string& p : prefixes) {
    d += "state t-" + p + "\n";
    if (next.count(p))
      for (const auto& [ch, to] : next[p]) d += std::string("  \"") + ch + "\" t-" + to + "\n";
    // A finished tag takes two states: t-P consumes the '>' and e-P then accepts the tag's code
    // whatever character comes next.
    if (isTag.count(p)) d += "  \">\" e-" + p + "\n";
    d += "  default unknown\n";
    if (isTag.count(p)) d += "state e-" + p + "\n  default accept " + tags[p] + "\n";
  }
  d += "grammar\n";
  for (int c = 0; c <= 43; ++c) d += "program p" + std::to_string(c) + "\n  class " + std::to_string(c) + "\nend\n";
  // The number program switches hidden on, and its state runs shown on exit, so hiding covers just
  // the text right after <N>.
  d += "program group\n  group-start\nend\nprogram number\n  group-start\n  mode-on hidden\nend\n";
  d += "program shown\n  mode-off hidden\nend\n";
  d += "program row\n  class 15\n  emit-line\nend\n";
  d += "state body\n";
  // Each tag passes through its own x state and returns to body, so tags and texts may follow one
  // another in any order until the end.
  for (const auto& [name, codeName] : tags) d += "  on " + codeName + " : " + codeName + " x" + codeName + " body\n";
  d += "  on text : text body\n  on end :\n";
  for (const auto& [name, codeName] : tags) {
    std::string entry = codeName[0] == 'C' ? " entry p" + codeName.substr(1)
                        : codeName == "G" ? " entry group"
                        : codeName == "N" ? " entry number"
                        : codeName == "R" ? " entry row" : "";
    d += "state x" + codeName + entry + (codeName == "N" ? " exit shown" : "") + "\n";
    if (codeName[0] == 'S') {
      d += "  on text : text\n";
    } else {
      d += "  on text : text\n";
    }
    // The empty alternative lets a tag state finish without text when another tag or the end
    // follows. "<R><C7>abc" needs it, since <R> has no text of its own.
    std::string follow;
    for (const auto& [n2, c2] : tags) follow += c2 + ", ";
    d += "  on " + follow + "end :\n";
  }
  return d;
}

// A test calls open() first, then document(), or make() and pages() when it has to set block
// fields in between. The token and format blocks are members so that a test can inspect err, flags
// and the like after the last page.
class FormatTest : public ::testing::Test {
 protected:
  // Entries are numbered from 1 in the order given, and entry n is indexed under "word" plus n.
  // The tests address entries by number, so the order of the list matters.
  void open(const std::vector<std::string>& entries, uint16_t type = 2) {
    lingu::build::ThesaurusData data;
    data.language = 16;
    data.identifier = 1;
    data.layout2 = true;
    for (size_t n = 1; n <= entries.size(); ++n) {
      data.entries.push_back(entries[n - 1]);
      lingu::build::ThesaurusIndexEntry e;
      e.word = "word" + std::to_string(n);
      e.entry = static_cast<uint32_t>(n);
      data.index.push_back(e);
    }
    lingu::build::DisplayTables tables;
    std::string error;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(lingu::build::compile_display(test_description(), "test", &tables, error)) << error;
    data.automaton = tables.automaton;
    data.grammar = tables.grammar;
    auto bytes = lingu::test::database_bytes(data);
    // The type is patched into the finished image, high byte first: type 5 is stored as 00 05.
    bytes[704] = static_cast<unsigned char>(type >> 8);
    bytes[705] = static_cast<unsigned char>(type & 0xFF);
    dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
    db = std::make_unique<OpenDatabase>(dir.path() + "/", "t.dat");
    ASSERT_EQ(db->openAnswer, 0);
  }
  // The blocks are given back while the database they were made with is still open.
  void TearDown() override {
    release();
    db.reset();
  }
  // The formatter is told to finish with 480 before its block is freed, and the token block goes
  // last because the format block points to it. Function 550 is passed here even after an RTF run.
  void release() {
    if (format) {
      REformat(format, 550, 480);
      REmemory(reinterpret_cast<void**>(&format), nullptr, kReFormatBlock, 480, 0);
    }
    if (tokens) REmemory(reinterpret_cast<void**>(&tokens), nullptr, kReTokenBlock, 480, 0);
  }
  // Starts from fresh blocks, so flags, error codes, styles and templates of an earlier run do not
  // carry over. For the same reason, caller settings have to be made after this call and before
  // pages().
  void make(uint32_t entry, uint16_t pageSize = 0) {
    release();
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&tokens), db->db, kReTokenBlock, 470, 0), 0);
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&format), db->db, kReFormatBlock, 470, pageSize), 0);
    tokens->entry = entry;
    tokens->handleId = db->db->handleId;
    format->tokens = tokens;
  }
  // The whole document; the answers of every page in *answers.
  std::string document(uint16_t function, uint32_t entry, uint16_t pageSize = 0,
                       std::vector<int32_t>* answers = nullptr, const char* groupTemplate = nullptr) {
    make(entry, pageSize);
    // Set after make(), which has just replaced the block. The pointer is stored as it is, so the
    // template text must last until the pages are written.
    format->groupTemplate = groupTemplate;
    return pages(function, answers);
  }
  // The first call uses 470 and the following ones 430, as long as the answer is neither 4 (last
  // page) nor 8 (failure). The output of a failing call is not appended, so after an 8 the result
  // holds just the pages before it.
  std::string pages(uint16_t function, std::vector<int32_t>* answers = nullptr) {
    std::string out;
    int32_t a = REformat(format, function, 470);
    // The bound stops a formatter that goes on answering 0 from hanging the test.
    for (int guard = 0; guard < 100000; ++guard) {
      if (answers) answers->push_back(a);
      if (a == 8) break;
      // Strictly less, because the terminating zero must also fit in the buffer.
      EXPECT_LT(format->outputLength, format->outputSize);
      // Fails if the page lacks its terminator at outputLength or has a zero byte inside it.
      EXPECT_EQ(strlen(reinterpret_cast<char*>(format->output)), format->outputLength);
      out.append(reinterpret_cast<char*>(format->output), format->outputLength);
      if (a == 4) break;
      a = REformat(format, function, 430);
    }
    lastAnswer = a;
    return out;
  }
  TempDir dir;
  std::unique_ptr<OpenDatabase> db;
  RE_token_blk* tokens = nullptr;
  RE_format_blk* format = nullptr;
  int32_t lastAnswer = 0;
};

const std::string kHead = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n";

// The one class 0 text serves twice, as title and as heading. An entry with nothing after the
// headword still ends with answer 4, but leaves warning -352.
TEST_F(FormatTest, SingleHeadwordIsTitleAndHeading) {
  open({"<C0>cat\n"});
  std::string page = document(550, 1);
  EXPECT_EQ(lastAnswer, 4);
  EXPECT_EQ(format->err->warningCode, -352);
  EXPECT_EQ(page, kHead + "<TITLE>cat</TITLE>\n</HEAD>\n<BODY>\n<H1>cat</H1>\n</BODY></HTML>\n");
}

// For type 5 the headword is missing from the heading too: the title stays empty and the body has
// no text at all.
TEST_F(FormatTest, DatabaseOfType5HasNoTitle) {
  open({"<C0>cat\n"}, 5);
  std::string page = document(550, 1);
  EXPECT_EQ(lastAnswer, 4);
  EXPECT_EQ(page, kHead + "<TITLE></TITLE>\n</HEAD>\n<BODY>\n</BODY></HTML>\n");
}

TEST_F(FormatTest, HtmlPagesOfClassesAndTags) {
  // Class 15 texts are table commands and their arguments: CO then 2 gives two columns, AL then
  // 2right aligns the second, and a tab text moves to the next cell. In the CS case x, y and z
  // leave no output. A class 1 text "none" is dropped but keeps its <I></I>. Class 3 starts with
  // <BR> after class 4 but not after class 6.
  struct Case {
    const char* entry;
    const char* body;   // what follows the heading of "h"
  } cases[] = {
      {"<C0>h<C1>none<C7>x", " <I></I><BR>\n x"},
      {"<C0>h<C1>noun<C7>x", " <I>noun</I><BR>\n x"},
      {"<C0>h<C7>a<S61>", " a&#176;"},
      {"<C0>h<C7>AT&T <x> {a} \\b",   " AT&amp;T &lt;x&gt; {a} \\b"},
      {"<C0>h<C7>\x92 \xA4 \xD7 \xF7 \xDD \x85", " ' &#168; &#215; &#247; &#221; ?"},
      {"<C0>h<C15>CO<C15>2<C15>AL<C15>2right<C15>TH<R><C7>a<C15>\t<C7>b<C15>TB<R><C7>c"
       "<C15>\t<C7>d<C15>TE<C7>e",
       "\n<TABLE>\n<TR><TH> a<TH ALIGN=RIGHT> b\n<TR><TD> c<TD ALIGN=RIGHT> d</TABLE>\n e"},
      {"<C0>h<C15>CS<C15>x<C15>CE<C15>y<C15>PAR<C15>z<C7>t", " t"},
      {"<C0>h<C4>Synonyms<C3>alt", " <P>\n<FONT SIZE=\"+1\"><B>Synonyms</B></FONT>\n <BR>\n<FONT SIZE=\"+1\"><B>alt</B></FONT>"},
      {"<C0>h<C6>etym<C3>alt", " <P>\netym <FONT SIZE=\"+1\"><B>alt</B></FONT>"},
  };
  for (const Case& c : cases) {
    open({std::string(c.entry) + "\n"});
    std::string page = document(550, 1);
    EXPECT_EQ(lastAnswer, 4) << c.entry;
    std::string head = kHead + "<TITLE>h</TITLE>\n</HEAD>\n<BODY>\n<H1>h</H1>\n";
    ASSERT_EQ(page.compare(0, head.size(), head), 0) << page;
    std::string body = page.substr(head.size());
    // Compares just the beginning of the body, so the expected strings leave out the closing tags.
    EXPECT_EQ(body.compare(0, strlen(c.body), c.body), 0) << c.entry << "\n got: " << body;
    // The raw byte 0x92 must have become an apostrophe and may not pass through anywhere on the
    // page.
    EXPECT_EQ(page.find("\x92"), std::string::npos);
  }
}

// Exact comparison also shows that the second document starts with clear flags: 0x01 from entry 1
// would otherwise make the result 0x03.
TEST_F(FormatTest, TableTagsAndSpecialCharactersSetTheBlockFlags) {
  open({"<C0>h<C15>CS<C15>x<C7>t\n", "<C0>h<C7>t<S61>\n"});
  document(550, 1);
  EXPECT_EQ(format->flags, 0x01);
  document(550, 2);
  EXPECT_EQ(format->flags, 0x02);
}

TEST_F(FormatTest, SpecialCharacter61InTypes1And6) {
  // The same special character gives different text by database type: the degree sign's reference
  // in type 1, the letters H20 in type 6.
  for (auto [type, text] : {std::pair<uint16_t, const char*>{1, "&#176;"}, {6, "H20"}}) {
    open({"<C0>h<C7>a<S61>\n"}, type);
    std::string page = document(550, 1);
    EXPECT_NE(page.find(text), std::string::npos) << type << page;
  }
}

TEST_F(FormatTest, GroupTemplateWithAndWithoutDigits) {
  open({"<C0>h<G><C7>see<C7>also<N>1234<C7>\n", "<C0>h<G><C7>see<C7>also<N>abc<C7>\n",
        "<C0>h<G><C7>a>b&c<N>7<C7>\n"});
  // &IFNO takes the group's number and &IFCR its visible texts joined by a space, here "see" and
  // "also".
  std::string page = document(550, 1, 0, nullptr, "[&IFNO] &IFCR");
  EXPECT_NE(page.find("[1234] see also"), std::string::npos) << page;
  // The hidden number may appear through the template but not as a text of its own.
  EXPECT_EQ(page.find(">1234<"), std::string::npos);
  page = document(550, 2, 0, nullptr, "[&IFNO] &IFCR");
  // A number text without digits, here "abc", counts as 0.
  EXPECT_NE(page.find("[0] see also"), std::string::npos) << page;
  // Markup in the template passes through unchanged, while the group's text is escaped.
  page = document(550, 3, 0, nullptr, "<B>&IFNO</B> &IFCR");
  EXPECT_NE(page.find("<B>7</B> a&gt;b&amp;c"), std::string::npos) << page;
}

// With a style for row 45 the RTF page writes a group in it, its number as
// hidden text; without one the group's tokens are written as any others.
TEST_F(FormatTest, RtfSearchGroupStyle) {
  open({"<C0>h<G><C7>see<C7>also<N>1234<C7>\n", "<C0>h<G><C7>a{b}<N>x<C7>\n"});
  std::string plain = document(560, 1);
  EXPECT_EQ(plain.find("\\v "), std::string::npos) << plain;
  // document() would replace the block and lose the style, so the test calls make(), sets the row
  // and then runs pages().
  make(1);
  format->styleTexts[45] = "\\*\\cs45\\b SearchGroup";
  std::string doc = pages(560);
  EXPECT_EQ(lastAnswer, 4);
  EXPECT_NE(doc.find("{\\*\\cs45\\b SearchGroup;}"), std::string::npos) << doc;
  // The group opens with the style's control words, without the leading \* and the name that its
  // style sheet row has. The number follows between \v and \v0.
  const size_t group = doc.find("{\\cs45\\b\nsee also\\v 1234\\v0 ");
  ASSERT_NE(group, std::string::npos) << doc;
  EXPECT_NE(doc.find('}', group), std::string::npos);
  make(2);
  format->styleTexts[45] = "\\*\\cs45\\b SearchGroup";
  doc = pages(560);
  // The text "x" has no digits, so the hidden number is 0.
  EXPECT_NE(doc.find("a\\{b\\}\\v 0\\v0 "), std::string::npos) << doc;
  // A row 45 whose braces do not pair is not taken.
  make(1);
  format->styleTexts[45] = "{\\cs45 Broken";
  doc = pages(560);
  EXPECT_EQ(doc.find("\\v "), std::string::npos) << doc;
}

TEST_F(FormatTest, SmallPagesJoinToTheDocumentOfOnePage) {
  std::string entry = "<C0>a long headword for a small page, with more words than fit";
  // Thirty rounds of two classes make the entry far longer than a 100 byte page, and each text has
  // a different number, so lost or repeated pieces would show.
  for (int i = 0; i < 30; ++i) entry += "<C7>word" + std::to_string(i) + " &<C9>label" + std::to_string(i);
  entry += "<C15>CO<C15>2<C15>TB<R><C7>abc<C15>\t<C7>d<C15>TE\n";
  open({entry});
  for (uint16_t function : {uint16_t{550}, uint16_t{560}}) {
    std::string whole = document(function, 1);
    ASSERT_EQ(lastAnswer, 4);
    std::vector<int32_t> answers;
    std::string paged = document(function, 1, 100, &answers);
    EXPECT_EQ(paged, whole) << function;
    // Guards the comparison itself: if the page size were ignored, both documents would match
    // without any page break being tested.
    ASSERT_GT(answers.size(), 5u);
    for (size_t k = 0; k + 1 < answers.size(); ++k) EXPECT_EQ(answers[k], 0) << k;
    EXPECT_EQ(answers.back(), 4);
  }
}

TEST_F(FormatTest, RtfHeaderAndStyleSheet) {
  open({"<C0>cat\n"});
  std::string doc = document(560, 1);
  EXPECT_EQ(lastAnswer, 4);
  // 27 is the length of the expected opening: 17 characters up to \deff0, the newline, the brace
  // and the 8 of \fonttbl.
  EXPECT_EQ(doc.compare(0, 27, "{\\rtf1\\ansi\\deff0\n{\\fonttbl"), 0) << doc;
  EXPECT_NE(doc.find("{\\f0\\froman"), std::string::npos);
  EXPECT_NE(doc.find("{\\f3\\ftech"), std::string::npos);
  EXPECT_NE(doc.find("{\\stylesheet{;}\n{\\s10\\f1\\fs36\\sb360\\sbasedon0\\b Headword;}"), std::string::npos);
  EXPECT_NE(doc.find("}\n\\margl1440\\margr1440\\widowctrl\n"), std::string::npos);
  EXPECT_EQ(doc.back(), '}');
  // A caller's style text replaces its row, a font entry is added; a text
  // whose braces do not pair is left out.
  make(1);
  // Index n of styleTexts replaces row n. The caller gives the text without the outer braces and
  // the final semicolon, which the formatter adds.
  format->styleTexts[7] = "\\s17\\f1 MyBody";
  format->styleTexts[8] = "\\s18 {broken";
  format->fontEntries[0] = "\\f5\\fnil Other";
  doc = pages(560);
  EXPECT_NE(doc.find("{\\s17\\f1 MyBody;}"), std::string::npos);
  EXPECT_EQ(doc.find("broken"), std::string::npos);
  EXPECT_NE(doc.find("\n{\\f5\\fnil Other;}"), std::string::npos);
}

TEST_F(FormatTest, RtfEscapesTextAndMeasuresTables) {
  open({"<C0>h<C7>a{b}c \\d <S230>\n",
        "<C0>h<C15>CO<C15>2<C15>TB<R><C7>abc<C15>\t<C7>d<C15>TE\n",
        "<C0>h<C15>CO<C15>2<C15>TB<R><C15>\t<C15>TE\n"});
  std::string doc = document(560, 1);
  EXPECT_NE(doc.find("a\\{b\\}c \\\\d"), std::string::npos) << doc;
  // Special character 230 is written as its hex value e6 in font 3.
  EXPECT_NE(doc.find("{\\f3 \\'e6}"), std::string::npos);
  doc = document(560, 2);
  // Column widths follow the text lengths: "abc" has 3 of 4 characters, so the first cell ends at
  // 10800 * 3 / 4 = 8100. The \cellx values are right edges, so the last one is the full 10800.
  EXPECT_NE(doc.find("\\trowd\\trgaph108\\cellx8100\\cellx10800"), std::string::npos) << doc;
  // Cells without text: equal columns, no division by zero.
  doc = document(560, 3);
  EXPECT_NE(doc.find("\\cellx5400\\cellx10800"), std::string::npos) << doc;
}

TEST_F(FormatTest, BadTableArgumentsFail) {
  const char* entries[] = {
      "<C0>h<C15>CO<C15>2<C15>AL<C15>9right<C7>x\n",   // a column past the table
      "<C0>h<C15>CO<C15>2<C15>AL<C15>2up<C7>x\n",      // an unknown alignment
      "<C0>h<C15>CO<C15>0<C7>x\n",                     // no columns
      "<C0>h<C15>CO<C15>99999<C7>x\n",                 // wrapped count
  };
  // The four mistakes share one internal code, so the test tells them apart just by the entry it
  // prints.
  for (const char* e : entries) {
    open({e});
    document(550, 1);
    EXPECT_EQ(lastAnswer, 8) << e;
    EXPECT_EQ(format->err->internalCode, -487) << e;
  }
}

// Each wrong argument has its own call code: -464 for the command, -462 for the function, -461 for
// an entry the database does not have.
TEST_F(FormatTest, CallErrors) {
  open({"<C0>cat\n"});
  make(1);
  EXPECT_EQ(REformat(format, 550, 490), 8);
  EXPECT_EQ(format->err->callCode, -464);
  EXPECT_EQ(REformat(format, 551, 470), 8);
  EXPECT_EQ(format->err->callCode, -462);
  // Without a block there is nowhere to put an error code, so the answer is all that can be
  // checked.
  EXPECT_EQ(REformat(nullptr, 550, 470), 8);
  make(1);
  format->tokens->entry = 9;
  EXPECT_EQ(REformat(format, 550, 470), 8);
  EXPECT_EQ(format->err->callCode, -461);
}

// The test grammar does define a program for class 27, so the token stream accepts the tag and the
// refusal comes from the formatter.
TEST_F(FormatTest, UndefinedClassAnswers8AtThePageEnd) {
  open({"<C0>h<C27>odd<C7>x\n"});
  std::string page = document(550, 1);
  EXPECT_EQ(lastAnswer, 8);
  EXPECT_EQ(format->err->internalCode, -486);
}

// Runs a tool on a file: its exit status.
int run_tool(const std::string& command) { return std::system(command.c_str()) >> 8; }

bool have(const char* tool) { return run_tool(std::string("command -v ") + tool + " >/dev/null") == 0; }

TEST_F(FormatTest, DocumentsOfMarkupTextsPassTidyAndUnrtf) {
  if (!have("tidy") || !have("unrtf")) GTEST_SKIP() << "tidy or unrtf not installed";
  open({"<C0>AT&T <x> {a} \\b<C4>Section<C7>AT&T <x> {a} \\b<C9>lab}el<C7>more\n"});
  std::string html = document(550, 1);
  ASSERT_EQ(lastAnswer, 4);
  dir.write("e.html", html);
  // tidy exits with 1 for warnings and 2 for errors, so warnings are tolerated.
  EXPECT_LT(run_tool("tidy -q -e " + dir.path() + "/e.html 2>/dev/null"), 2) << html;
  EXPECT_NE(html.find("<TITLE>AT&amp;T &lt;x&gt; {a} \\b</TITLE>"), std::string::npos) << html;
  make(1);
  // The token block gets a pointer to these local arrays, so they have to stay in scope while
  // pages() runs.
  unsigned char term[] = "more";
  unsigned char* terms[] = {term};
  tokens->terms = terms;
  tokens->termCount = 1;
  tokens->matchFunction = 145;
  std::string rtf = pages(560);
  ASSERT_EQ(lastAnswer, 4);
  dir.write("e.rtf", rtf);
  std::string text = dir.path() + "/e.txt";
  ASSERT_EQ(run_tool("unrtf --text " + dir.path() + "/e.rtf >" + text + " 2>/dev/null"), 0);
  std::ifstream in(text);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = got.find("AT&T <x> {a} \\b");
  ASSERT_NE(at, std::string::npos) << got;
  // Each search starts where the previous one matched, which checks the order as well as the
  // presence. A miss gives npos, and a search from npos misses too, so the final check catches it.
  // An unescaped brace in "lab}el" would close a group early and disturb this.
  size_t s = got.find("Section", at);
  size_t l = got.find("lab}el", s);
  size_t m = got.find("more", l);
  EXPECT_TRUE(s != std::string::npos && l != std::string::npos && m != std::string::npos) << got;
  // The matched term is set in bold in a group of its own.
  EXPECT_NE(rtf.find("{\\b more}"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(FormatTest, EveryPageSizeJoinsToTheSameDocument) {
  open({"<C0>AT&T <x> {a} \\b<C4>Sec<C7>a&b<C9>(\\d)<C7>more words here\n"});
  for (uint16_t function : {uint16_t{550}, uint16_t{560}}) {
    std::string whole = document(function, 1);
    ASSERT_EQ(lastAnswer, 4);
    // Steps of 7 from 16 to 394 move the page breaks through the document, so they fall at
    // different places in the escapes and tags.
    for (uint16_t size = 16; size < 400; size = static_cast<uint16_t>(size + 7)) {
      std::string paged = document(function, 1, size);
      EXPECT_EQ(lastAnswer, 4) << function << " " << size;
      EXPECT_EQ(paged, whole) << function << " " << size;
    }
  }
}

}  // namespace

namespace {

// The WordNet layout's display description: documents of every page size
// are the same, end with their closing brace, and escape what the entry holds.
TEST(FormatWordNet, PagesOfAnEntryWithMarkupTexts) {
  // The entry's literal is split after \xCA because the following b is a hex digit and would be
  // read as part of the escape.
  auto data = lingu::test::token_thesaurus(
      {"<DS>ATwT <x> {a} \\b\n<SY>a\xCA" "b<D&>{c}<UG>\\d</SY>\n"});
  auto bytes = lingu::test::database_bytes(data);
  TempDir dir;
  dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
  OpenDatabase db(dir.path() + "/", "t.dat");
  ASSERT_EQ(db.openAnswer, 0);
  for (uint16_t function : {uint16_t{550}, uint16_t{560}}) {
    std::string whole;
    // Size 0 has to come first: its document becomes the reference for the other two sizes.
    for (uint16_t size : {uint16_t{0}, uint16_t{100}, uint16_t{37}}) {
      RE_token_blk* t = nullptr;
      RE_format_blk* f = nullptr;
      ASSERT_EQ(REmemory(reinterpret_cast<void**>(&t), db.db, kReTokenBlock, 470, 0), 0);
      ASSERT_EQ(REmemory(reinterpret_cast<void**>(&f), db.db, kReFormatBlock, 470, size), 0);
      t->entry = 1;
      t->handleId = db.db->handleId;
      unsigned char term[] = "AT&T";
      unsigned char* terms[] = {term};
      t->terms = terms;
      t->termCount = 1;
      t->matchFunction = 145;
      f->tokens = t;
      std::string doc;
      int32_t a = REformat(f, function, 470);
      // A failing call ends the loop before its output is added, and the bound stops a run that
      // does not finish.
      for (int guard = 0; a != 8 && guard < 10000; ++guard) {
        doc.append(reinterpret_cast<char*>(f->output), f->outputLength);
        if (a == 4) break;
        a = REformat(f, function, 430);
      }
      EXPECT_EQ(a, 4);
      if (size == 0) whole = doc;
      EXPECT_EQ(doc, whole) << function << " " << size;
      if (function == 560) {
        // One brace closes the last inner group and the other closes the document.
        EXPECT_EQ(doc.substr(doc.size() - 2), "}}") << doc;
      }
      REformat(f, function, 480);
      REmemory(reinterpret_cast<void**>(&f), nullptr, kReFormatBlock, 480, 0);
      REmemory(reinterpret_cast<void**>(&t), nullptr, kReTokenBlock, 480, 0);
    }
  }
}

}  // namespace
