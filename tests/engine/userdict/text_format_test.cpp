/*
 * Writes dictionary files byte by byte, opens them and compares what a save puts back, for the
 * header form, the older header line and plain word lists. The data goes from disk through the
 * reader into the in-memory store, is looked up or listed there, and returns to disk in storage
 * order or sorted. Failure tests check the status code and that the file on disk keeps its old
 * contents. A changed dictionary has to be saved before a plain close is accepted. The last test
 * calls the line and number parsers directly.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/userdict/text_format.h"
#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {
namespace {

using TextForm = UserDictTest;

// A header line with the given count of negative entries and 2 data bytes.
std::string header(int negatives) {
  // The fields are separated by '#', so the hyphen character, here '=', cannot be '#' itself. The
  // second number is the language, 16.
  return "#HEADER START#2#16#3#4#=#300#65535#7#" + std::to_string(negatives) +
         "#2#HEADER END#\r\n";
}
const std::string kHeader = header(0);

TEST_F(TextForm, HeaderFormRoundTrip) {
  const std::string file = kHeader +
                           "#colour#0#0A1F\r\n"
                           "#Paris#0#0000\r\n"
                           "#NaCl#0#0102\r\n"
                           "#H=a=us#0#FFFF\r\n"
                           "#teh#1#0000#the\r\n"
                           "#empty#1#0000#\r\n";
  // The header is exchanged for one that announces 2 negative entries, matching the lines of "teh"
  // and "empty", whose flag is 1.
  uint16_t did = open_file("a.dic", header(2) + file.substr(kHeader.size()));
  ASSERT_NE(did, 0) << last_.status.statusCode;
  EXPECT_EQ(last_.type, kPdTypeText);
  EXPECT_EQ(last_.negativeCount, 2);
  ASSERT_EQ(save(did, "b.dic"), 0) << last_.status.statusCode;
  // Saved in storage order: the same lines, perhaps in another order.
  const std::string saved = dir_.read("b.dic");
  EXPECT_EQ(saved.substr(0, kHeader.size()), header(2));
  for (const char* line : {"#colour#0#0A1F\r\n", "#Paris#0#0000\r\n", "#NaCl#0#0102\r\n",
                           "#H=a=us#0#FFFF\r\n", "#teh#1#0000#the\r\n", "#empty#1#0000#\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  // Sizes can be compared although the headers differ, since "0" and "2" both take one character.
  // With each line found above, an equal size rules out extra lines.
  EXPECT_EQ(saved.size(), file.size());

  // Read back, the entries are the same.
  uint16_t again = open(db_request("b.dic", kPdTypeDetect));
  ASSERT_NE(again, 0);
  auto paris = lookup("paris", 0, again);
  ASSERT_EQ(paris.size(), 1u);
  // Class 1 stands for a capital first letter only. The lookup itself was made in small letters.
  EXPECT_EQ(paris[0].caseClass, 1);
  auto haus = lookup("haus", 0, again);
  ASSERT_EQ(haus.size(), 1u);
  // "H=a=us" has points after its first and second letters: 0x80000000 + 0x40000000.
  EXPECT_EQ(haus[0].hyphens.bits[0], 0xC0000000u);
  EXPECT_EQ(haus[0].data.substr(0, 2), "\xFF\xFF");
  auto teh = lookup("teh", 0, again);
  ASSERT_EQ(teh.size(), 1u);
  EXPECT_EQ(teh[0].negative, 1);
  EXPECT_EQ(replacement_of(teh[0]), "the");
  auto colour = lookup("colour", 0, again);
  ASSERT_EQ(colour.size(), 1u);
  EXPECT_EQ(colour[0].data.substr(0, 2), std::string("\x0A\x1F"));
}

TEST_F(TextForm, SortedWordListSave) {
  uint16_t did = open_new("w.dic");
  for (const char* w : {"zebra", "Apfelbaum", "apfel", "H=a=us"}) ASSERT_EQ(add(did, w), 0);
  ASSERT_EQ(save(did, "w.dic", kPdSaveWordList, kPdDbSaveSorted), 0);
  // Sorting folds case and steps over the marks, yet the saved lines carry both. "Apfelbaum"
  // follows "apfel" because it is longer.
  EXPECT_EQ(dir_.read("w.dic"), "apfel\r\nApfelbaum\r\nH=a=us\r\nzebra\r\n");
  // The store is hashed again afterwards: lookups still work, the close is free.
  EXPECT_EQ(lookup("apfelbaum").size(), 1u);
  EXPECT_EQ(close(did), 0);
}

TEST_F(TextForm, LongestWordWithEveryHyphenPointRoundTrips) {
  std::string word;
  // 64 letters is the longest word accepted; with a mark after each it fills 128 bytes.
  for (int k = 0; k < 64; ++k) word += std::string(1, static_cast<char>('a' + k % 26)) + "=";
  ASSERT_EQ(word.size(), 128u);
  // The replacement text is at its limit as well: 2048 bytes are taken, while one more is refused
  // in the test of bad files.
  uint16_t did = open_file("long.dic", kHeader + "#" + word + "#0#0000#" +
                                            std::string(2048, 'r') + "\r\n");
  ASSERT_NE(did, 0) << last_.status.statusCode;
  auto listed = listing(did);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].word.size(), 64u);
  EXPECT_EQ(listed[0].hyphens.bits[0], 0xFFFFFFFFu);
  EXPECT_EQ(listed[0].hyphens.bits[1], 0xFFFFFFFFu);
  EXPECT_EQ(replacement_of(listed[0]).size(), 2048u);
  ASSERT_EQ(save(did, "long2.dic"), 0) << last_.status.statusCode;
  // With a single entry the storage order cannot vary, so the two files can be compared byte for
  // byte.
  EXPECT_EQ(dir_.read("long2.dic"), dir_.read("long.dic"));
}

TEST_F(TextForm, OlderHeaderLine) {
  // This header has fewer fields, and its entry line ends after the flag, with no data field.
  uint16_t did = open_file("o.dic", "#HEADER START#1#16#0#0#=#HEADER END#\r\n#Haus#0\r\n");
  ASSERT_NE(did, 0) << last_.status.statusCode;
  EXPECT_EQ(last_.language, 16);
  EXPECT_EQ(lookup("haus").size(), 1u);
}

TEST_F(TextForm, LineEndsEmptyLinesAndALastLineWithoutEnd) {
  // Line feed, carriage return and the pair of both each end a line. Empty lines and the line of
  // '=' alone give no entry, which leaves one, two, three and four.
  uint16_t did = open_file("l.txt", "one\n\ntwo\r\n\r\nthree\n\r====\r\rfour");
  ASSERT_NE(did, 0);
  EXPECT_EQ(listing(did).size(), 4u);
}

// Files the reader cannot take whole fail to open, with the reason.
TEST_F(TextForm, BadFilesFailCleanly) {
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t code;
  };
  const std::string longLine = std::string(3000, 'a') + "\r\n";
  // Several cases sit just past a limit: 65 letters where 64 fit, 13 data bytes where 12 do, and
  // six hex digits where two data bytes take four. The binary case passes its length of 8, because
  // a plain literal would end at the embedded zero.
  const Case cases[] = {
      {"line too long", longLine, kPdLongLine},
      {"65 letters in a word list", std::string(65, 'a'), kPdBadEntryLine},
      {"65 letters in a text dictionary", kHeader + "#" + std::string(65, 'a') + "#0#0000\r\n",
       kPdBadEntryLine},
      {"entry line without '#'", kHeader + "word\r\n", kPdBadEntryLine},
      {"replacement over 2048 bytes", kHeader + "#w#1#0000#" + std::string(2049, 'r') + "\r\n",
       kPdBadEntryLine},
      {"too many data digits", kHeader + "#w#0#000000\r\n", kPdBadEntryLine},
      {"binary inside", kHeader + std::string("#w\0x#0\r\n", 8), kPdBadEntryLine},
      {"entry line first", "#HEADER START#2#16#3#4#=#300#65535#7#1#2#HEADER END\r\n#w#0\r\n",
       kPdBadHeader},
      {"no header end", "#HEADER START#2#16#0#0#=#0#0#0#0#0#HEADER EN\r\n", kPdBadHeader},
      {"data bytes above 12", "#HEADER START#2#16#0#0#=#0#0#0#0#13#HEADER END#\r\n",
       kPdBadHeader},
      {"'#' as hyphen", "#HEADER START#2#16#0#0###0#0#0#0#0#HEADER END#\r\n", kPdBadHeader},
      {"letters in a number", "#HEADER START#2#1x#0#0#=#0#0#0#0#0#HEADER END#\r\n",
       kPdBadHeader},
      {"language above 255", "#HEADER START#2#256#0#0#=#0#0#0#0#0#HEADER END#\r\n",
       kPdBadHeader},
      {"no conversion table", "#HEADER START#2#25#0#0#=#0#0#0#0#0#HEADER END#\r\n#w#0\r\n",
       kPdNoConversion},
  };
  // Each case overwrites the same file. A failed open returns 0 as dictionary number and must
  // leave the bytes on disk alone.
  for (const Case& c : cases) {
    dir_.write("bad.dic", c.bytes);
    EXPECT_EQ(open(db_request("bad.dic", kPdTypeDetect)), 0) << c.what;
    EXPECT_EQ(last_.status.statusClass, 8) << c.what;
    EXPECT_EQ(last_.status.statusCode, c.code) << c.what;
    EXPECT_EQ(dir_.read("bad.dic"), c.bytes) << c.what;
  }
  // Nothing stays open.
  EXPECT_EQ(open_new("fine.dic"), 1);
}

TEST_F(TextForm, SignedHeaderValueAndLowerCaseHex) {
  uint16_t did = open_file("s.dic", kHeader + "#w#0#0a00\r\n");
  ASSERT_NE(did, 0);
  auto w = lookup("w");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(w[0].data[0]), 42);  // '0','a' is 0 * 16 + ('a' - 55)
  ASSERT_EQ(save(did, "s2.dic"), 0);
  EXPECT_EQ(dir_.read("s2.dic").substr(0, kHeader.size()), kHeader);  // 65535 written back
}

TEST_F(TextForm, FailedSaveKeepsTheOldFile) {
  const std::string old = kHeader + "#keep#0#0000\r\n";
  dir_.write("keep.dic", old);
  uint16_t did = open_new("new.dic");
  ASSERT_EQ(add(did, "word"), 0);
  ASSERT_EQ(add(did, "\xE4rger"), 0);
  // A language without a conversion table fails half-way through the save.
  PdDbRequest request = db_request("keep.dic", 0, kPdSaveText);
  request.did = did;
  // The language applies to this save request only; it sends the conversion to a table that does
  // not exist.
  request.language = 25;
  EXPECT_EQ(PDdb(&request, kPdDbSaveStored), 8);
  EXPECT_EQ(request.status.statusCode, kPdNoConversion);
  EXPECT_EQ(dir_.read("keep.dic"), old);
  EXPECT_EQ(lookup("\xC4rger").size(), 1u);  // the dictionary keeps its own language
  // No temporary file is left beside it: only the replacement-text file.
  EXPECT_EQ(temporary_files(dir_.path()), 1);
  // A directory that cannot be written keeps the old file too.
  chmod(dir_.path().c_str(), 0500);
  // The request is built afresh to drop language 25; otherwise the save would fail for the old
  // reason and not for the folder's permissions.
  request = db_request("keep.dic", 0, kPdSaveText);
  request.did = did;
  // The superuser may write to a folder despite mode 0500, so the check would fail there and is
  // skipped.
  const bool privileged = geteuid() == 0;
  if (!privileged) {
    EXPECT_EQ(PDdb(&request, kPdDbSaveStored), 8);
    EXPECT_EQ(dir_.read("keep.dic"), old);
  }
  // Write permission has to return before the last save, which creates a file in this folder.
  chmod(dir_.path().c_str(), 0700);
  // The store stays changed, so the close is still refused.
  EXPECT_EQ(close(did), 8);
  EXPECT_EQ(last_.status.statusCode, kPdChanged);
  ASSERT_EQ(save(did, "keep.dic"), 0);
  // The entry line ends straight after the flag, without a data field.
  EXPECT_NE(dir_.read("keep.dic").find("#word#0\r\n"), std::string::npos);
  EXPECT_EQ(close(did), 0);
}

TEST_F(TextForm, SaveKeepsThePermissionsOfTheFileItReplaces) {
  dir_.write("p.dic", "old\r\n");
  // The mode is set explicitly so that the result does not depend on the umask of the test run.
  chmod(dir_.file("p.dic").c_str(), 0640);
  uint16_t did = open(db_request("p.dic", kPdTypeDetect));
  ASSERT_EQ(add(did, "new"), 0);
  ASSERT_EQ(save(did, "p.dic", kPdSaveWordList), 0);
  struct stat info;
  ASSERT_EQ(stat(dir_.file("p.dic").c_str(), &info), 0);
  // The mask removes the file type bits, which st_mode carries as well.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(TextLines, EntryLineFields) {
  // The buffers match the format's limits plus a terminator: 128 bytes of marked word, 2048 of
  // replacement, and 24 hex digits for 12 data bytes.
  unsigned char word[129];
  unsigned char replacement[2049];
  char data[25];
  // Set to 9, a value the parser does not return here, so that the checks show the outputs were
  // really written.
  uint8_t hasReplacement = 9, negative = 9;
  uint16_t length = 9;
  EXPECT_EQ(PDasparse("#teh#1#the", word, &hasReplacement, &negative, replacement, &length, 0,
                      data),
            0);
  EXPECT_STREQ(reinterpret_cast<char*>(word), "teh");
  EXPECT_EQ(negative, 1);
  EXPECT_EQ(hasReplacement, 1);
  EXPECT_STREQ(reinterpret_cast<char*>(replacement), "the");
  EXPECT_EQ(length, 3);
  // With a data size of 2 the third field is data. It is handed back as hex text, not yet
  // converted.
  EXPECT_EQ(PDasparse("#colour#0#0A1F", word, &hasReplacement, &negative, replacement, &length, 2,
                      data),
            0);
  EXPECT_STREQ(data, "0A1F");
  EXPECT_EQ(hasReplacement, 0);
  EXPECT_EQ(PDasparse("word", word, &hasReplacement, &negative, replacement, &length, 0, data), 8);
  // An empty flag field is accepted and counts as not negative.
  EXPECT_EQ(PDasparse("#w#", word, &hasReplacement, &negative, replacement, &length, 0, data), 0);
  EXPECT_EQ(negative, 0);

  uint16_t value = 0;
  // Digits are read up to the first other character, and the value wraps at 16 bits: 65537 - 65536
  // = 1. Without a leading digit the result is 0.
  PDatoi("65537x", &value);
  EXPECT_EQ(value, 1);
  PDatoi("x1", &value);
  EXPECT_EQ(value, 0);
  uint8_t byte = 0;
  // The byte form wraps at 256 in the same way: 257 - 256 = 1.
  PDatobyte("257", &byte);
  EXPECT_EQ(byte, 1);
}

}  // namespace
}  // namespace lingu::test
