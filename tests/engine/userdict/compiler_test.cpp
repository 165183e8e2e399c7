// The dictionary compiler: text to compressed and back, merges, work files,
// refusals and failures.
#include <signal.h>
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/userdict/compiler.h"
#include "engine/userdict/compression.h"
#include "engine/userdict/external_sort.h"
#include "engine/userdict/formatted_text.h"
#include "engine/userdict/text_format.h"
#include "tests/engine/userdict/compressed_fixture.h"

namespace lingu::test {
namespace {

using Compiler = CompressedTest;

// Builds a header line whose last two values are the negative count and the data bytes per entry.
// Each data byte is two hexadecimal digits in an entry's data field, so header(2, 2) goes with
// fields such as 0A1F.
std::string header(int negatives, int dataBytes) {
  return "#HEADER START#2#16#3#4#=#300#65535#7#" + std::to_string(negatives) + "#" +
         std::to_string(dataBytes) + "#HEADER END#\r\n";
}

TEST_F(Compiler, TextToCompressedAndBackKeepsEveryField) {
  // The literal is split after \xDF because a hexadecimal escape takes in every hexadecimal digit
  // that follows, and the letter e is one.
  const std::string text = header(2, 2) +
                           "#teh#1#0000#the\r\n"
                           "#Paris#0#0000\r\n"
                           "#colour#0#0A1F\r\n"
                           "#NaCl#0#0102\r\n"
                           "#H=a=us#0#FFFF\r\n"
                           "#Strasse#1#0000#Stra\xDF" "e\r\n";
  ASSERT_EQ(compile_text(text, "d.sd"), 0) << last_comp_.status.statusCode;
  // Only the output stays: no work file, no temporary file.
  EXPECT_EQ(files(), (std::vector<std::string>{"d.sd", "in.dic"}));
  const std::string back = list_back("d.sd");
  ASSERT_FALSE(back.empty()) << last_comp_.status.statusCode;
  // The header values of the text come back (the two bytes a compressed file
  // does not keep as 0), with the negative count and the data bytes.
  EXPECT_EQ(header_of(back), "#HEADER START#2#16#0#0#=#300#65535#7#2#2#HEADER END#\r\n");
  // The entries return in sorted order, not in the order of the input: capitals do not count, so
  // colour comes before H=a=us and Paris before teh.
  EXPECT_EQ(entry_lines(back), (std::vector<std::string>{"#colour#0#0A1F", "#H=a=us#0#FFFF",
                                                         "#NaCl#0#0102", "#Paris#0#0000",
                                                         "#Strasse#1#0000#Stra\xDF" "e",
                                                         "#teh#1#0000#the"}));
}

TEST_F(Compiler, CompressedOutputNamesAndWorkFiles) {
  struct Case {
    const char* outName;
    const char* output;
  };
  // A name without an extension gets .sd. A dot at the very start does not count as one, so
  // .hidden becomes .hidden.sd, while my.dict is kept as it is.
  const Case cases[] = {{"plain", "plain.sd"}, {"my.dict", "my.dict"}, {".hidden", ".hidden.sd"}};
  for (const Case& c : cases) {
    ASSERT_EQ(compile_text(header(0, 0) + "#word#0\r\n", c.outName), 0) << c.outName;
    EXPECT_TRUE(dir_.exists(c.output)) << c.outName;
    EXPECT_EQ(files().size(), 2u) << c.outName;
    // The output is removed so that the next case again expects just two files, in.dic and its own
    // output.
    std::remove(dir_.file(c.output).c_str());
  }
}

TEST_F(Compiler, RefusalsLeaveNothingBehind) {
  dir_.write("taken.sd", "mine");
  // The name taken has no extension, so the clash is with the completed name, taken.sd.
  EXPECT_EQ(compile_text(header(0, 0) + "#word#0\r\n", "taken"), 8);
  EXPECT_EQ(last_comp_.status.statusCode, kPdOutputExists);
  EXPECT_EQ(dir_.read("taken.sd"), "mine");
  // A work file's name that is taken refuses the compile and is left alone.
  dir_.write("other.cnt", "mine too");
  EXPECT_EQ(compile_text(header(0, 0) + "#word#0\r\n", "other"), 8);
  EXPECT_EQ(last_comp_.status.statusCode, kPdOutputExists);
  EXPECT_EQ(dir_.read("other.cnt"), "mine too");
  EXPECT_FALSE(dir_.exists("other.sd"));
  EXPECT_EQ(files(), (std::vector<std::string>{"in.dic", "other.cnt", "taken.sd"}));

  // 7 is good as an input type, for compressed files of the older form, but not as an output type.
  PdCompRequest r = comp_request("in.dic", kTextType, "x", 7);
  EXPECT_EQ(PDcomp(&r), 8);
  EXPECT_EQ(r.status.statusCode, kPdBadOutType);
  EXPECT_EQ(PDcomp(nullptr), 8);
  // A header line that cannot be read.
  EXPECT_EQ(compile_text("#HEADER START#2#16#HEADER END#\r\n#word#0\r\n", "bad"), 8);
  EXPECT_EQ(last_comp_.status.statusCode, kPdBadHeader);
  // The list is the same as before the last three calls, so a refusal for a bad type or header
  // also creates nothing.
  EXPECT_EQ(files(), (std::vector<std::string>{"in.dic", "other.cnt", "taken.sd"}));
}

TEST_F(Compiler, FailedWriteLeavesNoOutputAndNoWorkFiles) {
  std::string text = header(0, 0);
  // Each line is 15 bytes, about 300,000 bytes in all, far beyond the 64 KB limit set below. The
  // input is written before the limit is lowered, since the limit would hold for that write too.
  for (int k = 0; k < 20000; ++k) text += "#word" + std::to_string(100000 + k) + "#0\r\n";
  dir_.write("in.dic", text);
  // Every write beyond 64 KB fails while the limit holds.
  struct sigaction ignore {};
  struct sigaction old {};
  // By default this signal ends the process. With it ignored, a write beyond the limit fails with
  // an error that the compiler can see and answer.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the saved value can be put back
  // without special rights.
  small.rlim_cur = 65536;
  setrlimit(RLIMIT_FSIZE, &small);
  last_comp_ = comp_request("in.dic", kTextType, "big", kCompressedType);
  // The answer is only stored here. Limit and signal handling belong to the whole process, so both
  // are restored before anything is checked or reported.
  const int32_t answer = PDcomp(&last_comp_);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(answer, 8);
  EXPECT_NE(last_comp_.status.statusCode, 0);
  EXPECT_EQ(files(), (std::vector<std::string>{"in.dic"}));
}

TEST_F(Compiler, HeaderLineLongerThan64Bytes) {
  // The line is 67 bytes with its line end, more than a reader of 64-byte pieces gets in one call.
  // Its last value, 12 data bytes, calls for the 24 digits of the entry below.
  const std::string head =
      "#HEADER START#2#16#255#255#=#65535#65535#255#65535#12#HEADER END#\r\n";
  ASSERT_GT(head.size(), 66u);
  ASSERT_EQ(compile_text(head + "#alpha#0#000000000000000000000001\r\n", "h.sd"), 0)
      << last_comp_.status.statusCode;
  const std::string back = list_back("h.sd");
  EXPECT_EQ(entry_lines(back), (std::vector<std::string>{"#alpha#0#000000000000000000000001"}));
  // The negative count is taken from the entries, not from the input's header: 65535 goes in and 0
  // comes back.
  EXPECT_EQ(header_of(back), "#HEADER START#2#16#0#0#=#65535#65535#255#0#12#HEADER END#\r\n");
}

TEST_F(Compiler, BeginningTableBeyondItsLimitIsRefused) {
  // Some 30,000 distinct random beginnings need a table far above 32767 bytes.
  std::string text = header(0, 0);
  uint32_t state = 1;
  std::vector<std::string> words;
  for (int k = 0; k < 30000; ++k) {
    std::string w;
    for (int n = 0; n < 5; ++n) {
      // The state starts at 1 and wraps as an unsigned 32-bit number, so each run makes the same
      // words. The letter is taken from the upper bits because the low bits of such a generator
      // repeat after short periods.
      state = state * 1103515245u + 12345u;
      w += static_cast<char>('a' + (state >> 16) % 26);
    }
    words.push_back(w);
  }
  for (const std::string& w : words) text += "#" + w + "#0\r\n";
  EXPECT_EQ(compile_text(text, "big"), 8);
  // The compile fails with the code for a full store, and the line below shows that nothing is
  // left of the attempt.
  EXPECT_EQ(last_comp_.status.statusCode, kPdStoreFull);
  EXPECT_EQ(files(), (std::vector<std::string>{"in.dic"}));
}

TEST_F(Compiler, HyphenCharactersOfInputAndOutput) {
  // The input's own hyphen character marks its hyphenation points; the
  // output's is the request's.
  const std::string text = "#HEADER START#2#16#0#0#-#0#0#0#0#0#HEADER END#\r\n#hy-phen#0\r\n";
  ASSERT_EQ(compile_text(text, "h.sd"), 0) << last_comp_.status.statusCode;
  // list_back asks for = as the output's hyphen character, so the point marked - in the input
  // comes back as =.
  EXPECT_EQ(entry_lines(list_back("h.sd")), (std::vector<std::string>{"#hy=phen#0"}));
  PdCompRequest r = comp_request("h.sd", kCompressedType, "h.dic", kTextType);
  r.hyphenChar = '~';
  ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
  EXPECT_EQ(dir_.read("h.dic"), "#HEADER START#2#16#0#0#~#0#0#0#0#0#HEADER END#\r\n#hy~phen#0\r\n");
  // Output types 0 and 6 are compressed too.
  for (uint8_t type : {0, 6}) {
    r = comp_request("h.dic", kTextType, "t" + std::to_string(type), type);
    ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
    EXPECT_TRUE(dir_.exists("t" + std::to_string(type) + ".sd"));
  }
}

TEST_F(Compiler, EmptyDictionary) {
  ASSERT_EQ(compile_text(header(0, 0), "e.sd"), 0) << last_comp_.status.statusCode;
  const std::string file = dir_.read("e.sd");
  // One block of no entries while the block count is 0.
  EXPECT_EQ(static_cast<unsigned char>(file[502]) * 256 + static_cast<unsigned char>(file[503]), 0);
  // The first block follows the 1024-byte header. The length is passed because a string built from
  // the literal alone would stop at its first zero byte and be empty.
  EXPECT_EQ(file.substr(1024, 2), std::string("\0\0", 2));
  PdDbRequest request = db_request("e.sd", kPdTypeDetect);
  const uint16_t did = open(request, kPdDbOpenReadOnly);
  ASSERT_NE(did, 0) << last_.status.statusCode;
  EXPECT_EQ(last_.type, kPdTypeCompressed);
  // An empty dictionary still opens and can be searched: a lookup finds nothing instead of failing
  // on the block without entries.
  EXPECT_TRUE(lookup("word", 0, did).empty());
  EXPECT_EQ(last_answer_, kPdNothingFound);
  EXPECT_TRUE(listing(did).empty());
  EXPECT_EQ(close(did), 0);
  EXPECT_EQ(list_back("e.sd"), "#HEADER START#2#16#0#0#=#300#65535#7#0#0#HEADER END#\r\n");
}

TEST_F(Compiler, WordListAndTextOutputs) {
  // The input has a blank line and a last line ended by \n alone. The blank line makes no entry,
  // and Cherry is read like the others.
  dir_.write("in.txt", "Zebra\r\napple\nb=all\r\n\r\nCherry\n");
  PdCompRequest r = comp_request("in.txt", kWordListType, "out.dic", kTextType);
  ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
  EXPECT_EQ(dir_.read("out.dic"),
            "#HEADER START#2#16#0#0#=#0#0#0#0#0#HEADER END#\r\n"
            "#apple#0\r\n#b=all#0\r\n#Cherry#0\r\n#Zebra#0\r\n");
  r = comp_request("out.dic", kTextType, "out.txt", kWordListType);
  // The text dictionary read here marks its points with =, so b=all turns into b-all on the way
  // out.
  r.hyphenChar = '-';
  ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
  EXPECT_EQ(dir_.read("out.txt"), "apple\r\nb-all\r\nCherry\r\nZebra\r\n");
}

TEST_F(Compiler, MergeWithAndWithoutDuplicatesFile) {
  dir_.write("a.dic", header(1, 0) + "#apple#0\r\n#teh#1#the\r\n#Zoo#0\r\n");
  // Just apple is in both inputs. Apple differs from it by its capital and counts as an entry of
  // its own.
  dir_.write("b.dic", header(0, 2) + "#apple#0#0000\r\n#Apple#0#0A0B\r\n#mango#0#0000\r\n");
  PdCompRequest r = comp_request("a.dic", kTextType, "m.dic", kTextType);
  second(&r, "b.dic", kTextType, dir_.path());
  ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
  // Each text keeps its own fields: the replacement of the text without data
  // stays a replacement; the merged lines carry the longer data field.
  EXPECT_EQ(entry_lines(dir_.read("m.dic")),
            (std::vector<std::string>{"#apple#0#0000", "#apple#0#0000", "#Apple#0#0A0B",
                                      "#mango#0#0000", "#teh#1#0000#the", "#Zoo#0#0000"}));
  // The merged header carries 2 data bytes, the larger of the two inputs' values, which matches
  // the widened fields of the lines.
  EXPECT_EQ(header_of(dir_.read("m.dic")).find("#2#HEADER END#") != std::string::npos, true);

  r = comp_request("a.dic", kTextType, "n.sd", kCompressedType);
  second(&r, "b.dic", kTextType, dir_.path());
  // Naming a duplicates file changes the merge: one apple stays in the output and the other goes
  // to dups.txt. Without the name, as above, both stay in the output.
  std::strcpy(r.duplicatesName, "dups.txt");
  ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
  EXPECT_EQ(dir_.read("dups.txt"), "#apple#0#0000\r\n");
  EXPECT_EQ(entry_lines(list_back("n.sd")),
            (std::vector<std::string>{"#apple#0#0000", "#Apple#0#0A0B", "#mango#0#0000",
                                      "#teh#1#0000#the", "#Zoo#0#0000"}));
}

TEST_F(Compiler, MergeOfCompressedAndText) {
  ASSERT_EQ(compile_text(header(0, 0) + "#alpha#0\r\n#gamma#1#g\r\n", "c.sd"), 0);
  dir_.write("t.dic", header(0, 0) + "#beta#0\r\n#Delta#0\r\n");
  PdCompRequest r = comp_request("c.sd", kCompressedType, "m.sd", kCompressedType);
  second(&r, "t.dic", kTextType, dir_.path());
  ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
  // Entries from both inputs are put into one order, and gamma keeps its negative mark and
  // replacement after coming from the compressed side.
  EXPECT_EQ(entry_lines(list_back("m.sd")),
            (std::vector<std::string>{"#alpha#0", "#beta#0", "#Delta#0", "#gamma#1#g"}));
}

TEST_F(Compiler, ExternalSortOrder) {
  // Lines longer than a byte can count, up to the longest a line may be.
  const std::string longest(kPdMaxLine, 'y');
  const std::string middle = "m" + std::string(299, 'q');
  // The input mixes capitals, a hyphen mark and a blank line. The sorted output ignores the
  // capitals, so Zebra comes last, and drops the blank line.
  dir_.write("in.txt", "Zebra\r\n" + longest + "\r\napple\r\n" + middle + "\r\nb=all\r\n\r\n");
  int32_t in = -1;
  int32_t out = -1;
  ASSERT_EQ(SLOpen(dir_.path().c_str(), "in.txt", &in, kSlOpenReadOnly), 0);
  ASSERT_EQ(SLOpen(dir_.path().c_str(), "out.txt", &out, kSlOpenReadWrite | kSlOpenCreate), 0);
  EXPECT_EQ(PDExtSort(in, 0, 0, 0, out, dir_.path().c_str(), 0, SLLngToA(0), 0, 1), 0);
  SLClose(in);
  SLClose(out);
  EXPECT_EQ(dir_.read("out.txt"),
            "apple\r\nb=all\r\n" + middle + "\r\n" + longest + "\r\nZebra\r\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"in.txt", "out.txt"}));
  // A line one byte longer than that fails the sort.
  dir_.write("in.txt", "a\r\n" + longest + "y\r\n");
  ASSERT_EQ(SLOpen(dir_.path().c_str(), "in.txt", &in, kSlOpenReadOnly), 0);
  // out.txt still holds the first sort's result, so it is emptied on opening.
  ASSERT_EQ(SLOpen(dir_.path().c_str(), "out.txt", &out, kSlOpenReadWrite | kSlOpenTruncate), 0);
  // The sort answers with the reason itself, not with the general 8 that PDcomp gives. Its work
  // files are gone after this failure as well.
  EXPECT_EQ(PDExtSort(in, 0, 0, 0, out, dir_.path().c_str(), 0, SLLngToA(0), 0, 1), kPdLongLine);
  SLClose(in);
  SLClose(out);
  EXPECT_EQ(files(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_F(Compiler, ManyRunsMergeIntoOneSequence) {
  // About 2.5 MB of lines: some 40 runs, more than one merge buffer held.
  std::string text;
  std::vector<std::string> words;
  for (int k = 0; k < 60000; ++k) {
    std::string w = "w";
    // 7919 is prime and does not divide 60000, so k * 7919 modulo 60000 takes each number from 0
    // to 59999 exactly once, in scattered order: 0, 7919, 15838 and so on. There are no
    // duplicates, and the product stays within an int.
    w += std::to_string((k * 7919) % 60000);
    w.append(30, 'x');
    words.push_back(w);
    text += w + "\r\n";
  }
  dir_.write("in.txt", text);
  int32_t in = -1;
  int32_t out = -1;
  ASSERT_EQ(SLOpen(dir_.path().c_str(), "in.txt", &in, kSlOpenReadOnly), 0);
  ASSERT_EQ(SLOpen(dir_.path().c_str(), "out.txt", &out, kSlOpenReadWrite | kSlOpenCreate), 0);
  EXPECT_EQ(PDExtSort(in, 0, 0, 0, out, dir_.path().c_str(), 0, SLLngToA(0), 0, 1), 0);
  SLClose(in);
  SLClose(out);
  // Plain byte order can stand for the sort's own order because the words hold only digits and
  // lower-case letters, with no capitals or marks to ignore.
  std::sort(words.begin(), words.end());
  std::string expected;
  for (const std::string& w : words) expected += w + "\r\n";
  EXPECT_EQ(dir_.read("out.txt"), expected);
}

TEST_F(Compiler, HeaderLinesAndLineReader) {
  HeaderValues v{};
  // A shorter header line, ending after the hyphen character, is accepted too; the values it does
  // not give are 0.
  EXPECT_EQ(PDreadHead("#HEADER START#1#16#0#0#=#HEADER END#\r\n", &v), 303);
  EXPECT_EQ(v.language, 16);
  EXPECT_EQ(v.dataBytes, 0);
  // The hyphen character may be # itself. Of the three # after the 4, the first and last separate
  // fields and the middle one is the value.
  EXPECT_EQ(PDreadHead("#HEADER START#2#16#3#4###300#65535#7#2#12#HEADER END#", &v), 303);
  EXPECT_EQ(v.hyphenChar, '#');
  // 65535 is read as a signed 16-bit value, which makes it -1.
  EXPECT_EQ(v.headerSigned, -1);
  EXPECT_EQ(v.dataBytes, 12);
  // 12 data bytes are accepted above and 13 are refused. The next line fails for another reason:
  // it lacks the closing #.
  EXPECT_EQ(PDreadHead("#HEADER START#2#16#3#4#=#300#65535#7#2#13#HEADER END#", &v), 8);
  EXPECT_EQ(PDreadHead("#HEADER START#2#16#3#4#=#300#65535#7#2#1#HEADER END", &v), 8);

  dir_.write("l.txt", std::string(70, 'a') + "\r\n\r\nb\n");
  int32_t h = -1;
  ASSERT_EQ(SLOpen(dir_.path().c_str(), "l.txt", &h, kSlOpenReadOnly), 0);
  // The buffer has to be larger than the 64 asked for: the reader still adds a terminator, and the
  // first piece fills all 64 places.
  char buffer[80];
  uint32_t position = 0;
  ASSERT_EQ(PDGets(buffer, 64, &position, h), 0);
  EXPECT_EQ(std::string(buffer), std::string(64, 'a'));
  ASSERT_EQ(PDGets(buffer, 64, &position, h), 0);
  // The long line comes in two pieces, 64 letters and then 6 with the line end. The position
  // carries over between calls, so the same variable has to be passed each time.
  EXPECT_EQ(std::string(buffer), "aaaaaa\r\n");
  ASSERT_EQ(PDGets(buffer, 64, &position, h), 0);
  // The blank line is skipped, and the line end comes back as \r\n although the file has \n alone
  // here.
  EXPECT_EQ(std::string(buffer), "b\r\n");
  EXPECT_EQ(PDGets(buffer, 64, &position, h), 8);
  SLClose(h);
}

}  // namespace
}  // namespace lingu::test
