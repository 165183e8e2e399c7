// Compressed dictionaries: opening, lookups, listings, searches and
// corrections, through the word requests, on files the compiler wrote.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/userdict/beginnings_builder.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/huffman.h"
#include "engine/userdict/replacements.h"
#include "tests/engine/userdict/compressed_fixture.h"

namespace lingu::test {
namespace {

using Compressed = CompressedTest;

const char kWordList[] = "/usr/share/dict/american-english";

// The values that a compressed file does not keep are already 0 in this header, so a listing gives
// back the same line, as the round trip below expects.
std::string header(int negatives, int dataBytes) {
  return "#HEADER START#2#16#0#0#=#5#0#0#" + std::to_string(negatives) + "#" +
         std::to_string(dataBytes) + "#HEADER END#\r\n";
}

// Lowers Latin-1 letters: capitals lie 32 below their small letters, so 0xC9 becomes 0xE9. 0xD7 is
// the multiplication sign in the middle of that range and stays as it is. The lookups below use
// this because they pass words in lower case.
std::string lower(std::string w) {
  for (char& c : w) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = static_cast<char>(b + 32);
  }
  return w;
}

// The text dictionary of the word list, with negative entries, replacement
// texts, data bytes and hyphenation points spread over it.
struct Source {
  std::string text;
  // lines and words run in parallel: lines[k] is the entry made from words[k]. The lookup check
  // below relies on this.
  std::vector<std::string> lines;  // its entry lines as the compiler formats them
  std::vector<std::string> words;  // the words as written (capitals, no marks)
  int negatives = 0;
};

// Derives every property of an entry from its index k, so a test can tell from the index alone
// what it should find. For k = 13 that is a negative entry with data byte 13 and word 14 as its
// replacement.
Source word_list_source(size_t limit) {
  Source s;
  const std::vector<std::string> words = latin1_words(kWordList, limit);
  std::string body;
  for (size_t k = 0; k < words.size(); ++k) {
    std::string w = words[k];
    // The mark goes after the second letter, so about becomes ab=out. The minimum of four letters
    // leaves at least two on either side.
    if (k % 5 == 0 && w.size() >= 4) w.insert(2, "=");
    std::string line = "#" + w + "#";
    const bool negative = k % 13 == 0;
    line += negative ? "1" : "0";
    char data[8];
    // The data byte is k modulo 256, so entry 300 gets #2C. The eight characters of data are
    // enough for #, two digits and the terminator.
    std::snprintf(data, sizeof data, "#%02X", static_cast<unsigned>(k % 256));
    line += data;
    // The replacement is the next word of the list, and the modulo gives the last word the first
    // one.
    if (negative) line += "#" + words[(k + 1) % words.size()];
    s.negatives += negative ? 1 : 0;
    s.lines.push_back(line);
    s.words.push_back(words[k]);
    body += line + "\r\n";
  }
  // The header comes first in the text but is built last, because the negative count is known only
  // after the loop.
  s.text = header(s.negatives, 1) + body;
  return s;
}

bool has_word_list() { return access(kWordList, R_OK) == 0; }

TEST_F(Compressed, RealWordListRoundTripAndLookups) {
  if (!has_word_list()) GTEST_SKIP() << kWordList << " is not installed";
  const Source source = word_list_source(200000);
  ASSERT_GT(source.words.size(), 90000u);
  ASSERT_EQ(compile_text(source.text, "us.sd", kTextType, 256), 0) << last_comp_.status.statusCode;

  const std::string back = list_back("us.sd");
  ASSERT_FALSE(back.empty()) << last_comp_.status.statusCode;
  EXPECT_EQ(header_of(back), "#HEADER START#2#16#0#0#=#5#0#0#" + std::to_string(source.negatives) +
                                 "#1#HEADER END#\r\n");
  std::vector<std::string> got = entry_lines(back);
  std::vector<std::string> want = source.lines;
  // Both lists are sorted by bytes before they are compared: the file has its own order, in which
  // capitals do not decide.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got.size(), want.size());
  // The comparison goes through EXPECT_TRUE so that a mismatch does not print two lists of some
  // ninety thousand lines or more.
  EXPECT_TRUE(got == want);

  const uint16_t did = open(db_request("us.sd", kPdTypeDetect), kPdDbOpenReadOnly);
  ASSERT_NE(did, 0) << last_.status.statusCode;
  // The reported count stops at 255, so a larger number of negative entries shows as 255.
  EXPECT_EQ(last_.negativeCount, source.negatives > 255 ? 255 : source.negatives);
  int missing = 0;
  // Looking up one word in seven keeps the test short. 7 shares no factor with 5 or 13, so the
  // sample still takes in marked and negative entries.
  for (size_t k = 0; k < source.words.size(); k += 7) {
    const std::string w = source.words[k];
    const std::vector<Entry> hits = lookup(lower(w), 0, did);
    bool found = false;
    // A lookup can return several capitalisations, so one match is enough. The expected form is
    // the text between the first two # of the line: #ab=out#0#01 gives ab=out.
    for (const Entry& e : hits) found = found || written(e) == source.lines[k].substr(1, source.lines[k].find('#', 1) - 1);
    if (!found) ++missing;
    // Only the first four misses are reported by name; the total is checked after the loop.
    if (!found && missing < 5) ADD_FAILURE() << "not found: " << w;
  }
  EXPECT_EQ(missing, 0);
  // A negative entry with its replacement text and data byte.
  const std::vector<Entry> hits = lookup(lower(source.words[13]), 1, did);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].negative, 1);
  // Entry 13 is the first negative one after entry 0, so its replacement is word 14 and its data
  // byte 13.
  EXPECT_EQ(replacement_of(hits[0]), source.words[14]);
  EXPECT_EQ(static_cast<unsigned char>(hits[0].data[0]), 13);
  EXPECT_TRUE(lookup("qqqxqqq", 0, did).empty());
  EXPECT_EQ(close(did), 0);
}

