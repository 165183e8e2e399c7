/*
 * Exercises opening, closing and saving user dictionaries through PDdb, checking both the returned
 * class and the status code. An open yields a dictionary number that later calls pass back, and 0
 * stands for a refused open. The fixture's open, close and save leave their outcome in last_,
 * while tests that call PDdb directly read the status in their own request.
 */
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {
namespace {

using Dictionaries = UserDictTest;

// Numbers are handed out from 1 upward, 25 at most. With all of them taken the 26th open fails;
// closing 7 leaves a single free number, so the next open has to return 7.
TEST_F(Dictionaries, TwentyFiveNumbersThenReuse) {
  for (int k = 1; k <= 25; ++k) EXPECT_EQ(open_new("d" + std::to_string(k)), k);
  PdDbRequest request = db_request("d26", kPdTypeNew);
  EXPECT_EQ(PDdb(&request, kPdDbOpenEdit), 8);
  EXPECT_EQ(request.status.statusCode, kPdNoFreeDid);
  EXPECT_EQ(close(7), 0);
  EXPECT_EQ(open_new("d7again"), 7);
}

TEST_F(Dictionaries, TypeDetection) {
  struct Case {
    std::string bytes;
    int8_t type;      // expected type, or 0 for a refusal
    uint16_t code;    // the refusal's code
  };
  std::string compressed(500, 'x');
  // The marker is 18 characters long, so the string keeps its 500 bytes and the marker fills bytes
  // 414 to 431.
  compressed.replace(414, 18, "#HEADER COMP START");
  std::string nulLate = "#HEADER START#2#16#0#0#=#0#0#0#0#0#HEADER END#\r\n";
  // The explicit length 7 keeps the bytes after the embedded NUL; without it the string would end
  // at "abc".
  std::string binary = std::string("abc\0def", 7);
  const Case cases[] = {
      {"", kPdTypeWordList, 0},
      {"one\r\ntwo\r\n", kPdTypeWordList, 0},
      {nulLate, kPdTypeText, 0},
      {binary, 0, kPdNoDictionary},
      {compressed, 0, kPdOpenFailed},  // not a whole compressed dictionary
  };
  for (const Case& c : cases) {
    dir_.write("t.dic", c.bytes);
    PdDbRequest request = db_request("t.dic", kPdTypeDetect);
    uint16_t did = open(request);
    if (c.type == 0) {
      EXPECT_EQ(did, 0);
      EXPECT_EQ(last_.status.statusCode, c.code);
    } else {
      ASSERT_NE(did, 0) << last_.status.statusCode;
      EXPECT_EQ(last_.type, c.type);
      EXPECT_EQ(close(did), 0);
    }
  }
  // A refused open leaves no number in use: the next open gets 1.
  EXPECT_EQ(open_new("after"), 1);
}

TEST_F(Dictionaries, UnknownTypesAndChecks) {
  for (int8_t type : {0, 6, 8}) {
    PdDbRequest request = db_request("x", type);
    EXPECT_EQ(PDdb(&request, kPdDbOpenEdit), 8);
    EXPECT_EQ(request.status.statusCode, kPdBadType);
  }
  PdDbRequest handle = db_request("x", kPdTypeNew);
  handle.useHandle = 1;
  handle.handle = -1;
  EXPECT_EQ(PDdb(&handle, kPdDbOpenEdit), 8);
  EXPECT_EQ(handle.status.statusCode, kPdOpenFailed);

  PdDbRequest operation = db_request("x", kPdTypeNew);
  EXPECT_EQ(PDdb(&operation, 7), 8);
  EXPECT_EQ(operation.status.statusCode, kPdUnknownOperation);

  PdDbRequest stranger = db_request("x", kPdTypeNew);
  stranger.application = 4;
  EXPECT_EQ(PDdb(&stranger, kPdDbOpenEdit), 8);
  EXPECT_EQ(stranger.status.statusCode, kPdNotRegistered);

  EXPECT_EQ(PDdb(nullptr, kPdDbClose), 8);

  uint16_t did = open_new("x");
  EXPECT_EQ(close(0), 8);
  EXPECT_EQ(last_.status.statusCode, kPdNotOpen);
  // The number after the one just opened gets a code of its own, unlike 0, which is reported as
  // not open.
  EXPECT_EQ(close(did + 1), 8);
  EXPECT_EQ(last_.status.statusCode, kPdNumberTooHigh);
}

// Type 6 on its own gives kPdBadType. A status that already has class 8 keeps its code, whereas
// class 4 is overwritten, so a caller that reuses a request after an error goes on seeing the old
// code until it resets the status.
TEST_F(Dictionaries, FirstErrorIsKept) {
  PdDbRequest request = db_request("x", 6);
  request.status.statusClass = 8;
  request.status.statusCode = kPdNotRegistered;
  EXPECT_EQ(PDdb(&request, kPdDbOpenEdit), 8);
  EXPECT_EQ(request.status.statusCode, kPdNotRegistered);
  request.status.statusClass = 4;
  request.status.statusCode = kPdStoreLow;
  EXPECT_EQ(PDdb(&request, kPdDbOpenEdit), 8);
  EXPECT_EQ(request.status.statusClass, 8);
  EXPECT_EQ(request.status.statusCode, kPdBadType);
}

TEST_F(Dictionaries, ChangedDictionaryClosesOnlyDroppingChanges) {
  uint16_t did = open_new("c.dic");
  ASSERT_EQ(add(did, "\xE4rger"), 0);
  // A refused close leaves the dictionary as it was, its language included.
  PdDbRequest refused = db_request("", 0);
  refused.did = did;
  refused.language = 25;
  EXPECT_EQ(PDdb(&refused, kPdDbClose), 8);
  EXPECT_EQ(refused.status.statusCode, kPdChanged);
  EXPECT_EQ(lookup("\xC4rger").size(), 1u);  // still open, still folding case
  EXPECT_EQ(close(did, kPdDbCloseDrop), 0);

  PdDbRequest never = db_request("n.dic", kPdTypeNew, kPdSaveNever);
  did = open(never);
  ASSERT_NE(did, 0);
  EXPECT_FALSE(dir_.exists("n.dic"));  // save form 6 creates no file
  ASSERT_EQ(add(did, "word"), 0);
  // With kPdSaveNever an added word does not block a plain close, which answered kPdChanged for
  // c.dic above.
  EXPECT_EQ(close(did), 0);
}

TEST_F(Dictionaries, ReadOnlyAndListingRefusals) {
  dir_.write("r.dic", "alpha\r\nbeta\r\n");
  uint16_t did = open(db_request("r.dic", kPdTypeDetect), kPdDbOpenReadOnly);
  ASSERT_NE(did, 0);
  EXPECT_EQ(save(did, "out.dic"), 8);
  EXPECT_EQ(last_.status.statusCode, kPdReadOnly);
  EXPECT_FALSE(dir_.exists("out.dic"));

  PdWordRequest list = word_request("", did);
  // The listing stays open until kPdOpEnd, and until then both close and save are refused. Save
  // answered kPdReadOnly before and now answers kPdCloseListing, so an open listing takes
  // precedence over the read-only refusal.
  ASSERT_EQ(PDword(&list, kPdKindSortedListing, kPdOpBegin), 0);
  EXPECT_EQ(close(did), 8);
  EXPECT_EQ(last_.status.statusCode, kPdCloseListing);
  EXPECT_EQ(save(did, "out.dic"), 8);
  EXPECT_EQ(last_.status.statusCode, kPdCloseListing);
  ASSERT_EQ(PDword(&list, kPdKindSortedListing, kPdOpEnd), 0);
  EXPECT_EQ(close(did), 0);
}

// While open, the dictionary keeps one temporary file in its directory besides t.dic, and close
// has to remove it.
TEST_F(Dictionaries, ReplacementFileLivesWithTheDictionary) {
  EXPECT_EQ(temporary_files(dir_.path()), 0);
  uint16_t did = open_new("t.dic");
  EXPECT_EQ(temporary_files(dir_.path()), 1);
  EXPECT_TRUE(dir_.exists("t.dic"));  // type 2 creates its file
  EXPECT_EQ(close(did), 0);
  EXPECT_EQ(temporary_files(dir_.path()), 0);
}

TEST_F(Dictionaries, StoreSizeOutOfRange) {
  PdDbRequest request = db_request("big.dic", kPdTypeNew);
  request.ramKilobytes = 96;
  EXPECT_EQ(open(request), 0);
  EXPECT_EQ(last_.status.statusCode, kPdNoMemory);
  EXPECT_EQ(temporary_files(dir_.path()), 0);
}

TEST_F(Dictionaries, AnotherApplicationsDictionaryIsNotOpenForIt) {
  uint16_t other = register_app();
  apps_.push_back(other);
  uint16_t did = open_new("mine.dic");
  ASSERT_NE(did, 0);
  // Close, save and edit from another application answer "not open".
  EXPECT_EQ(close(did, kPdDbCloseDrop, other), 8);
  EXPECT_EQ(last_.status.statusCode, kPdNotOpen);
  PdDbRequest request = db_request("x.dic", 0);
  request.did = did;
  request.application = other;
  EXPECT_EQ(PDdb(&request, kPdDbSaveStored), 8);
  EXPECT_EQ(request.status.statusCode, kPdNotOpen);
  PdEditRequest edit = edit_request(did, "word");
  edit.application = other;
  EXPECT_EQ(PDedit(&edit, kPdEditAdd), 8);
  EXPECT_EQ(edit.status.statusCode, kPdNotOpen);
  // Nor does it see it in lookups.
  ASSERT_EQ(add(did, "word"), 0);
  // The lookup passes 0 instead of a dictionary number. The word is stored by now, so finding
  // nothing shows that the search leaves out dictionaries opened by another application.
  PdWordRequest find = word_request("word", 0);
  find.application = other;
  EXPECT_EQ(PDword(&find, kPdKindLookup, kPdOpBegin), kPdNothingFound);
}

TEST_F(Dictionaries, UnusableHyphenCharactersAreRefused) {
  for (uint8_t hyphen : {'#', '\r', '\n', '\0'}) {
    PdDbRequest request = db_request("h.dic", kPdTypeNew);
    request.hyphenChar = hyphen;
    EXPECT_EQ(open(request), 0);
    EXPECT_EQ(last_.status.statusCode, kPdBadHeader);
  }
  PdDbRequest data = db_request("h.dic", kPdTypeNew);
  data.dataBytes = 13;
  EXPECT_EQ(open(data), 0);
  EXPECT_EQ(last_.status.statusCode, kPdBadHeader);
}

TEST_F(Dictionaries, CallersFileWithOffsetAndLength) {
  const std::string container = "XXXXXXXXXXalpha\r\nbeta\r\ngamma\r\n";
  dir_.write("box", container);
  // The leading :: is needed because a plain open in a test body means the fixture's method. The
  // descriptor stays the caller's and is closed after the dictionary.
  int fd = ::open(dir_.file("box").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  PdDbRequest request = db_request("", kPdTypeDetect);
  request.useHandle = 1;
  request.handle = fd;
  // Offset 10 skips the ten X bytes. "alpha\r\n" takes 7 bytes and "beta\r\n" 6, so the 13 byte
  // window ends just before gamma, which must not be found.
  request.offset = 10;
  request.length = 13;  // "alpha\r\nbeta\r\n"
  uint16_t did = open(request);
  ASSERT_NE(did, 0) << last_.status.statusCode;
  EXPECT_EQ(lookup("beta").size(), 1u);
  EXPECT_TRUE(lookup("gamma").empty());
  EXPECT_EQ(close(did), 0);
  ::close(fd);
}

}  // namespace
}  // namespace lingu::test
