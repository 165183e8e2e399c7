/*
 * Checks how the engine builds the texts that explain an error, decompresses messages and finds a
 * variant's position. The fixture opens a database made from a small rule source; a test makes an
 * error record, adds alternatives, references or fillers, and calls ask to fill the shared request
 * io_. PRerr then works on it: 16 fetches the texts, 17 releases them, 18 reports which exist. The
 * later tests call the lower functions with hand-made tables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/string_list.h"
#include "engine/support/files.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

const unsigned char* texts(const char* s) { return reinterpret_cast<const unsigned char*>(s); }
std::string str(const unsigned char* t) {
  return t == nullptr ? "<none>" : std::string(reinterpret_cast<const char*>(t));
}

// Tests rely on the gaps: rule 4.1 has just a message, rule 4.2 just a note, and explanation 2 no
// text in language 16. The \x7F in rule 3.1 comes out as z or s by variant.
std::string rules() {
  return "language 16\n"
         "name English\n"
         "permissions 128 64\n"
         "variant 16 128 US English\n"
         "variant 16 64 British English\n"
         "class 3 Capitalisation\n"
         "rule 3.1 Capitalisation\n"
         "  message: Write ALT1 rather than REF1.\n"
         "  detail: See FIL1 for FIL2, not ALT1.\n"
         "  note: Capitali\\x7Fe it.\n"
         "class 4 Repetition\n"
         "rule 4.1 Repeated word\n"
         "  message: Empty ALT1 here, ALT2 there.\n"
         "rule 4.2 Only a note\n"
         "  note: A note.\n"
         "class 9 Long\n"
         "rule 9.1 Long\n"
         "  message: " + std::string(700, 'x') + "ALT1\n"
         "explanation 1\n"
         "  text 16 dialect 64: British entry.\n"
         "  text 16: Entry for every variant.\n"
         "explanation 2\n"
         "  text 5: French only.\n";
}

class Explanations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine_.open(db_, lingu::test::data_file(rules())), 0);
    app_ = engine_.element();
    element_ = PRGetDbElem(engine_.app(), db_.dbId);
  }
  // Texts go first, then the records, then the database. The result of 17 is ignored, as it is 230
  // when io_ holds no texts.
  void TearDown() override {
    PRerr(&io_, 17, 0);
    for (_PR_ERROR* e : errors_) PRfreeErr(e);
    engine_.close(db_);
  }
  _PR_ERROR* error(uint8_t ruleClass, uint8_t subtype) {
    _PR_ERROR* e = nullptr;
    EXPECT_EQ(PRmkErr(app_, element_, &e, nullptr, 0, ruleClass, subtype), 0);
    errors_.push_back(e);
    return e;
  }
  // The old texts are released before io_ is cleared, which would lose their pointers. With sub 1
  // the bits 16, 4 and 1 ask for message, detail and note, returned in texts1[0] to texts1[2]. Any
  // other sub fills wanted2, where the same bits stand for the first three alternatives.
  void ask(_PR_ERROR* e, uint8_t wanted, uint16_t sub = 1, int16_t variant = 128) {
    PRerr(&io_, 17, 0);
    io_ = _PR_ERR_IO{};
    io_.appId = engine_.app();
    io_.dbId = db_.dbId;
    io_.error = e;
    io_.language = 16;
    io_.variant = variant;
    if (sub == 1)
      io_.wanted1 = wanted;
    else
      io_.wanted2 = wanted;
  }

  lingu::test::Engine engine_;
  _PR_DB_IO db_{};
  _PR_ERR_IO io_{};
  PrAppElem* app_ = nullptr;
  PrDbElem* element_ = nullptr;
  std::vector<_PR_ERROR*> errors_;
};

TEST_F(Explanations, MessagesTakeAlternativesFillersAndReferences) {
  _PR_ERROR* e = error(3, 1);
  ASSERT_EQ(PRaddAlts(app_, e, texts("Paris"), nullptr, 1, 0), 0);
  ASSERT_EQ(PRaddRefs(app_, e, texts("paris"), 1, 0), 0);
  // Both fillers lie in one buffer, parted by a nul; the count 2 makes the call read on.
  ASSERT_EQ(PRaddFils(app_, e, texts("the rule\0names"), 2, 0), 0);
  ask(e, 16 | 4 | 1);
  ASSERT_EQ(PRerr(&io_, 16, 1), 0);
  EXPECT_EQ(str(io_.texts1[0]), "Write {Paris} rather than paris.");
  // The second text replaces only its fillers.
  EXPECT_EQ(str(io_.texts1[1]), "See the rule for names, not ALT1.");
  EXPECT_EQ(str(io_.texts1[2]), "Capitalize it.");
  EXPECT_EQ(io_.status.statusClass, 0);
}

TEST_F(Explanations, BritishTextsWriteTheirOwnLetters) {
  db_.optionsAsked = 64;
  ASSERT_EQ(PRdb(&db_, 4, 128), 0);
  ask(error(3, 1), 1, 1, 64);
  ASSERT_EQ(PRerr(&io_, 16, 1), 0);
  EXPECT_EQ(str(io_.texts1[2]), "Capitalise it.");
}

TEST_F(Explanations, EmptyAlternativeGoesWithOneBlank) {
  _PR_ERROR* e = error(4, 1);
  // The first alternative is the empty string before the nul. It leaves no braces in the text and
  // takes one of the two blanks around ALT1 with it.
  ASSERT_EQ(PRaddAlts(app_, e, texts("\0again"), nullptr, 2, 0), 0);
  ask(e, 16 | 4);
  // A missing text does not stop the call: the message is still delivered beside the code 4.
  EXPECT_EQ(PRerr(&io_, 16, 1), 4);  // rule 4.1 has no second text
  EXPECT_EQ(io_.status.errorNumber, 504);
  EXPECT_EQ(str(io_.texts1[0]), "Empty here, {again} there.");
  EXPECT_EQ(io_.texts1[1], nullptr);
}

TEST_F(Explanations, LongTemplatesStopAt640Characters) {
  _PR_ERROR* e = error(9, 1);
  ASSERT_EQ(PRaddAlts(app_, e, texts("tail"), nullptr, 1, 0), 0);
  ask(e, 16);
  ASSERT_EQ(PRerr(&io_, 16, 1), 0);
  EXPECT_EQ(str(io_.texts1[0]), std::string(640, 'x'));
}

// Operation 18 narrows wanted1 to the texts that exist: 16 | 4 | 1 becomes 16 for rule 4.1.
TEST_F(Explanations, WhichTextsExist) {
  ask(error(4, 2), 16 | 1);
  ASSERT_EQ(PRerr(&io_, 18, 0), 0);
  EXPECT_EQ(io_.wanted1, 1);
  ask(error(4, 1), 16 | 4 | 1);
  ASSERT_EQ(PRerr(&io_, 18, 0), 0);
  EXPECT_EQ(io_.wanted1, 16);
}

TEST_F(Explanations, ExplanationEntriesFollowTheTagsAndTheVariant) {
  _PR_ERROR* e = error(3, 1);
  // Each tag is the explanation number for the alternative at the same place: a has 1, b has 2 and
  // c none.
  const uint8_t tags[3] = {1, 2, 0};
  ASSERT_EQ(PRaddAlts(app_, e, texts("a\0b\0c"), tags, 3, 0), 0);
  ask(e, 16 | 4 | 1, 2, 128);
  EXPECT_EQ(PRerr(&io_, 16, 2), 4);  // entry 2 has no English text, tag 3 is 0
  EXPECT_EQ(io_.status.errorNumber, 504);
  EXPECT_EQ(str(io_.texts2[0]), "Entry for every variant.");
  EXPECT_EQ(io_.texts2[1], nullptr);
  ask(e, 16, 2, 64);
  ASSERT_EQ(PRerr(&io_, 16, 2), 0);
  EXPECT_EQ(str(io_.texts2[0]), "British entry.");
}

TEST_F(Explanations, BadCalls) {
  _PR_ERROR* e = error(3, 1);
  EXPECT_EQ(PRerr(nullptr, 16, 1), 230);
  ask(nullptr, 16);
  EXPECT_EQ(PRerr(&io_, 16, 1), 230);
  EXPECT_EQ(io_.status.errorNumber, -118);
  ask(e, 0);
  EXPECT_EQ(PRerr(&io_, 16, 1), 230);
  EXPECT_EQ(io_.status.errorNumber, -117);
  // One request serves the calls up to the next ask. A refused sub or operation leaves it usable,
  // so the fetch after them succeeds; a second fetch is refused while the texts are held.
  ask(e, 16);
  EXPECT_EQ(PRerr(&io_, 16, 3), 230);
  EXPECT_EQ(io_.status.errorNumber, -117);
  EXPECT_EQ(PRerr(&io_, 19, 0), 230);
  EXPECT_EQ(io_.status.errorNumber, -107);
  ASSERT_EQ(PRerr(&io_, 16, 1), 0);
  EXPECT_EQ(PRerr(&io_, 16, 1), 230);  // the text pointer is taken
  EXPECT_EQ(io_.status.errorNumber, -116);
  EXPECT_EQ(PRerr(&io_, 17, 0), 0);
  EXPECT_EQ(PRerr(&io_, 17, 0), 230);
  EXPECT_EQ(io_.status.errorNumber, -117);
  ask(e, 16);
  io_.appId = 99;
  EXPECT_EQ(PRerr(&io_, 16, 1), 230);
  EXPECT_EQ(io_.status.errorNumber, -109);
  EXPECT_EQ(io_.status.functionId, 480);
  ask(e, 16);
  io_.dbId = 7;
  EXPECT_EQ(PRerr(&io_, 16, 1), 230);
  EXPECT_EQ(io_.status.errorNumber, -110);
  EXPECT_EQ(io_.status.functionId, 540);
  // A class the language does not know has no texts.
  _PR_ERROR unknown{};
  // This record does not come from PRmkErr and stays out of errors_, so TearDown does not free it.
  unknown.ruleClass = 8;
  unknown.ruleSubtype = 1;
  ask(&unknown, 16);
  EXPECT_EQ(PRerr(&io_, 16, 1), 230);
  EXPECT_EQ(io_.status.errorNumber, 115);
}

// A tree of three characters: 'a' = 1, LF = 01, 'b' = 00.
const unsigned char kTree[] = {0, 2, 0, 3, 0,     // root
                               0, 0, 0, 0, 'a',   // node 1
                               0, 4, 0, 5, 0,     // node 2
                               0, 0, 0, 0, '\n',  // node 3
                               0, 0, 0, 0, 'b'};  // node 4

// The byte is on the heap because the tests pass the buffer to std::free, whether or not PRdecomp
// has replaced it.
unsigned char* input(unsigned char byte) {
  auto* in = static_cast<unsigned char*>(std::malloc(1));
  in[0] = byte;
  return in;
}

TEST(HuffmanTexts, LineFeedsComeOutAsCarriageReturnLineFeed) {
  // Child numbers in the tree count from 1, so the root's 2 and 3 are the second and third
  // records, and a 1 bit takes the first child. The added carriage return does not count towards
  // the 4 characters.
  unsigned char* text = input(0xA0);  // 1 01 00 000
  ASSERT_EQ(PRdecomp(&text, 1, 4, kTree, sizeof kTree), 0);
  EXPECT_EQ(str(text), "a\r\nbb");
  std::free(text);
}

TEST(HuffmanTexts, EndedStreamsAndBadChildrenFail) {
  unsigned char* text = input(0xA0);
  EXPECT_EQ(PRdecomp(&text, 1, 5, kTree, sizeof kTree), 115);
  std::free(text);
  unsigned char bad[sizeof kTree];
  std::memcpy(bad, kTree, sizeof kTree);
  bad[1] = 9;  // no node 9
  text = input(0xA0);
  EXPECT_EQ(PRdecomp(&text, 1, 1, bad, sizeof bad), 115);
  std::free(text);
}

TEST(HuffmanTexts, CompressedMessagesAreReadFromTheFile) {
  lingu::test::TempDir dir;
  // Two messages: "a\nbb" (4 characters) and one whose stream ends early.
  dir.write("messages", std::string("\0\x04\xA0\0\0\x05\xA0", 7));
  PrLangTables tables{};
  ASSERT_EQ(SLOpen(dir.path().c_str(), "messages", &tables.file, 0), 0);
  tables.huffman.data = const_cast<unsigned char*>(kTree);
  tables.huffman.size = sizeof kTree;
  unsigned char* text = nullptr;
  ASSERT_EQ(PRgetmsg(&text, 0, &tables), 0);
  EXPECT_EQ(str(text), "a\r\nbb");
  std::free(text);
  // text still holds the freed pointer here, so the null afterwards shows that the failing call
  // cleared it. Offset 4 holds the count 5 and then the stream byte.
  EXPECT_EQ(PRgetmsg(&text, 4, &tables), 115);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(PRgetmsg(&text, 6, &tables), 112);  // the length runs past the file
  SLClose(tables.file);
}

// The position runs over the codes of the whole list, not over its three entries. Code 64 of
// language 16 is the second code, giving 1 when the third argument is 0 and 2 when it is 1. With
// 1, a language without codes still gives 0.
TEST(MessageTexts, VariantPositionsCountCodes) {
  PrLangTables tables{};
  const unsigned char list[] = {5, 0, 'f', 'r', 0,             // French, no codes
                                16, 2, 128, 64, 'e', 'n', 0,   // English, two codes
                                13, 1, 32, 'n', 'o', 0};       // Norwegian
  tables.variants.data = const_cast<unsigned char*>(list);
  tables.variants.size = sizeof list;
  tables.variantCount = 3;
  uint8_t position = 99;
  PRLangDialPos(&tables, &position, 1, 16, 64);
  EXPECT_EQ(position, 2);
  PRLangDialPos(&tables, &position, 0, 16, 64);
  EXPECT_EQ(position, 1);
  PRLangDialPos(&tables, &position, 1, 5, 128);
  EXPECT_EQ(position, 0);
  PRLangDialPos(&tables, &position, 1, 13, 64);  // no such code: every code counts
  EXPECT_EQ(position, 4);
}

}  // namespace
