// The morph data file: the builder's databases walked through the reader
// (own, inherited and linked prefix records, the block cache), the
// matrices, and damaged files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "modules/hungarian/analyser.h"
#include "modules/hungarian/binding.h"
#include "modules/hungarian/morph_file.h"
#include "tests/modules/hungarian/module_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/morph_hungarian_writer.h"

namespace {

using namespace lingu::hungarian;
using lingu::build::MorphEntry;

using Result = std::pair<int, std::vector<unsigned char>>;

void save(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Words over a small alphabet, so that many are prefixes of others.
std::vector<MorphEntry> random_entries(std::mt19937& rng, int count) {
  // Four letters and lengths of one to nine make short words common, so many of them begin longer
  // ones and a query can match at several lengths.
  std::vector<MorphEntry> out;
  const std::string letters = "abc\xA0";
  for (int i = 0; i < count; ++i) {
    std::string w;
    const int n = 1 + static_cast<int>(rng() % 9);
    for (int k = 0; k < n; ++k) w += letters[rng() % letters.size()];
    out.push_back({w, {static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng())}});
  }
  // At most two entries of one word (homographs), as in the languages' data.
  std::vector<MorphEntry> kept;
  std::map<std::string, int> seen;
  for (const MorphEntry& e : out)
    if (++seen[e.word] <= 2) kept.push_back(e);
  return kept;
}

// Works out the answer by brute force, without the index or the blocks: every entry whose word
// begins q counts, as a pair of length and info. For q "abc" the words "a", "ab" and "abc" would
// count, but "b" would not.
std::vector<Result> expected(const std::vector<MorphEntry>& entries, const std::string& q) {
  std::vector<Result> out;
  for (const MorphEntry& e : entries)
    if (e.word.size() <= q.size() && q.compare(0, e.word.size(), e.word) == 0)
      out.push_back({static_cast<int>(e.word.size()), e.info});
  std::sort(out.begin(), out.end());
  // The same word drawn twice with the same info is expected only once.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

struct Database {
  lingu::test::TempDir dir;
  db_base* db = nullptr;
  int fd = -1;
  // The index is appended right behind the blocks, so the blocks start at offset 0 and the index
  // at the size of the block part. db_init takes the path, but the descriptor for later reads is
  // opened here and handed over by db_set_file.
  Database(const lingu::build::MorphDatabaseBytes& bytes, int32_t slots, int32_t preload) {
    std::vector<unsigned char> file = bytes.blocks;
    file.insert(file.end(), bytes.index.begin(), bytes.index.end());
    save(dir.file("db"), file);
    EXPECT_EQ(db_init(&db, dir.file("db").c_str(), 0, static_cast<int64_t>(bytes.blocks.size()), slots, preload), 0);
    fd = open(dir.file("db").c_str(), O_RDONLY);
    if (db != nullptr) db_set_file(db, fd);
  }
  ~Database() {
    // The database goes first because it still holds the descriptor, which belongs to this struct
    // and is closed here.
    db_finish(db);
    if (fd != -1) close(fd);
  }
};

TEST(MorphFile, EveryPrefixRecordComesBackThroughTheIndexAndTheBlocks) {
  std::mt19937 rng(7);
  const std::vector<MorphEntry> entries = random_entries(rng, 3000);
  const auto bytes = lingu::build::build_morph_database(entries, 2, 64);
  struct Cache { int32_t slots, preload; };
  // The same queries run with preloading, with one slot and with three, because the cache settings
  // must not change a result.
  for (const Cache c : {Cache{0, 1}, Cache{1, 0}, Cache{3, 0}}) {
    Database d(bytes, c.slots, c.preload);
    ASSERT_NE(d.db, nullptr);
    int linked = 0, inherited = 0;
    for (int32_t i = 0; i < d.db->count; ++i) {
      // An entry that owns fewer records than its total has to get the others through its link, so
      // both counts must agree.
      linked += d.db->entries[i].link_entry >= 0 ? 1 : 0;
      inherited += d.db->entries[i].own < d.db->entries[i].total ? 1 : 0;
    }
    EXPECT_GT(linked, 10);  // the fixture exercises inherited records
    EXPECT_EQ(linked, inherited);
    // A result record takes three bytes, the length and two info bytes. embmax is the most records
    // one search may return, so the buffer is large enough for any query.
    std::vector<unsigned char> buffer(static_cast<size_t>(db_get_embmax(d.db)) * 3);
    std::vector<std::string> queries;
    // Each word is looked up as it is, with a letter added, and cut to its first half. Half of a
    // one-letter word is empty, and the loop below skips it.
    for (const MorphEntry& e : entries) {
      queries.push_back(e.word);
      queries.push_back(e.word + "b");
      queries.push_back(e.word.substr(0, e.word.size() / 2));
    }
    for (int i = 0; i < 500; ++i) queries.push_back(random_entries(rng, 1)[0].word + "ca");
    for (const std::string& q : queries) {
      if (q.empty()) continue;
      const int32_t n = db_search(d.db, reinterpret_cast<const unsigned char*>(q.c_str()), buffer.data());
      ASSERT_GE(n, 0) << q;
      std::vector<Result> got;
      for (int32_t k = 0; k < n; ++k) {
        got.push_back({buffer[3 * k], {buffer[3 * k + 1], buffer[3 * k + 2]}});
        // The order by length is checked before the sort below destroys it. Records of equal
        // length may come in any order, which is why both sides are sorted before they are
        // compared.
        if (k > 0) {
          EXPECT_LE(buffer[3 * (k - 1)], buffer[3 * k]) << "shortest first: " << q;
        }
      }
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected(entries, q)) << q;
    }
  }
}

TEST(MorphFile, SearchBeyondTheRecordLimitFails) {
  const std::vector<MorphEntry> entries = {{"a", {1, 0}}, {"ab", {2, 0}}, {"abc", {3, 0}}};
  auto bytes = lingu::build::build_morph_database(entries, 2, 64);
  ASSERT_EQ(bytes.embmax, 3u);
  // "abcd" has the three prefixes "a", "ab" and "abc", so the builder stored 3 here. Lowering it
  // to 2 makes that search exceed the limit and return -520, while "ab" with its two records still
  // fits.
  bytes.index[4] = 2;  // embmax 2 in the index header
  Database d(bytes, 0, 0);
  ASSERT_NE(d.db, nullptr);
  unsigned char buffer[64];
  EXPECT_EQ(db_search(d.db, reinterpret_cast<const unsigned char*>("abcd"), buffer), -520);
  EXPECT_EQ(db_search(d.db, reinterpret_cast<const unsigned char*>("ab"), buffer), 2);
  EXPECT_EQ(db_search(d.db, reinterpret_cast<const unsigned char*>("0"), buffer), 0);  // below every key
}

TEST(MorphFile, MatrixBitsAndBounds) {
  // The first four bytes are the first and last row and the first and last column, both inclusive.
  // The cells follow as bits from the lowest up: 0x21 sets bits 0 and 5, the first and the last of
  // the six.
  const unsigned char m[] = {'A', 'C', 'a', 'b', 0x21};  // 3 x 2 bits: (A,a) and (C,b)
  EXPECT_EQ(mt_match(m, 'A', 'a'), 1);
  EXPECT_EQ(mt_match(m, 'C', 'b'), 1);
  EXPECT_EQ(mt_match(m, 'B', 'a'), 0);
  // The remaining four calls each step just outside one edge, such as '@' before 'A' or 'D' after
  // 'C'. They must give 0 instead of reading a bit that belongs to another cell or lies past the
  // matrix.
  EXPECT_EQ(mt_match(m, '@', 'a'), 0);
  EXPECT_EQ(mt_match(m, 'D', 'a'), 0);
  EXPECT_EQ(mt_match(m, 'A', '`'), 0);
  EXPECT_EQ(mt_match(m, 'A', 'c'), 0);
}

TEST(MorphFile, CacheSizesFollowTheBudget) {
  struct Case { uint32_t bytes; int32_t want[6]; };
  // The pairs 1023 and 1024 test the lowest step. For the middle budgets the first field is the
  // number of kilobytes less two: 8192 bytes give 8 - 2 = 6, and 2050 KB give 2048. The largest
  // 32-bit value must act like any big budget and not wrap round to a small one.
  const Case cases[] = {{0, {1, 1, 1, 0, 0, 0}},        {1023, {1, 1, 1, 0, 0, 0}},
                        {1024, {1, 0, 0, 0, 1, 1}},     {3071, {1, 0, 0, 0, 1, 1}},
                        {8192, {6, 0, 0, 1, 1, 1}},     {2050 * 1024, {2048, 0, 0, 1, 1, 1}},
                        {40u << 20, {0, 0, 0, 1, 1, 1}}, {0xFFFFFFFFu, {0, 0, 0, 1, 1, 1}}};
  for (const Case& c : cases) {
    int32_t got[6];
    getcache(got, c.bytes);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], c.want[k]) << c.bytes << " field " << k;
  }
}

