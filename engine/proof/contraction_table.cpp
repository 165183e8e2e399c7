// The hashed word tables of the rule sections: the contraction table, whose
// records expand a word into its parts, and the further hashed table that the
// grammar engine reads. Both keep a slot index and the first page of their
// record data in memory; later records are read from the file on demand.
#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/support/byte_order.h"
#include "engine/support/hash.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kCtMemoryFid = 120;
constexpr uint16_t kCtDataSeekFid = 121;
constexpr uint16_t kCtIndexFid = 122;
constexpr uint16_t kCtPageFid = 123;
constexpr uint16_t kHashedFid = 760;
constexpr uint16_t kCtGetFid = 100;

struct HashedFids {
  uint16_t memory, dataSeek, index, page;
};

// Reads the header values, the slot index and the first page of one table.
// A size of 0 leaves the table absent.
int32_t load_hashed(PrAppElem* app, PrDbElem* db, const unsigned char* dir, uint32_t at,
                    const HashedFids& fids, PrHashedTable*& out) {
  out = nullptr;
  const uint16_t indexSize = read_be16(dir + at + 6);
  if (indexSize == 0) return kPrDone;
  auto* table = static_cast<PrHashedTable*>(std::calloc(1, sizeof(PrHashedTable)));
  if (table == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, fids.memory);
  table->modulus = read_be16(dir + at);
  table->probeLimit = read_be16(dir + at + 2);
  table->mask = read_be16(dir + at + 4);
  table->indexSize = indexSize;
  table->dataSize = read_be16(dir + at + 12);
  table->dataOffset = read_be32(dir + at + 14);
  out = table;
  // The probe sequence runs over `modulus` slots: they must all lie in the index.
  if (table->modulus == 0 || uint32_t{table->modulus} * 4 > indexSize)
    return pr_fail(app, kPrErrRead, kPrResourceFailure, fids.index);
  int32_t error = 0;
  table->index = data_read_new(db->file, read_be32(dir + at + 8), indexSize, &error);
  if (table->index == nullptr) return pr_fail(app, error, kPrResourceFailure, fids.index);
  table->pageSize = static_cast<uint16_t>(table->dataSize < kPrFirstPage ? table->dataSize
                                                                        : kPrFirstPage);
  if (!data_fits(db->file, table->dataOffset, table->dataSize))
    return pr_fail(app, kPrErrSeek, kPrResourceFailure, fids.dataSeek);
  table->page = data_read_new(db->file, table->dataOffset, table->pageSize, &error);
  if (table->page == nullptr) return pr_fail(app, error, kPrResourceFailure, fids.page);
  return kPrDone;
}

// Reads the record at `position` into `record` (kPrContractionRecordMax bytes):
// from the first page when it lies wholly inside its usable part, else from
// the file. Every read is bounded by the record's own length and the data.
int32_t read_record(PrAppElem* app, const PrDbElem* db, const PrHashedTable* table,
                    uint32_t position, unsigned char* record, uint32_t* length) {
  if (position < table->pageLength && position + 3 <= table->pageSize) {
    const unsigned char* at = table->page + position;
    const uint32_t total = 3u + at[0] + at[1] + at[2];
    if (position + total <= table->pageSize) {
      std::memcpy(record, at, total);
      *length = total;
      return kPrDone;
    }
  }
  if (position + 3 > table->dataSize)
    return pr_fail(app, kPrErrRead, kPrResourceFailure, kCtGetFid);
  int32_t rc = data_read(db->file, uint64_t{table->dataOffset} + position, 3, record);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kCtGetFid);
  const uint32_t total = 3u + record[0] + record[1] + record[2];
  if (position + total > table->dataSize)
    return pr_fail(app, kPrErrRead, kPrResourceFailure, kCtGetFid);
  rc = data_read(db->file, uint64_t{table->dataOffset} + position + 3, total - 3, record + 3);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kCtGetFid);
  *length = total;
  return kPrDone;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