TEST_F(Compressed, LookupsListingsAndHeaderValues) {
  const std::string text = header(1, 2) + "#Bonn#0#0102\r\n#bonn#0#0304\r\n#teh#1#0000#the\r\n"
                           "#NaCl#0#0000\r\n#w=o=r=d#0#0000\r\n";
  ASSERT_EQ(compile_text(text, "d.sd"), 0) << last_comp_.status.statusCode;
  PdDbRequest request = db_request("d.sd", kPdTypeCompressed);
  // The tag belongs to the open request, not to the file; it comes back with the entries found in
  // this dictionary.
  request.dictionaryTag = 42;
  const uint16_t did = open(request, kPdDbOpenReadOnly);
  ASSERT_NE(did, 0) << last_.status.statusCode;
  EXPECT_EQ(last_.language, kEnglish);
  EXPECT_EQ(last_.negativeCount, 1);

  // Both capitalisations of one word, each with its own class and data.
  const std::vector<Entry> bonn = lookup("bonn", 0, did);
  ASSERT_EQ(bonn.size(), 2u);
  // The sum is 1 because bonn has class 0 and Bonn class 1. Adding them avoids relying on which
  // comes first, since the two sort alike.
  EXPECT_EQ(bonn[0].caseClass + bonn[1].caseClass, 1);
  EXPECT_EQ(last_word_.batch[0]->dictionaryTag, 42);
  const std::vector<Entry> nacl = lookup("nacl", 0, did);
  ASSERT_EQ(nacl.size(), 1u);
  EXPECT_EQ(written(nacl[0]), "NaCl");
  const std::vector<Entry> word = lookup("word", 0, did);
  ASSERT_EQ(word.size(), 1u);
  EXPECT_EQ(written(word[0]), "w=o=r=d");
  // Negative entries: the selection and the filter.
  EXPECT_EQ(lookup("teh", 1, did).size(), 1u);
  // Selection 2 hides negative entries, and selection 1, on the next line, hides the others;
  // selection 0 shows both.
  EXPECT_TRUE(lookup("teh", 2, did).empty());
  EXPECT_TRUE(lookup("bonn", 1, did).empty());
  // A word that sorts before every entry, and one after.
  EXPECT_TRUE(lookup("aaa", 0, did).empty());
  // Both ends of the order matter: aaa lies before the first entry of the first block, and zzz
  // after the last entry.
  EXPECT_TRUE(lookup("zzz", 0, did).empty());

  // A listing in batches of 2 gives every entry once, in the file's order.
  const std::vector<Entry> all = listing(did, kPdKindSortedListing, 2);
  std::vector<std::string> words;
  for (const Entry& e : all) words.push_back(written(e));
  // (The two spellings of bonn sort alike and may come in either order.)
  if (words.size() >= 2 && words[0] == "Bonn") std::swap(words[0], words[1]);
  EXPECT_EQ(words, (std::vector<std::string>{"bonn", "Bonn", "NaCl", "teh", "w=o=r=d"}));
  // The listing ended: lookups see the dictionary again; saving does nothing.
  EXPECT_EQ(lookup("teh", 0, did).size(), 1u);
  EXPECT_EQ(save(did, "never.dic"), 0);
  EXPECT_FALSE(dir_.exists("never.dic"));
  EXPECT_EQ(close(did), 0);
}

