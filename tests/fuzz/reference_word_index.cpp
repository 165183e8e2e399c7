// The word-index decoder over any block bytes with sound code tables: every
// request decodes within its records, lists and marks. The tables come from
// a small index the builder writes; the input replaces its blocks and picks
// the request and its parameters.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/support/wildcard.h"
#include "engine/spell/word_index.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace {

using namespace lingu::reference;

// Builds a small thesaurus index once, opens it through the reference calls and keeps a copy of
// its context and blocks. Each input then overlays those blocks with its own bytes, sets up a
// fresh state from a five-byte header and runs one RFdecode. The code tables still come from the
// real index, so only the block contents are damaged. Counts that pass the capacities given to the
// decoder abort. Index is shared by all inputs, so the working copies are made per input.
struct Index {
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  std::string directory, name = "i.dat";
  RE_path_rec path{};
  RfContext context{};
  std::vector<unsigned char> blocks;
};

lingu::build::ThesaurusData source() {
  lingu::build::ThesaurusData data;
  lingu::build::OpenThesaurusCounts counts;
  std::string error;
  lingu::build::read_openthesaurus(
      "Auto;Wagen;Karre;Kraftfahrzeug\nHaus;Gebäude;Bude\nschnell;rasch;zügig;fix\n"
      "Fission;Atomspaltung;Kernspaltung\n",
      {}, data, counts, error);
  // One inflected form that points to its base word, so that the index also carries base data.
  lingu::build::ThesaurusIndexEntry form;
  form.word = "autos";
  form.hasBase = true;
  form.base = "auto";
  form.baseCode = 1;
  data.index.push_back(form);
  data.baseData = true;
  return data;
}

Index& index() {
  static Index made = [] {
    Index i;
    const lingu::fuzz::InputDirectory& where = lingu::fuzz::input_directory("index", "i.dat");
    std::vector<unsigned char> bytes = lingu::build::write_thesaurus(source(), nullptr);
    std::FILE* f = std::fopen(where.file, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    i.directory = where.path;
    // The application block comes first, because the database block is requested against it.
    REmemory(reinterpret_cast<void**>(&i.app), nullptr, kReAppBlock, 470, 0);
    REapp(i.app, 100, 470);
    REmemory(reinterpret_cast<void**>(&i.db), i.app, kReDbBlock, 470, 0);
    i.path = RE_path_rec{i.directory.data(), i.name.data()};
    i.db->path = &i.path;
    i.db->requestedMask = 128;
    if (REdb(i.db, 100, 470) != 0) std::abort();
    RE_rdb* rdb = nullptr;
    RE_err_rec err{};
    // Waking the database is what supplies the context to copy.
    if (REWakeDatabase(i.db->handleId, kModeHeadwords, &rdb, nullptr, &err) != 0) std::abort();
    i.context = rdb->context;
    // The blocks are copied while the database is awake, so the harness does not depend on what it
    // keeps after being put to sleep.
    i.blocks.assign(rdb->context.blockData, rdb->context.blockData + rdb->context.blockDataSize);
    RESleepDatabase(i.db->handleId, 0, &err);
    return i;
  }();
  return made;
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const Index& i = index();
  // One seed per request code. The four bytes after the code set decoder kind 2, capital mode 1,
  // usage mask 0 and word length 5, which covers "auto" and its NUL. The header string needs its
  // explicit length of 4 because it contains a zero byte.
  for (char request : {3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18})
    seeds->push_back(std::string(1, request) + std::string("\x02\x01\x00\x05", 4) + "auto" +
                     std::string(1, '\0') + std::string(i.blocks.begin(), i.blocks.end()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Index& i = index();
  if (size < 5) return 0;
  // Works on a copy, because the block pointer and capacities set below must not reach the shared
  // index.
  RfContext c = i.context;
  // No file stands behind the context, so the blocks can come only from memory.
  c.indexFile = -1;
  // Header: request, decoder kind, capital mode, usage mask, word length; the word; the blocks.
  const uint8_t request = data[0];
  // The remainder allows word lengths from 0 to 64; an input too short for its stated word is
  // dropped on the next line.
  size_t wordLength = data[4] % 65;
  if (size < 5 + wordLength) return 0;
  std::vector<unsigned char> word(data + 5, data + 5 + wordLength);
  word.push_back(0);
  std::vector<unsigned char> blocks(i.blocks);
  // The input overwrites the built blocks from the front. A short one leaves the rest as the
  // builder wrote it, and bytes beyond the blocks are ignored.
  std::memcpy(blocks.data(), data + 5 + wordLength,
              std::min(blocks.size(), size - 5 - wordLength));
  c.blockData = blocks.data();
  std::vector<RfRecord> records(8);
  // Sixteen bytes of text for each of the eight records; the stride has to agree with
  // recordTextSize below.
  std::vector<unsigned char> texts(records.size() * 16);
  for (size_t k = 0; k < records.size(); ++k) records[k].text = &texts[k * 16];
  std::vector<uint8_t> cases(records.size()), marks(16), counts(256, 2);
  // Two values per record, since the state views this vector as pairs.
  std::vector<uint32_t> maps(records.size() * 2);
  std::vector<unsigned char> listText(64);
  std::vector<uint16_t> offsets(4);
  std::vector<RfSense> senses(4);
  c.recordCapacity = static_cast<uint16_t>(records.size());
  RfState s{};
  s.requestCode = request;
  s.decoderKind = static_cast<int16_t>(data[1] % 3);
  s.capitalMode = data[2] % 4;
  s.usageMask = data[3];
  s.records = records.data();
  s.recordTextSize = 16;
  s.slotCaseCodes = cases.data();
  s.slotCapitalMaps = reinterpret_cast<uint32_t(*)[2]>(maps.data());
  // Zero would be a valid block number, so -1 marks that no block is held yet.
  s.heldBlock = -1;
  // One header byte serves three settings, which therefore vary together: 14 gives usage mask 14,
  // batchTop 1 and takeRecord 4.
  s.batchTop = static_cast<int16_t>(data[3] % 3) - 1;
  s.listText = listText.data();
  s.listSize = static_cast<uint16_t>(listText.size());
  s.listOffsets = offsets.data();
  s.listMax = static_cast<int16_t>(offsets.size());
  s.entryMarks = marks.data();
  s.entryMarksSize = static_cast<uint32_t>(marks.size());
  s.markValue = data[2] % 4;
  s.senseList = senses.data();
  s.senseCapacity = static_cast<uint32_t>(senses.size());
  s.wildMaxLength = 64;
  s.listUntil = 3;
  s.takeRecord = static_cast<int16_t>(data[3] % 10);
  std::memcpy(s.anagramLetterCounts, counts.data(), 256);
  // Only this request reads the word as a pattern, and the lengths found for it replace the
  // default maximum of 64.
  if (request == 5) {
    int16_t lo = 0, hi = 0;
    SLWildPro(word.data(), &lo, &hi, 64, 1);
    s.wildMinLength = lo;
    s.wildMaxLength = hi;
  }
  // The range runs from the first block to the last.
  RFdecode(word.data(), static_cast<int16_t>(wordLength), 0,
           static_cast<int16_t>(c.blockCount - 1), &c, &s);
  // The limits are the capacities set above: eight slots, four listed words and four senses. The
  // item keys have their own fixed limit.
  if (s.slotCount < 0 || s.slotCount > c.recordCapacity || s.listWords > s.listMax ||
      s.senseCount > s.senseCapacity || s.itemKeyCount > kRfItemKeys)
    std::abort();
  return 0;
}
