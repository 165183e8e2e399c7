// The affix table, the character table and the ending table of the rule
// sections: header values and data blocks read as they stand (the grammar
// engine gives them their meaning). A size of 0 means no table.
#include <cstdlib>
#include <cstring>

#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/status.h"
#include "engine/support/byte_order.h"

using namespace lingu;

namespace {

constexpr uint16_t kAffixMemoryFid = 40;
constexpr uint16_t kAffixReadFid = 41;
constexpr uint16_t kCharMemoryFid = 320;
constexpr uint16_t kCharReadFid = 321;
// Memory and read failures of the ending table share this number; the error code tells them apart.
constexpr uint16_t kEndingFid = 0;

// The three values are adjacent big-endian words: the affix header at 718 is read from 718, 720
// and 722.
void read_header(const unsigned char* dir, uint32_t at, uint16_t header[3]) {
  for (int k = 0; k < 3; ++k) header[k] = read_be16(dir + at + 2 * k);
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

int32_t PRAffixLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory) {
  const uint16_t size = read_be16(directory + kDirAffixSize);
  if (size == 0) return kPrDone;
  auto* table = static_cast<PrAffixTable*>(std::calloc(1, sizeof(PrAffixTable)));
  if (table == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kAffixMemoryFid);
  // The database gets the table before its data is read, so after a failed read the table is still
  // reachable through `db`, with null data and size 0.
  db->affix = table;
  read_header(directory, kDirAffixHeader, table->header);
  int32_t error = 0;
  table->data = data_read_new(db->file, read_be32(directory + kDirAffixAt), size, &error);
  if (table->data == nullptr)
    return pr_fail(app, error, kPrResourceFailure,
                   error == kPrErrMemory ? kAffixMemoryFid : kAffixReadFid);
  table->size = size;
  return kPrDone;
}

int32_t PRChrLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory) {
  const uint16_t size = read_be16(directory + kDirCharSize);
  if (size == 0) return kPrDone;
  auto* table = static_cast<PrCharTable*>(std::calloc(1, sizeof(PrCharTable)));
  if (table == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kCharMemoryFid);
  db->chars = table;
  read_header(directory, kDirCharHeader, table->header);
  const uint32_t at = read_be32(directory + kDirCharAt);
  int32_t error = 0;
  // The data block and the 256 class words after it, in one read.
  unsigned char* all = data_read_new(db->file, at, uint32_t{size} + 1024, &error);
  if (all == nullptr)
    return pr_fail(app, error, kPrResourceFailure,
                   error == kPrErrMemory ? kCharMemoryFid : kCharReadFid);
  // The class words follow the data, 4 bytes each: with a size of 300, word 2 is read from byte
  // 308. They are converted from big-endian once, here.
  for (int k = 0; k < 256; ++k) table->classes[k] = read_be32(all + size + 4 * k);
  // The buffer keeps the raw class words at its end, but `size` counts the data part alone.
  table->data = all;
  table->size = size;
  return kPrDone;
}

int32_t PREndLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory) {
  const uint16_t first = read_be16(directory + kDirEndingFirstSize);
  // The first size decides alone: when it is 0, no table is made whatever the second says.
  if (first == 0) return kPrDone;
  const uint16_t second = read_be16(directory + kDirEndingSecondSize);
  auto* table = static_cast<PrEndingTable*>(std::calloc(1, sizeof(PrEndingTable)));
  if (table == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kEndingFid);
  db->endings = table;
  read_header(directory, kDirEndingHeader, table->header);
  table->firstSize = first;
  int32_t error = 0;
  // The two parts are read as one block: sizes 200 and 50 give 250 bytes, and `firstSize` keeps
  // the boundary at 200. The sum needs 32 bits because two 16-bit sizes can reach 131070.
  const uint32_t size = uint32_t{first} + second;
  table->data = data_read_new(db->file, read_be32(directory + kDirEndingAt), size, &error);
  if (table->data == nullptr) return pr_fail(app, error, kPrResourceFailure, kEndingFid);
  table->size = size;
  return kPrDone;
}

}  // namespace lingu::LINGU_INSTANCE_NS