TEST_F(Compressed, OpensThroughACallersHandleInsideAContainer) {
  ASSERT_EQ(compile_text(header(1, 0) + "#alpha#0\r\n#beta#1#Beta\r\n#gamma#0\r\n", "d.sd"), 0);
  const std::string dictionary = dir_.read("d.sd");
  // The dictionary starts at byte 777, so this works only if the offsets in its header are counted
  // from the request's offset and not from the start of the box.
  const std::string before(777, 'x');
  const std::string after(333, '\0');
  dir_.write("box.bin", before + dictionary + after);
  const int fd = ::open(dir_.file("box.bin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  PdDbRequest request = db_request("", kPdTypeDetect);
  // With useHandle set, the dictionary is read through the caller's handle, and the name stays
  // empty. The range to read is given by offset and length.
  request.useHandle = 1;
  request.handle = fd;
  request.offset = static_cast<uint32_t>(before.size());
  request.length = static_cast<uint32_t>(dictionary.size());
  const uint16_t did = open(request, kPdDbOpenReadOnly);
  ASSERT_NE(did, 0) << last_.status.statusCode;
  EXPECT_EQ(last_.type, kPdTypeCompressed);
  EXPECT_EQ(lookup("alpha", 0, did).size(), 1u);
  EXPECT_EQ(lookup("gamma", 0, did).size(), 1u);
  const std::vector<Entry> beta = lookup("beta", 0, did);
  ASSERT_EQ(beta.size(), 1u);
  // Replacement texts are read after the open, so the caller's handle has to stay open for as long
  // as the dictionary is in use.
  EXPECT_EQ(replacement_of(beta[0]), "Beta");
  EXPECT_EQ(close(did), 0);
  // The caller's handle stays open.
  EXPECT_EQ(::close(fd), 0);

  // A length that reaches past the container's end refuses the open.
  const int again = ::open(dir_.file("box.bin").c_str(), O_RDONLY);
  request.handle = again;
  request.type = kPdTypeCompressed;
  // The range now ends one byte past the end of the box: offset 777 plus the dictionary, the 333
  // bytes after it and 1.
  request.length = static_cast<uint32_t>(dictionary.size() + after.size() + 1);
  EXPECT_EQ(open(request, kPdDbOpenReadOnly), 0);
  EXPECT_EQ(last_.status.statusCode, kPdOpenFailed);
  ::close(again);
}

TEST_F(Compressed, MoreThan255NegativeEntriesKeepTheirFilter) {
  std::string body;
  // Starting at 1000 gives every word the same number of digits, neg1000 to neg1299.
  for (int k = 0; k < 300; ++k) body += "#neg" + std::to_string(1000 + k) + "#1\r\n";
  for (int k = 0; k < 300; ++k) body += "#pos" + std::to_string(1000 + k) + "#0\r\n";
  ASSERT_EQ(compile_text(header(300, 0) + body, "n.sd"), 0) << last_comp_.status.statusCode;
  // The header has one byte for the negative count, so 300 is stored as 255.
  EXPECT_EQ(static_cast<unsigned char>(dir_.read("n.sd")[lingu::sd::kNegatives]), 255);
  const uint16_t did = open(db_request("n.sd", kPdTypeDetect), kPdDbOpenReadOnly);
  ASSERT_NE(did, 0);
  EXPECT_EQ(last_.negativeCount, 255);
  // All 300 are looked up, so the entries beyond the 255 that the header can count are tested as
  // well.
  for (int k = 0; k < 300; ++k) {
    const std::string w = "neg" + std::to_string(1000 + k);
    const std::vector<Entry> hits = lookup(w, 1, did);
    ASSERT_EQ(hits.size(), 1u) << w;
    EXPECT_EQ(hits[0].negative, 1);
  }
  EXPECT_EQ(close(did), 0);
}

// The pass table of a correction request: single edits, first by typing
// errors in the first letters, then by kept beginnings.
std::vector<unsigned char> correction_passes() {
  struct Pass {
    uint8_t method, level;
  };
  const Pass passes[] = {{1, 0}, {2, 3}, {2, 2}, {2, 1}};
  const size_t n = std::size(passes);
  // The table is stored by rows, 13 of them with one byte for each pass. With four passes it has
  // 52 bytes, and row r of pass p is at r * 4 + p.
  std::vector<unsigned char> t(13 * n, 0);
  for (size_t p = 0; p < n; ++p) {
    // Row 0 holds the levels and row 1 the methods. The second pass, {2, 3}, so puts 3 at t[1] and
    // 2 at t[5].
    t[p] = passes[p].level;
    t[n + p] = passes[p].method;
    // Rows 2 to 6, 7 to 10 and 11 are set to 1 for every pass; row 12 keeps the 0 it was created
    // with.
    for (int k = 0; k < 5; ++k) t[(2 + k) * n + p] = 1;
    for (int k = 0; k < 4; ++k) t[(7 + k) * n + p] = 1;
    t[11 * n + p] = 1;
  }
  return t;
}

TEST_F(Compressed, CorrectionsAllAtOnceAndInBatches) {
  std::string body;
  for (const char* w : {"about", "above", "after", "again", "animal", "answer", "apple", "before",
                        "better", "between", "bread", "garden", "house", "letter", "little",
                        "mother", "mountain", "number", "paper", "people", "spell", "spelt",
                        "shell", "smell", "water", "world"})
    body += std::string("#") + w + "#0\r\n";
  ASSERT_EQ(compile_text(header(0, 0) + body, "c.sd"), 0) << last_comp_.status.statusCode;
  const uint16_t did = open(db_request("c.sd", kPdTypeDetect), kPdDbOpenReadOnly);
  ASSERT_NE(did, 0);
  std::vector<unsigned char> passes = correction_passes();

  // Results are compared as sets, so neither the order of the corrections nor a word found by more
  // than one pass matters.
  auto words_of = [](const std::vector<Entry>& entries) {
    std::set<std::string> out;
    for (const Entry& e : entries) out.insert(e.word);
    return out;
  };
  // Kind 5: every pass in one call, then "no more to come".
  PdWordRequest request = word_request("spel", did);
  // The request holds only a pointer to the table, so the vector has to live until the last call
  // that uses the request.
  request.passes = passes.data();
  request.passSize = static_cast<uint16_t>(passes.size());
  ASSERT_EQ(PDword(&request, kPdKindCorrections, kPdOpBegin), 0) << request.status.statusCode;
  // The call itself answers 0; that the passes are used up is told by the status, so the two are
  // checked apart.
  EXPECT_EQ(request.status.statusClass, 4);
  EXPECT_EQ(request.status.statusCode, kPdCorrectionsDone);
  const std::set<std::string> once = words_of(entries(request));
  EXPECT_TRUE(once.count("spell")) << once.size();
  EXPECT_TRUE(once.count("spelt"));
  // The word list also has words far from spel, to show that the search does not simply return
  // everything.
  EXPECT_FALSE(once.count("water"));

  // Kind 10: batch after batch, 5159 only once the passes are used up.
  request = word_request("spel", did);
  request.passes = passes.data();
  request.passSize = static_cast<uint16_t>(passes.size());
  ASSERT_EQ(PDword(&request, kPdKindBatchedCorrections, kPdOpBegin), 0);
  std::set<std::string> batched = words_of(entries(request));
  int calls = 1;
  // The bound of 20 calls ends the loop even if the final code never comes; the check after the
  // loop then fails and the test does not hang.
  while (request.status.statusCode != kPdCorrectionsDone && calls < 20) {
    EXPECT_EQ(request.status.statusCode, 0);
    // The status is cleared first, so the code tested by the loop can only come from this call.
    request.status = {};
    ASSERT_EQ(PDword(&request, kPdKindBatchedCorrections, kPdOpNext), 0) << request.status.statusCode;
    for (const std::string& w : words_of(entries(request))) batched.insert(w);
    ++calls;
  }
  EXPECT_EQ(request.status.statusCode, kPdCorrectionsDone);
  // More than one call shows that the results really came in batches; together they have to give
  // the same words as the single call above.
  EXPECT_GT(calls, 1);
  EXPECT_EQ(batched, once);
  EXPECT_EQ(PDword(&request, kPdKindBatchedCorrections, kPdOpEnd), 0);
  // A next batch after the end answers 5051.
  request.status = {};
  EXPECT_EQ(PDword(&request, kPdKindBatchedCorrections, kPdOpNext), 8);
  EXPECT_EQ(request.status.statusCode, kPdNoApplications);
  EXPECT_EQ(close(did), 0);
}

TEST_F(Compressed, WildcardAndAnagramSearches) {
  std::string body;
  for (const char* w : {"ab", "abc", "abcd", "abd", "bad", "cab", "dab", "dabble", "Zeta"})
    body += std::string("#") + w + "#0\r\n";
  ASSERT_EQ(compile_text(header(0, 0) + body, "w.sd"), 0) << last_comp_.status.statusCode;
  const uint16_t did = open(db_request("w.sd", kPdTypeDetect), kPdDbOpenReadOnly);
  ASSERT_NE(did, 0);
  // Starts a search and collects its results as a set. minimum matters for the anagram searches
  // only: it is the shortest word that they may return.
  auto search = [&](const char* word, uint16_t kind, uint16_t minimum = 1) {
    PdWordRequest request = word_request(word, did);
    request.anagramMin = minimum;
    EXPECT_EQ(PDword(&request, kind, kPdOpBegin), 0);
    std::set<std::string> out;
    for (const Entry& e : entries(request)) out.insert(e.word);
    return out;
  };
  // The star also matches nothing, so ab itself is found.
  EXPECT_EQ(search("ab*", kPdKindWildcard), (std::set<std::string>{"ab", "abc", "abcd", "abd"}));
  // The question mark stands for exactly one letter: ab is too short, and dabble goes on after the
  // match.
  EXPECT_EQ(search("?ab", kPdKindWildcard), (std::set<std::string>{"cab", "dab"}));
  // The entry's word is in lower case although the dictionary holds Zeta; the capitals are kept
  // apart from the letters.
  EXPECT_EQ(search("z*", kPdKindWildcard), (std::set<std::string>{"zeta"}));
  EXPECT_EQ(search("abd", kPdKindAnagrams, 3), (std::set<std::string>{"abd", "bad", "dab"}));
  // An anagram need not use all the letters given. With a minimum of 2, ab joins the three-letter
  // words; cab stays out because there is no c.
  EXPECT_EQ(search("abd", kPdKindAnagrams, 2), (std::set<std::string>{"ab", "abd", "bad", "dab"}));
  EXPECT_EQ(close(did), 0);
}

TEST_F(Compressed, TruncatedAndDamagedFilesFailCleanly) {
  std::string body;
  // 37 shares no factor with 1000, so the 400 words are all different. The loops below use two of
  // them: k = 1 gives word37, an ordinary entry, and k = 27 gives word999, a negative one with
  // replacement x.
  for (int k = 0; k < 400; ++k) body += "#word" + std::to_string(k * 37 % 1000) + "#" + (k % 9 == 0 ? "1#x" : "0") + "\r\n";
  ASSERT_EQ(compile_text(header(0, 0) + body, "t.sd"), 0) << last_comp_.status.statusCode;
  const std::string good = dir_.read("t.sd");
  const uint32_t replacements =
      read_be32(reinterpret_cast<const unsigned char*>(good.data()) + lingu::sd::kOffsetF);
  // Makes sure the file does have replacement texts, so that both kinds of truncation below occur.
  ASSERT_LT(replacements, good.size());
  // Every truncation before the replacement texts fails to open; one inside
  // them opens, and the texts cut off cannot be read.
  for (size_t n = 0; n < good.size(); n += (n < 1100 ? 1 : 53)) {
    dir_.write("cut.sd", good.substr(0, n));
    const uint16_t did = open(db_request("cut.sd", kPdTypeCompressed), kPdDbOpenReadOnly);
    if (n < replacements) {
      EXPECT_EQ(did, 0) << n;
      continue;
    }
    ASSERT_NE(did, 0) << n;
    // Lookups do not need the replacement texts, so they work on a file that was cut inside them.
    EXPECT_EQ(lookup("word37", 0, did).size(), 1u);
    EXPECT_EQ(close(did), 0);
  }
  dir_.write("cut.sd", good.substr(0, good.size() - 1));
  const uint16_t cut = open(db_request("cut.sd", kPdTypeCompressed), kPdDbOpenReadOnly);
  ASSERT_NE(cut, 0);
  std::vector<Entry> last = listing(cut);
  ASSERT_FALSE(last.empty());
  uint32_t farthest = 0;
  Entry far;
  // Finds the entry whose text lies farthest into the replacement section, as that is the one
  // touched by cutting the last byte. The comparison is >= because the first text is at offset 0,
  // the starting value of farthest.
  for (const Entry& e : last)
    if (e.altLength > 0 && e.altOffset >= farthest) {
      farthest = e.altOffset;
      far = e;
    }
  PdAltRequest alt{};
  // The buffer gets the full length that the entry states, even though the file no longer holds
  // all of it.
  std::string text(far.altLength, '\0');
  alt.did = cut;
  alt.application = app_;
  alt.altOffset = far.altOffset;
  alt.altLength = far.altLength;
  alt.buffer = reinterpret_cast<unsigned char*>(text.data());
  EXPECT_EQ(PDalt(&alt), 8);
  EXPECT_EQ(alt.status.statusCode, kPdNothingFound);
  EXPECT_EQ(close(cut), 0);
  // Flipped bits: the open fails or the dictionary answers; nothing breaks.
  std::mt19937 random(7);
  // The generator starts from a fixed seed, so a round that fails does so again in the next run
  // with the same bits changed.
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    // Each round flips one to four bits. Two flips may hit the same bit and cancel out, so a round
    // can also end with a good file.
    for (int f = 0; f < 1 + round % 4; ++f) {
      const size_t at = random() % bad.size();
      bad[at] = static_cast<char>(bad[at] ^ (1 << (random() % 8)));
    }
    dir_.write("bad.sd", bad);
    const uint16_t did = open(db_request("bad.sd", kPdTypeCompressed), kPdDbOpenReadOnly);
    // A refused open is a valid outcome, and there is nothing to close then.
    if (did == 0) continue;
    lookup("word37", 0, did);
    lookup("word999", 1, did);
    // What these calls find is not checked, since damaged data may give anything; they have to
    // return, and the dictionary has to close with 0.
    listing(did, kPdKindSortedListing, 7);
    EXPECT_EQ(close(did), 0);
  }
  // A file refused by its mark at byte 38, and an oversized header value.
  std::string refused = good;
  // The new mark is 17 characters in place of 17, so everything after it stays where the header
  // says it is.
  refused.replace(38, 17, "#HEADER COMP STAR");
  dir_.write("r.sd", refused);
  EXPECT_EQ(open(db_request("r.sd", kPdTypeCompressed), kPdDbOpenReadOnly), 0);
  std::string huge = good;
  // 65535 blocks cannot fit in a file this small, so the open has to compare the count with the
  // file before using it.
  write_be16(reinterpret_cast<unsigned char*>(huge.data()) + lingu::sd::kBlockCount, 0xFFFF);
  dir_.write("h.sd", huge);
  EXPECT_EQ(open(db_request("h.sd", kPdTypeCompressed), kPdDbOpenReadOnly), 0);
}

}  // namespace
}  // namespace lingu::test

