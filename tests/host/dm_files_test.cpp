// The outside German engine stand-in's file readers and its calls: sound
// files are read, damaged ones are refused whole, and an engine without
// data answers that its calls did not run.
#include <gtest/gtest.h>

#include <string>

#include "host/dm-engine/dm_engine.h"
#include "host/dm-engine/dm_files.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {
namespace {

TEST(DmFiles, SoundFiles) {
  TempDir dir;
  // The lines end in both CRLF and LF, with a comment and a blank line between. After C++
  // unescaping the script fields still hold backslash escapes for the reader to decode: \t is a
  // tab, \x41 is A and a doubled backslash is one.
  dir.write("dt40.bin",
            "dt40 1\r\n# a comment\n\ncorrect\tStra\xc3\x9f" "e\nwrong\tZuker\tZucker\tZunder\nscript\t*\t0\t1\t  \\t\t\\x41\\\\\n");
  dm::SpellData spelling;
  std::string error;
  ASSERT_TRUE(dm::ReadSpellFile(dir.file("dt40.bin"), spelling, error)) << error;
  // Correct and wrong words share one map: one entry from the correct line and one from the wrong
  // line, whose further fields are its proposals.
  EXPECT_EQ(spelling.words.size(), 2u);
  // The file is UTF-8 and the words are kept in a single-byte encoding, so C3 9F is looked up as
  // DF.
  EXPECT_EQ(spelling.words.count("Stra\xdf" "e"), 1u);  // Windows-1252
  EXPECT_EQ(spelling.words["Zuker"].proposals, (std::vector<std::string>{"Zucker", "Zunder"}));
  // The two leading spaces survive, so fields must not be trimmed.
  EXPECT_EQ(spelling.scripts["*"].charr, "  \t");
  EXPECT_EQ(spelling.scripts["*"].errtp, "A\\");

  // One file serves both readers: each takes its own kind of line and must pass over the other's.
  // A break line with no positions, as for Haus, is valid.
  dir.write("dhco40", "dhco40 1\nbreak\tZucker\t2:6:k\nbreak\tHaus\nsynonyms\tHaus\tHaus: Geb\xc3\xa4ude=Bau\n");
  dm::BreakData breaks;
  ASSERT_TRUE(dm::ReadBreakFile(dir.file("dhco40"), breaks, error)) << error;
  // An ASSERT, because the next lines index element 0 and would read past an empty vector. The
  // entry 2:6:k reads as position, type and character.
  ASSERT_EQ(breaks.words["Zucker"].size(), 1u);
  EXPECT_EQ(breaks.words["Zucker"][0].position, 2);
  EXPECT_EQ(breaks.words["Zucker"][0].type, 6);
  EXPECT_EQ(breaks.words["Zucker"][0].character, 'k');
  dm::SynonymData synonyms;
  ASSERT_TRUE(dm::ReadSynonymFile(dir.file("dhco40"), synonyms, error)) << error;
  // Everything after the second tab is one text; its colon and equals sign are not split.
  EXPECT_EQ(synonyms.words["Haus"], "Haus: Geb\xe4ude=Bau");
}

TEST(DmFiles, DamagedSpellingFiles) {
  const std::string longLine = "correct\t" + std::string(5000, 'a');
  std::string proposals21 = "wrong\tx";
  for (int i = 0; i < 21; ++i) proposals21 += "\tp";
  const char* const cases[] = {
      "",
      "dt4",
      "dt40 2\ncorrect\tHaus\n",
      "dt40 1\nmaybe\tHaus\n",
      "dt40 1\ncorrect\n",
      "dt40 1\ncorrect\t\n",
      "dt40 1\ncorrect\t\xc3\n",             // a truncated character
      "dt40 1\ncorrect\t\xc0\xaf\n",         // an overlong one
      "dt40 1\ncorrect\t\xc5\x81\xc3\xb3\x64\xc5\xba\n",  // Polish letters outside Windows-1252
      "dt40 1\ncorrect\t\xf0\x9f\x98\x80\n",
      "dt40 1\ncorrect\tHa\x01us\n",
      "dt40 1\nwrong\tHauss\t\n",
      "dt40 1\nscript\t*\t0\t1\tR\n",
      "dt40 1\nscript\t*\tzero\t1\tR\tSG\n",
      "dt40 1\nscript\t*\t0\t99999999999\tR\tSG\n",
      "dt40 1\nscript\t*\t0\t1\t\\x4\tSG\n",
      "dt40 1\nscript\t*\t0\t1\t\\q\tSG\n",
      "dt40 1\nscript\t*\t0\t1\tR\tSG\\\n",
  };
  TempDir dir;
  std::vector<std::string> all(std::begin(cases), std::end(cases));
  // A word of 41 letters, and below it a proposal of 49, must be refused for length, as both lines
  // are otherwise well formed.
  all.push_back("dt40 1\ncorrect\t" + std::string(41, 'a') + "\n");
  all.push_back("dt40 1\nwrong\tHauss\t" + std::string(49, 'a') + "\n");
  all.push_back("dt40 1\nscript\t*\t0\t1\tR\tSG\t" + std::string(51, 'a') + "\n");
  all.push_back("dt40 1\n" + longLine + "\n");
  all.push_back(proposals21 + "\n");
  // The explicit length keeps the NUL inside the string; built from the bare literal it would end
  // at "Ha". The 20 bytes are 7 for the header line, 8 for the keyword and tab and 5 for the word,
  // without the final newline.
  all.push_back(std::string("dt40 1\ncorrect\tHa\0us\n", 20));
  // One comment line of 5 MiB (5 << 20 bytes), so only its size can be the reason for refusal.
  all.push_back("dt40 1\n" + std::string(5u << 20, '#'));
  for (const std::string& bytes : all) {
    dir.write("dt40.bin", bytes);
    dm::SpellData spelling;
    // The entry put in beforehand shows that a failed read also clears what the caller's object
    // already held, rather than just adding nothing to it.
    spelling.words["left"] = {};
    std::string error;
    // Only the first 60 bytes are printed, as one case is megabytes long.
    EXPECT_FALSE(dm::ReadSpellFile(dir.file("dt40.bin"), spelling, error)) << bytes.substr(0, 60);
    EXPECT_TRUE(spelling.words.empty() && spelling.scripts.empty());
    EXPECT_FALSE(error.empty());
  }
  dm::SpellData spelling;
  std::string error;
  EXPECT_FALSE(dm::ReadSpellFile(dir.file("missing"), spelling, error));
  EXPECT_FALSE(dm::ReadSpellFile(dir.path(), spelling, error));  // a folder
}

TEST(DmFiles, DamagedBreakFiles) {
  // Makes 131 numbers, the leading 0 and 130 ones, for the script case that has too many values.
  std::string values = "0";
  for (int i = 0; i < 130; ++i) values += ",1";
  // Break positions must lie inside the word and rise strictly, so Silbe with 2 then 1, or with 2
  // twice, is damaged. Type 6 takes exactly one character, and type 7 is out of range.
  const std::string cases[] = {
      "dhco40 1\nbreak\tHaus\t4:0\n",      // at the last letter
      "dhco40 1\nbreak\tHaus\t-1:0\n",
      "dhco40 1\nbreak\tHaus\t1:7\n",
      "dhco40 1\nbreak\tHaus\t1:6\n",      // type 6 needs a character
      "dhco40 1\nbreak\tHaus\t1:6:kk\n",
      "dhco40 1\nbreak\tHaus\t1\n",
      "dhco40 1\nbreak\tHaus\t1:x\n",
      "dhco40 1\nbreak\tSilbe\t2:0\t1:0\n",  // out of order
      "dhco40 1\nbreak\tSilbe\t2:0\t2:0\n",
      "dhco40 1\nbreaks\tHaus\n",
      "dhco40 1\nscript\tHaus\t0\t1\t1\t0\t0\t2\t4\n",
      "dhco40 1\nscript\tHaus\t0\t1\t1\t0\t0\t2\t4\t1,,2\n",
      "dhco40 1\nscript\tHaus\t0\t1\t1\t0\t0\t2\t4\t" + values + "\n",
      "dhco40 1\nsynonyms\tHaus\n",
      "dt40 1\n",
  };
  TempDir dir;
  for (const std::string& bytes : cases) {
    dir.write("dhco40", bytes);
    dm::BreakData breaks;
    dm::SynonymData synonyms;
    std::string error;
    const bool breaksRead = dm::ReadBreakFile(dir.file("dhco40"), breaks, error);
    const bool synonymsRead = dm::ReadSynonymFile(dir.file("dhco40"), synonyms, error);
    // The two parts refuse a file together, or only the part whose lines
    // are damaged; nothing of a refused part is kept.
    EXPECT_FALSE(breaksRead && synonymsRead) << bytes;
    // Read the || as "if refused, then empty". A part that was read may keep its entries, as the
    // breaks can when only a synonyms line is damaged.
    EXPECT_TRUE(breaksRead || (breaks.words.empty() && breaks.scripts.empty())) << bytes;
    EXPECT_TRUE(synonymsRead || synonyms.words.empty()) << bytes;
  }
}

TEST(DmEngine, WithoutDataNoCallRuns) {
  TempDir dir;
  dir.write("dt40.bin", "dt40 1\ncorrect\tHaus\n");
  dir.write("dhco40", "dhco40 1\nbreak\tHaus\t2:0\nsynonyms\tHaus\tHaus: Bau\n");
  // The directories are set through free functions and stay in force for later calls, so each
  // change of folder below has to set them again.
  SetDT_dtpath(dir.path());
  SetDH_dhpath(dir.path());
  SetDS_dhpath(dir.path());
  // The return value tells only whether the call ran; the errors found are counted by GetDT_errm.
  // A misspelt Hauss therefore still returns 0, with a count of 1.
  EXPECT_EQ(DT_DTECT(40, "A, Haus", 3, 1), 0);
  EXPECT_EQ(GetDT_errm(), 0);
  EXPECT_EQ(DT_DTECT(40, "A, Hauss", 3, 1), 0);
  EXPECT_EQ(GetDT_errm(), 1);
  // The text is exactly 8 characters, so a text as long as the given size is already refused.
  EXPECT_NE(DT_DTECT(8, "A, Hauss", 3, 1), 0);  // longer than the buffer
  SetDH_eol(32767);
  EXPECT_EQ(DH_DHYPH(40, "Haus"), 0);
  EXPECT_EQ(GetDH_cap(), 4);
  EXPECT_EQ(DS_DSYNO(40, "Haus"), "Haus: Bau");
  // Relative and empty directories are never read: nothing is taken from
  // the current folder.
  for (const char* directory : {"", "data/", ".", "relative"}) {
    SetDT_dtpath(directory);
    SetDH_dhpath(directory);
    SetDS_dhpath(directory);
    EXPECT_NE(DT_DTECT(40, "A, Haus", 3, 1), 0);
    // A call that did not run must report no errors, not the count of some earlier call.
    EXPECT_EQ(GetDT_errm(), 0);
    EXPECT_NE(DH_DHYPH(40, "Haus"), 0);
    // This call returns the text itself, so an empty string is how it shows that nothing was found
    // or read.
    EXPECT_EQ(DS_DSYNO(40, "Haus"), "");
  }
  // The same folder held a sound file before. Setting the directory again must lead to the new,
  // damaged contents being read, not to the earlier words being reused.
  dir.write("dt40.bin", "dt40 1\nwrong\n");
  SetDT_dtpath(dir.path());
  EXPECT_NE(DT_DTECT(40, "A, Haus", 3, 1), 0);
}

}  // namespace
}  // namespace lingu::test