TEST(MorphFile, DamagedFilesFailCleanly) {
  lingu::test::ModuleFiles files(true, 256);
  const std::vector<unsigned char> good = load(files.morph());
  const int32_t cache[6] = {0, 0, 0, 1, 1, 1};
  lingu::test::TempDir dir;
  const std::string path = dir.file("m");
  std::mt19937 rng(3);
  AnalysisRecord records[8];
  // The word is in module code, not in host code: 0xA0 is the code of host byte 0xE1. That makes
  // six bytes, the length passed to an_analyze.
  const unsigned char word[] = "f\xA0jlok";
  int opened = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<unsigned char> bad = good;
    // The first 100 rounds cut the file to a random shorter length, possibly to nothing. The other
    // 200 keep the length and overwrite one to five bytes at random; round 104, for example,
    // changes 1 + 104 % 5 = 5.
    if (round < 100) {
      bad.resize(rng() % good.size());
    } else {
      for (int k = 0; k < 1 + round % 5; ++k) bad[rng() % bad.size()] = static_cast<unsigned char>(rng());
    }
    save(path, bad);
    analyser* an = nullptr;
    const int32_t rc = an_init(&an, path.c_str(), cache, 14);
    if (rc == 0) {
      ++opened;
      // The result is ignored, since changed data may give other analyses or none. What counts is
      // that the analyser can be used and finished after a successful open.
      an_analyze(an, word, 6, 0, records, 8);
      an_finish(an);
    } else {
      EXPECT_LT(rc, 0);
      EXPECT_EQ(an, nullptr);
    }
  }
  // If every damaged file were refused, the loop would never have run an analysis on damaged data.
  EXPECT_GT(opened, 0);
  // A missing matrix section is named as such.
  std::vector<unsigned char> bad = good;
  // Visits nine directory entries of 12 bytes, from offset 12 to 108. The number 769 is stored low
  // byte first as 01 03; changing the low byte to 0x77 hides that section and leaves the rest of
  // the file intact.
  for (size_t k = 12; k + 12 <= 12 + 12 * 9 && k + 4 <= bad.size(); k += 12)
    if (bad[k] == (769 & 0xFF) && bad[k + 1] == (769 >> 8)) bad[k] = 0x77;
  save(path, bad);
  analyser* an = nullptr;
  EXPECT_EQ(an_init(&an, path.c_str(), cache, 14), -306);
}

}  // namespace