namespace lingu::test {
namespace {

using namespace lingu::LINGU_INSTANCE_NS;

// One entry of an older-form file.
struct OldEntry {
  std::string word;  // lower case
  uint8_t caseClass = 0;
  // Both masks count letters from the top bit of the first number: 0xA0000000 marks letters 1 and
  // 3, and 0x40000000 is a point after letter 2.
  uint32_t capitals[2] = {0, 0};
  uint32_t hyphens[2] = {0, 0};
  std::string replacement;
};

// A dictionary of the older form (type 7), all entries in one block: entries
// without terminator, the flags byte the first byte below 16.
std::string older_form(const std::vector<OldEntry>& entries, uint8_t negatives) {
  // There is only this one block, so the compressed entries have to fit in 512 bytes; the resize
  // further down would cut off the rest.
  constexpr uint16_t kBlock = 512;
  std::vector<unsigned char> raw;
  std::string previous;
  std::string replacements;
  for (const OldEntry& e : entries) {
    // Counts the letters that the entry shares with the start of the previous word; only the
    // letters after them are stored.
    size_t common = 0;
    while (common < previous.size() && common < e.word.size() && previous[common] == e.word[common])
      ++common;
    // The top two bits are the case class and the low six the number of letters to drop from the
    // end of the previous word. After apples, nacl with class 3 drops 6 letters and gives 3 * 64 +
    // 6 = 198. More than 63 dropped letters would spill into the class.
    raw.push_back(static_cast<unsigned char>(e.caseClass * 64 + (previous.size() - common)));
    raw.insert(raw.end(), e.word.begin() + static_cast<long>(common), e.word.end());
    // The flags say which fields follow, and the fields come in a fixed order: capitals,
    // hyphenation points, then the replacement. An entry without any of them ends with a flags
    // byte of 0.
    uint8_t flags = 0;
    if (e.capitals[0] || e.capitals[1]) flags |= lingu::sd::kFlagCapitals;
    if (e.hyphens[0] || e.hyphens[1]) flags |= lingu::sd::kFlagHyphens;
    if (!e.replacement.empty()) flags |= lingu::sd::kFlagReplacement;
    raw.push_back(flags);
    unsigned char field[8];
    if (flags & lingu::sd::kFlagCapitals) {
      write_be32(field, e.capitals[0]);
      write_be32(field + 4, e.capitals[1]);
      raw.insert(raw.end(), field, field + 8);
    }
    if (flags & lingu::sd::kFlagHyphens) {
      write_be32(field, e.hyphens[0]);
      write_be32(field + 4, e.hyphens[1]);
      raw.insert(raw.end(), field, field + 8);
    }
    if (flags & lingu::sd::kFlagReplacement) {
      // The offset is the length of the collected texts before this one is added, so it counts
      // from the start of the replacement section. Appending first would make it point past the
      // text.
      write_be32(field, static_cast<uint32_t>(replacements.size()));
      write_be16(field + 4, static_cast<uint16_t>(e.replacement.size()));
      raw.insert(raw.end(), field, field + 6);
      replacements += e.replacement;
    }
    // An entry without suffix leaves the previous word as it was.
    if (common < e.word.size()) previous = e.word;
  }
  uint32_t counts[256];
  // Counting starts at 1 so that every byte value gets a code, including those that do not occur
  // in the entries.
  for (uint32_t& c : counts) c = 1;
  for (unsigned char b : raw) ++counts[b];
  HuffmanNode nodes[kHuffmanNodes] = {};
  // The scaled counts serve twice: they are stored in run form for the reader, and the tree for
  // the codes is built from them. Both have to come from the same scaled values, or the reader's
  // tree would not match the codes in the block.
  scale_counts(counts, nodes);
  unsigned char runs[3 * 256 + 1];
  const uint32_t runBytes = counts_run_form(nodes, runs);
  const int16_t root = build_tree(nodes);
  HuffmanCode codes[kHuffmanSymbols] = {};
  convert_tree_to_code(nodes, codes, 0, 0, root);
  BitBuffer* buffer = OpenOutputBuffer(kBlock);
  // The length is taken before the extra zero is added, so that byte is in the array but not in
  // the count given to compress_buffer.
  const uint16_t n = static_cast<uint16_t>(raw.size());
  raw.push_back(0);
  compress_buffer(raw.data(), n, buffer, codes);
  // The flush writes out the bits still pending in the last, partly filled byte, so it has to come
  // before the data and its length are copied.
  FlushOutputBuffer(buffer);
  std::string block(reinterpret_cast<char*>(buffer->data), buffer->index);
  // The block is filled up to its full size because the next section's offset is worked out as
  // 1024 + 512, whatever the compressed length.
  block.resize(kBlock, '\xFF');
  CloseOutputBuffer(buffer);

  std::vector<unsigned char> beginnings;
  std::vector<unsigned char> keys4;
  for (const OldEntry& e : entries) {
    // A beginning is the first four letters, padded with spaces if the word is shorter. Only
    // neighbours are compared, so the entries have to be given in sorted order: apple, appl and
    // apples then give appl once.
    unsigned char key[4] = {' ', ' ', ' ', ' '};
    for (size_t k = 0; k < 4 && k < e.word.size(); ++k) key[k] = static_cast<unsigned char>(e.word[k]);
    if (beginnings.size() < 4 || std::memcmp(&beginnings[beginnings.size() - 4], key, 4) != 0)
      beginnings.insert(beginnings.end(), key, key + 4);
    // Only the first key is kept: it stands for the first word of the block, and there is just one
    // block.
    if (keys4.empty()) keys4.assign(key, key + 4);
  }
  std::vector<unsigned char> table;
  // The count passed is the number of keys, not of bytes. The five entries used below have three
  // different beginnings, so 12 bytes become 3.
  EXPECT_EQ(build_beginnings(beginnings.data(), static_cast<uint32_t>(beginnings.size() / 4), &table), 0);

  std::string file(1024, '\0');
  auto* h = reinterpret_cast<unsigned char*>(file.data());
  h[387] = 16;
  write_be16(h + 392, kBlock);
  // Copies the 18 characters of the mark without the terminator of the literal.
  std::memcpy(h + 414, "#HEADER COMP START", 18);
  h[501] = 4;
  write_be16(h + 502, 1);
  write_be16(h + 504, 128);
  // Each offset is the one before plus the size of that section: blocks at 1024, beginnings at
  // 1536, then the keys of 4 bytes. d and e are equal because the section between them is empty.
  // The sections are appended below in this same order, so a change to one needs the other changed
  // too.
  const uint32_t a = 1024, b = a + kBlock, c = b + static_cast<uint32_t>(table.size()), d = c + 4,
                 e = d, f = e + runBytes;
  write_be16(h + 512, static_cast<uint16_t>(table.size()));
  write_be16(h + 490, 4);
  write_be32(h + 700, a);
  write_be32(h + 708, b);
  write_be32(h + 716, c);
  write_be32(h + 724, d);
  write_be32(h + 732, e);
  write_be32(h + 740, f);
  write_be32(h + 748, 0xDEADBEEF);
  // The count is written as given and not compared with the entries. The test below passes 3 with
  // no negative entry, to see that the header's value is what gets reported.
  h[757] = negatives;
  file += block;
  file.append(reinterpret_cast<char*>(table.data()), table.size());
  file.append(reinterpret_cast<char*>(keys4.data()), 4);
  file.append(reinterpret_cast<char*>(runs), runBytes);
  file += replacements;
  return file;
}

using OlderForm = CompressedTest;

TEST_F(OlderForm, OpensLooksUpAndListsAsText) {
  std::vector<OldEntry> entries(5);
  entries[0].word = "apple";
  entries[1].word = "appl";  // no suffix: the previous word stays "apple"
  entries[2].word = "apples";
  entries[2].caseClass = 1;
  entries[3].word = "nacl";
  entries[3].caseClass = 3;
  entries[3].capitals[0] = 0xA0000000u;
  entries[4].word = "word";
  entries[4].hyphens[0] = 0x40000000u;
  // Two lines in one text, so that the listing at the end can show each of them as a word of its
  // own.
  entries[4].replacement = "line one\r\nline two\r\n";
  dir_.write("old.sd", older_form(entries, 3));

  PdDbRequest request = db_request("old.sd", kPdTypeOldCompressed);
  const uint16_t did = open(request, kPdDbOpenReadOnly);
  ASSERT_NE(did, 0) << last_.status.statusCode;
  EXPECT_EQ(last_.negativeCount, 3);
  // appl has no letters of its own in the file; it is found only if the reader takes the last
  // letter off apple.
  EXPECT_EQ(lookup("appl", 0, did).size(), 1u);
  const std::vector<Entry> apples = lookup("apples", 0, did);
  ASSERT_EQ(apples.size(), 1u);
  EXPECT_EQ(written(apples[0]), "Apples");
  const std::vector<Entry> nacl = lookup("nacl", 0, did);
  ASSERT_EQ(nacl.size(), 1u);
  EXPECT_EQ(written(nacl[0]), "NaCl");
  // No filter: a negative lookup searches the dictionary, which holds no
  // negative entries.
  const std::vector<Entry> word = lookup("word", 1, did);
  // The entry is returned in spite of selection 1, and its negative field is still 0.
  ASSERT_EQ(word.size(), 1u);
  EXPECT_EQ(word[0].negative, 0);
  EXPECT_EQ(written(word[0]), "wo=rd");
  // The older form keeps no replacement texts where the reader looks for
  // them: the read fails, and nothing is read through a store it lacks.
  PdAltRequest alt{};
  // The text is 20 bytes long, so the buffer would hold it if the read did succeed.
  char text[64];
  alt.did = did;
  alt.application = app_;
  alt.altOffset = word[0].altOffset;
  alt.altLength = word[0].altLength;
  alt.buffer = reinterpret_cast<unsigned char*>(text);
  EXPECT_EQ(PDalt(&alt), 8);
  EXPECT_EQ(alt.status.statusCode, kPdNothingFound);
  std::vector<std::string> listed;
  for (const Entry& e : listing(did)) listed.push_back(written(e));
  // The listing follows the file, with apple before appl. The compiler's output below is sorted
  // anew and has appl first.
  EXPECT_EQ(listed, (std::vector<std::string>{"apple", "appl", "Apples", "NaCl", "wo=rd"}));
  EXPECT_EQ(close(did), 0);

  // The compiler lists it as words under an older header line, with the
  // lines of its replacement section after them.
  PdCompRequest r = comp_request("old.sd", 7, "old.dic", kTextType);
  ASSERT_EQ(PDcomp(&r), 0) << r.status.statusCode;
  // The entries appear as plain words: class and masks survive in Apples, NaCl and wo=rd, but word
  // has lost its replacement, whose two lines are sorted in among the others.
  EXPECT_EQ(entry_lines(dir_.read("old.dic")),
            (std::vector<std::string>{"#appl#0", "#apple#0", "#Apples#0", "#line one#0",
                                      "#line two#0", "#NaCl#0", "#wo=rd#0"}));
}

TEST_F(OlderForm, TextDictionaryReadOnlyThroughACallersHandleKeepsItsReplacements) {
  dir_.write("t.dic", header(1, 0) + "#teh#1#the\r\n#word#0\r\n");
  const int fd = ::open(dir_.file("t.dic").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  PdDbRequest request = db_request("", kPdTypeDetect);
  // Unlike the container test, no offset or length is set here: the handle is that of the text
  // file itself, from its first byte to its end.
  request.useHandle = 1;
  request.handle = fd;
  const uint16_t did = open(request, kPdDbOpenReadOnly);
  ASSERT_NE(did, 0) << last_.status.statusCode;
  const std::vector<Entry> teh = lookup("teh", 0, did);
  ASSERT_EQ(teh.size(), 1u);
  // The replacement is fetched by a separate read after the lookup, so it has to be reachable
  // although the dictionary was opened without a name.
  EXPECT_EQ(replacement_of(teh[0]), "the");
  EXPECT_EQ(close(did), 0);
  ::close(fd);
}

}  // namespace
}  // namespace lingu::test
