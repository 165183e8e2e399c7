/*
 * Checks adding and deleting entries through PDedit, the replacement texts kept with negative
 * entries, and the answers of PDalt and PDchknegs. The fixture's add and remove send the edits and
 * leave their status in last_edit_; lookup and listing then show what the dictionary really holds.
 * A return of 0 can still come with a class 4 status, so some tests check both.
 */
#include <string>

#include "engine/userdict/table.h"
#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {
namespace {

using Edits = UserDictTest;

TEST_F(Edits, FreePercent) {
  uint16_t did = open_new("f.dic");
  ASSERT_EQ(add(did, "house"), 0);
  EXPECT_EQ(last_edit_.freePercent, 99);
  // 8 bytes per five-letter word: 64 bytes used still give 99, 72 give 98.
  for (int k = 0; k < 7; ++k) ASSERT_EQ(add(did, "hous" + std::string(1, static_cast<char>('f' + k))), 0);
  // The loop added housf to housl, seven words that differ from house, so none is dropped as a
  // repeat: 8 words of 8 bytes make 64. The ninth word below brings it to 72.
  EXPECT_EQ(last_edit_.freePercent, 99);
  ASSERT_EQ(add(did, "housz"), 0);
  EXPECT_EQ(last_edit_.freePercent, 98);
}

TEST_F(Edits, WordBounds) {
  uint16_t did = open_new("b.dic");
  for (const std::string& word : {std::string(), std::string(65, 'a'), std::string("a#b"),
                                  std::string("a=b"), std::string("a\rb")}) {
    // The request starts out with the valid word "x" and only its word pointer is exchanged, so
    // the word alone can cause the refusal. The string behind the pointer has to outlive the
    // calls.
    PdEditRequest request = edit_request(did, "x");
    std::string copy = word;
    request.word = reinterpret_cast<unsigned char*>(copy.data());
    for (uint16_t operation : {kPdEditAdd, kPdEditDelete, kPdEditCompact}) {
      EXPECT_EQ(PDedit(&request, operation), 8);
      EXPECT_EQ(request.status.statusCode, kPdBadWord);
    }
  }
  // 64 letters are the longest word accepted and 2048 bytes the longest replacement; one more of
  // either gives kPdBadWord, as does a '#' in the replacement.
  ASSERT_EQ(add(did, std::string(64, 'a')), 0);
  EXPECT_EQ(add(did, "w", true, std::string(2049, 'r')), 8);
  EXPECT_EQ(last_edit_.status.statusCode, kPdBadWord);
  EXPECT_EQ(add(did, "w", true, "c#"), 8);
  EXPECT_EQ(last_edit_.status.statusCode, kPdBadWord);
  EXPECT_EQ(add(did, "w", true, std::string(2048, 'r')), 0);
  PdEditRequest other = edit_request(did, "w");
  EXPECT_EQ(PDedit(&other, 4), 8);
  EXPECT_EQ(other.status.statusCode, kPdUnknownOperation);
  EXPECT_EQ(PDedit(nullptr, kPdEditAdd), 8);
}

TEST_F(Edits, DeleteMatchesCapitalsAndData) {
  PdDbRequest request = db_request("d.dic", kPdTypeNew);
  request.dataBytes = 2;
  uint16_t did = open(request);
  ASSERT_EQ(add(did, "Bonn", false, "", "\x01\x02"), 0);
  ASSERT_EQ(add(did, "bonn", false, "", "\x01\x02"), 0);
  EXPECT_EQ(remove(did, "Bonn", "\x01\x03"), 8);
  EXPECT_EQ(last_edit_.status.statusCode, kPdNothingFound);
  ASSERT_EQ(remove(did, "Bonn", "\x01\x02"), 0);
  // The lookup ignores capitals and would return both entries if both were left. The single hit
  // with caseClass 0 is the lower-case one, so the delete took only "Bonn".
  auto rest = lookup("bonn");
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].caseClass, 0);
  EXPECT_EQ(rest[0].data.substr(0, 2), "\x01\x02");
}

