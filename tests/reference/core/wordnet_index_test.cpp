// The English database that tools/build-data makes from WordNet, checked
// against WordNet's own index files: every lemma of index.noun, index.verb,
// index.adj and index.adv is found with exactly the synsets listed there.
// Skipped when the database or WordNet is not installed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/spell/word_index.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "tests/reference/core/fixture.h"

namespace {

using namespace lingu::reference;

const char* kWordNet = "/usr/share/wordnet/";
// The order fixes the index p in every key and the run of entry numbers, so it has to match the
// order in which the database was built.
const char* kPos[] = {"noun", "verb", "adj", "adv"};

// Entry numbers: synsets in file order, nouns first.
std::map<std::pair<int, std::string>, uint32_t> entry_numbers() {
  std::map<std::pair<int, std::string>, uint32_t> numbers;
  // The count runs on across the four files: the first verb gets the number after the last noun.
  // It is raised before use, so entries start at 1.
  uint32_t n = 0;
  for (int p = 0; p < 4; ++p) {
    std::ifstream in(std::string(kWordNet) + "data." + kPos[p]);
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != ' ') numbers[{p, line.substr(0, 8)}] = ++n;
  }
  return numbers;
}

TEST(WordNetDatabase, EveryLemmaFindsExactlyItsSynsets) {
  const std::string dir = std::string(LINGU_TEST_DATA) + "/";
  if (!std::ifstream(dir + "01_thes.dat") || !std::ifstream(std::string(kWordNet) + "index.noun"))
    GTEST_SKIP() << "no WordNet database built";
  auto numbers = entry_numbers();
  std::map<std::string, std::set<uint32_t>> expected;
  for (int p = 0; p < 4; ++p) {
    std::ifstream in(std::string(kWordNet) + "index." + kPos[p]);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == ' ') continue;
      std::istringstream f(line);
      std::string lemma, pos, offset;
      int synsets = 0, pointers = 0;
      f >> lemma >> pos >> synsets >> pointers;
      // The pointer symbols are read only to get past them. Their number differs from line to
      // line, and the sense counts and offsets come after them.
      for (int i = 0; i < pointers; ++i) f >> offset;
      int senses = 0, tagged = 0;
      f >> senses >> tagged;
      for (auto& c : lemma)
        if (c == '_') c = ' ';
      // A lemma found in several parts of speech gathers all its synsets in one set, because the
      // lookup below doesn't separate them. An offset without a data line would give 0, which is
      // no entry's number.
      for (int i = 0; i < synsets && f >> offset; ++i) expected[lemma].insert(numbers[{p, offset}]);
    }
  }
  ASSERT_EQ(expected.size(), 147306u);
  lingu::test::OpenDatabase o(dir, "01_thes.dat");
  ASSERT_EQ(o.openAnswer, 0);
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  RE_err_rec err{};
  ASSERT_EQ(REWakeDatabase(o.db->handleId, kModeHeadwords, &rdb, &vdb, &err), 0);
  RfContext* c = &rdb->context;
  c->indexFile = vdb->file;  // blocks not held in memory are read from the handle's file
  std::vector<unsigned char> block(c->blockSize);
  std::vector<RfRecord> records(o.db->entryListSize);
  std::vector<uint8_t> caseCodes(records.size());
  // Two values for each record; the state below views them as pairs.
  std::vector<uint32_t> maps(records.size() * 2);
  c->recordCapacity = static_cast<uint16_t>(records.size());
  size_t checked = 0, longOnes = 0;
  for (const auto& [lemma, entries] : expected) {
    if (lemma.size() > 64) {
      ++longOnes;
      continue;
    }
    // The state starts from zero for each lemma, while the buffers it points to are reused.
    RfState s{};
    s.requestCode = 3;
    s.decoderKind = c->decoderKind;
    s.records = records.data();
    s.slotCaseCodes = caseCodes.data();
    s.slotCapitalMaps = reinterpret_cast<uint32_t(*)[2]>(maps.data());
    s.blockBuffer = block.data();
    s.heldBlock = -1;
    const auto* w = reinterpret_cast<const unsigned char*>(lemma.c_str());
    uint16_t count = 0;
    // The search takes the index of the last character and the decoder takes the length: for
    // "dog", 2 and then 3. The block and count found here are handed on to the decoder.
    int16_t b = RFbisrch(w, 0, static_cast<int16_t>(lemma.size() - 1), &count, c);
    ASSERT_EQ(RFdecode(w, static_cast<int16_t>(lemma.size()), b, static_cast<int16_t>(count), c, &s), 10)
        << lemma;
    // Sets ignore order and repeats, yet a missing or an extra entry still fails.
    std::set<uint32_t> found;
    for (int i = 0; i < s.slotCount; ++i) found.insert(records[i].entryNumber);
    ASSERT_EQ(found, entries) << lemma;
    ++checked;
  }
  // The lemmas over 64 characters are counted, so that the skipped and the checked add up to all
  // 147306.
  EXPECT_EQ(longOnes, 2u);
  EXPECT_EQ(checked, 147304u);
  RESleepDatabase(o.db->handleId, 0, &err);
}

}  // namespace