int32_t PRCtLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory) {
  const HashedFids fids{kCtMemoryFid, kCtDataSeekFid, kCtIndexFid, kCtPageFid};
  const int32_t rc = load_hashed(app, db, directory, kDirContractionHeader, fids, db->contractions);
  if (rc != kPrDone) return rc;
  PrHashedTable* table = db->contractions;
  if (table == nullptr) return kPrDone;
  // A full page ends its usable part just after its last '!'.
  table->pageLength = table->pageSize;
  if (table->pageSize == kPrFirstPage) {
    uint16_t end = 0;
    for (uint16_t k = 0; k < table->pageSize; ++k)
      if (table->page[k] == '!') end = static_cast<uint16_t>(k + 1);
    table->pageLength = end;
  }
  return kPrDone;
}

int32_t PRHashLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory) {
  const HashedFids fids{kHashedFid, kHashedFid, kHashedFid, kHashedFid};
  const int32_t rc = load_hashed(app, db, directory, kDirHashedHeader, fids, db->hashed);
  if (rc != kPrDone) return rc;
  PrHashedTable* table = db->hashed;
  if (table == nullptr) return kPrDone;
  // One less than the largest record position within the first page.
  uint32_t largest = 0;
  bool any = false;
  for (uint32_t k = 0; k + 4 <= table->indexSize; k += 4) {
    const uint32_t entry = read_be32(table->index + k);
    if (entry == 0) continue;
    const uint32_t position = entry & 0xFFFF;
    if (position <= kPrFirstPage && (!any || position > largest)) largest = position;
    any = true;
  }
  table->pageLength = any ? static_cast<uint16_t>(largest - 1) : 0xFFFF;
  return kPrDone;
}

void free_hashed(PrHashedTable*& table) {
  if (table == nullptr) return;
  std::free(table->index);
  std::free(table->page);
  std::free(table);
  table = nullptr;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t PRCtGet(const unsigned char* word, int16_t mode, PrAppElem* app, PrDbElem* db,
                PrStringList* out, unsigned char* codes, int16_t* codeCount) {
  if (out != nullptr) string_list_clear(out);
  if (codeCount != nullptr) *codeCount = 0;
  if (db == nullptr || db->contractions == nullptr || word == nullptr) return kPrDone;
  const PrHashedTable* table = db->contractions;
  const size_t length = std::strlen(reinterpret_cast<const char*>(word));
  if (length == 0 || length > 255) return kPrDone;  // a record's word is at most 255 bytes

  uint16_t h = 0;
  uint16_t x = 0;
  SLfun(word, 0, static_cast<int16_t>(length - 1), &h, &x);
  const int64_t modulus = table->modulus;
  const int64_t m = h & table->mask;
  int64_t step = table->mask / 2 - m;
  int64_t slot = x % modulus;
  unsigned char record[kPrContractionRecordMax];
  uint32_t recordLength = 0;
  bool found = false;
  for (uint32_t probes = 1;; ++probes) {
    const uint32_t entry = read_be32(table->index + slot * 4);
    if (entry == 0) break;
    const uint16_t key = static_cast<uint16_t>(entry >> 16);
    if ((key & 0x7FFF) == h) {
      const int32_t rc = read_record(app, db, table, entry & 0xFFFF, record, &recordLength);
      if (rc != kPrDone) return rc;
      if (mode != 2 ||
          (record[0] == length && std::memcmp(record + 3, word, length) == 0)) {
        found = true;
        break;
      }
    }
    if ((key & 0x8000) == 0 || probes > table->probeLimit) break;
    step += 2 * m;
    slot = ((slot + step) % modulus + modulus) % modulus;
  }
  if (!found) return kPrDone;

  const uint32_t w = record[0];
  const uint32_t e = record[1];
  const uint32_t c = record[2];
  const uint32_t kept = c < kPrContractionCodes ? c : kPrContractionCodes;
  if (codes != nullptr) std::memcpy(codes, record + 3 + w, kept);
  if (codeCount != nullptr) *codeCount = static_cast<int16_t>(kept);
  if (mode == 1 || out == nullptr) return kPrDone;

  // The expansions, split at '$', become NUL-terminated texts.
  unsigned char texts[256 + 1];
  uint16_t n = 1;
  for (uint32_t k = 0; k < e; ++k) {
    const unsigned char ch = record[3 + w + c + k];
    texts[k] = ch == '$' ? 0 : ch;
    if (texts[k] == 0) ++n;
  }
  texts[e] = 0;
  if (PRaddList(out, texts, n, 0) != kPrDone)
    return pr_fail(app, kPrErrTooFewSlots, kPrResourceFailure, kCtGetFid);
  return kPrDone;
}