// Adding what is there already stores nothing; an add that differs only in
// hyphenation points or replacement text replaces the entry. Entries spelled
// alike that differ in capitals, negative flag or data are homographs.
TEST_F(Edits, RepeatedAddsKeepOneEntry) {
  PdDbRequest request = db_request("a.dic", kPdTypeNew);
  request.dataBytes = 2;
  uint16_t did = open(request);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(add(did, "Hello", false, "", "\x01\x02"), 0);
  ASSERT_EQ(lookup("hello").size(), 1u);
  ASSERT_EQ(add(did, "Hel=lo", false, "", "\x01\x02"), 0);
  auto entries = lookup("hello");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].hyphens.bits[0], 0u);

  ASSERT_EQ(add(did, "hello", false, "", "\x01\x02"), 0);  // other capitals
  ASSERT_EQ(add(did, "Hello", false, "", "\x01\x03"), 0);  // other data
  ASSERT_EQ(add(did, "Hello", true, "Hallo", "\x01\x02"), 0);  // negative
  // The four are "Hel=lo" and "hello" with data 01 02, "Hello" with data 01 03, and the negative
  // "Hello". The next two adds change only the replacement text, so the count stays at 4.
  EXPECT_EQ(lookup("hello").size(), 4u);
  ASSERT_EQ(add(did, "Hello", true, "Hullo", "\x01\x02"), 0);
  ASSERT_EQ(add(did, "Hello", true, "Hullo", "\x01\x02"), 0);
  entries = lookup("hello", 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(replacement_of(entries[0]), "Hullo");
  EXPECT_EQ(lookup("hello").size(), 4u);
  EXPECT_EQ(listing(did).size(), 4u);

  // The save holds each entry once; an add of what the reopened dictionary
  // holds leaves it unchanged, so a plain close succeeds.
  ASSERT_EQ(save(did, "a.dic"), 0);
  ASSERT_EQ(close(did, kPdDbCloseDrop), 0);
  const std::string saved = dir_.read("a.dic");
  size_t lines = 0;
  // The search is case-sensitive, so it counts the three entries with a capital H and passes over
  // "hello"; "#HEADER" does not match either.
  for (size_t at = saved.find("#Hel"); at != std::string::npos; at = saved.find("#Hel", at + 1))
    ++lines;
  EXPECT_EQ(lines, 3u) << saved;
  PdDbRequest again = db_request("a.dic", kPdTypeDetect);
  again.dataBytes = 2;
  did = open(again);
  ASSERT_NE(did, 0);
  ASSERT_EQ(add(did, "Hel=lo", false, "", "\x01\x02"), 0);
  EXPECT_EQ(close(did, kPdDbClose), 0);
}

TEST_F(Edits, ReplacementTexts) {
  uint16_t did = open_new("r.dic");
  ASSERT_EQ(add(did, "strase", true, "Stra"), 0);
  ASSERT_EQ(add(did, "strasze", true, "Strasse"), 0);
  auto first = lookup("strase");
  auto second = lookup("strasze");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].altOffset, 0u);
  EXPECT_EQ(first[0].altLength, 4);
  // Replacement texts lie end to end in the order they were added: "Stra" fills bytes 0 to 3, so
  // "Strasse" starts at 4.
  EXPECT_EQ(second[0].altOffset, 4u);
  EXPECT_EQ(second[0].altLength, 7);
  EXPECT_EQ(replacement_of(second[0]), "Strasse");

  PdAltRequest nobuffer{};
  nobuffer.did = did;
  nobuffer.application = app_;
  nobuffer.altLength = 4;
  EXPECT_EQ(PDalt(&nobuffer), 8);
  EXPECT_EQ(nobuffer.status.statusCode, kPdNothingFound);
  // The copy is taken after the first call and still carries kPdNothingFound, so PDalt has to
  // write its new code over an old one.
  PdAltRequest closed = nobuffer;
  closed.did = did + 1;
  EXPECT_EQ(PDalt(&closed), 8);
  EXPECT_EQ(closed.status.statusCode, kPdNotOpen);
  EXPECT_EQ(PDalt(nullptr), 8);
}

TEST_F(Edits, EmptyReplacementIsDropped) {
  uint16_t did = open_new("e.dic");
  PdEditRequest request = edit_request(did, "word");
  request.negative = 1;
  request.replacement = reinterpret_cast<const unsigned char*>("");
  request.replacementLength = 3;
  EXPECT_EQ(PDedit(&request, kPdEditAdd), 0);
  // Dropping the text is only a warning: the call returns 0 and the entry is stored, with
  // altLength 0.
  EXPECT_EQ(request.status.statusClass, 4);
  EXPECT_EQ(request.status.statusCode, kPdReplacementDropped);
  auto hit = lookup("word");
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0].altLength, 0);
}

// PDchknegs takes no dictionary or application and answers 0 or 1. Positive entries do not count,
// and the answer has to fall back to 0 once the last negative entry is gone.
TEST_F(Edits, NegativeEntriesAnywhere) {
  EXPECT_EQ(PDchknegs(), 0);
  uint16_t other = register_app();
  apps_.push_back(other);
  uint16_t did = open_new("n.dic");
  ASSERT_EQ(add(did, "positive"), 0);
  EXPECT_EQ(PDchknegs(), 0);
  ASSERT_EQ(add(did, "teh", true, "the"), 0);
  EXPECT_EQ(PDchknegs(), 1);
  // Deleting the only negative entry counts it out again.
  ASSERT_EQ(remove(did, "teh"), 0);
  EXPECT_EQ(PDchknegs(), 0);
}

}  // namespace
}  // namespace lingu::test
