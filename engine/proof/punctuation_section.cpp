// The punctuation section: variants one after another, each a 6-byte header
// {u16 variant, u32 length} and its body; the database loads the variant of
// its options (or a last variant 0, the general one).
#include <cstdlib>
#include <cstring>

#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/status.h"
#include "engine/support/byte_order.h"

using namespace lingu;

namespace {

// Each number goes to pr_fail with the error and tells which step of the load failed.
constexpr uint16_t kWalkFid = 180;
constexpr uint16_t kBlockFid = 181;
constexpr uint16_t kHeaderFid = 182;
constexpr uint16_t kArrayMemoryFid = 183;
constexpr uint16_t kArrayReadFid = 184;
constexpr uint32_t kBodyHeader = 12;
constexpr uint32_t kMatrixBytes = 23 * 46;

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

// Stops at the wanted variant; otherwise the last one serves if it is variant 0. With 3, 5, 0 in
// the file, asking for 4 gives variant 0; with 0, 5 it gives 8, as does a count of zero. The
// outputs are written only on success.
int32_t find_variant(int32_t file, uint32_t offset, uint16_t count, uint16_t wanted,
                     uint32_t* bodyAt, uint32_t* bodyLength) {
  uint32_t size = 0;
  if (data_file_size(file, &size) != 0) return kPrErrSeek;
  uint64_t at = offset;
  bool any = false;
  uint16_t last = 0;
  uint32_t lastLength = 0;
  for (uint16_t k = 0; k < count; ++k) {
    unsigned char header[6];
    const int32_t rc = data_read(file, at, 6, header);
    if (rc != 0) return rc;
    last = read_be16(header);
    lastLength = read_be32(header + 2);
    any = true;
    // Summed in 64 bits, so a huge length cannot wrap round. It also ensures that the body's
    // offset fits the 32-bit output.
    if (at + 6 + lastLength > size) return kPrErrRead;  // the body runs past the file
    if (last == wanted) break;
    // The last header is not stepped over, so `at` still points to it after the loop. A header at
    // 100 with a body of 50 bytes puts the next one at 156.
    if (k + 1 < count) at += 6 + uint64_t{lastLength};
  }
  if (!any || (last != wanted && last != 0)) return 8;
  *bodyAt = static_cast<uint32_t>(at + 6);
  *bodyLength = lastLength;
  return 0;
}

// Count and offset stay in `db`, where PRPunLoad reads them; it must not run before they are set.
int32_t PRPunInit(PrAppElem* app, PrDbElem* db, const unsigned char* directory) {
  db->punctuationVariants = read_be16(directory + kDirPunctuationCount);
  db->punctuationOffset = read_be32(directory + kDirPunctuationAt);
  return PRPunLoad(app, db);
}

int32_t PRPunLoad(PrAppElem* app, PrDbElem* db) {
  // Offset 0 means the database has no punctuation section, which is no error.
  if (db->punctuationOffset == 0) return kPrDone;
  uint32_t bodyAt = 0;
  uint32_t bodyLength = 0;
  int32_t rc = find_variant(db->file, db->punctuationOffset, db->punctuationVariants,
                            variant_of_options(db->language, db->options), &bodyAt, &bodyLength);
  // No variant fits and the last one is not the general variant 0: the file
  // cannot serve these options.
  if (rc == 8) rc = kPrErrRead;
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kWalkFid);

  auto* section = static_cast<PrPunctuation*>(std::calloc(1, sizeof(PrPunctuation)));
  if (section == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kBlockFid);
  // Attached before anything else can fail, so that free_punctuation can release a half-loaded
  // section through `db`. An earlier section must be freed before loading, as its pointer is
  // overwritten.
  db->punctuation = section;
  unsigned char header[kBodyHeader];
  // Also keeps the later subtraction of the header size from going below zero.
  if (bodyLength < kBodyHeader) return pr_fail(app, kPrErrRead, kPrResourceFailure, kHeaderFid);
  rc = data_read(db->file, bodyAt, kBodyHeader, header);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kHeaderFid);
  for (int k = 0; k < 6; ++k) section->counts[k] = read_be16(header + 2 * k);
  const uint64_t r48 = section->counts[1];
  const uint64_t r6 = section->counts[2];
  const uint64_t nBytes = section->counts[3];
  const uint64_t nEntries = section->counts[4];
  const uint64_t r20 = section->counts[5];
  // The order is that of the arrays in the file and must match `arrays` below. The entry count
  // sizes three of them: 10 entries take 40, 10 and 10 bytes.
  const uint64_t sizes[8] = {kMatrixBytes, r48 * 48, r6 * 6, nBytes, nEntries * 4,
                             nEntries, nEntries, r20 * 20};
  uint64_t total = 0;
  for (uint64_t s : sizes) total += s;
  // The arrays must lie inside the variant's body.
  if (total > bodyLength - kBodyHeader)
    return pr_fail(app, kPrErrRead, kPrResourceFailure, kArrayReadFid);
  // One allocation holds every array, the matrix first.
  auto* storage = static_cast<unsigned char*>(std::malloc(total));
  if (storage == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kArrayMemoryFid);
  section->matrix = storage;
  rc = data_read(db->file, uint64_t{bodyAt} + kBodyHeader, static_cast<uint32_t>(total), storage);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kArrayReadFid);
  unsigned char** arrays[8] = {&section->matrix, &section->rows48, &section->rows6,
                               &section->bytes, &section->types, &section->actions,
                               &section->kinds, &section->rows20};
  uint64_t at = 0;
  // The arrays follow each other without padding: with two 48-byte rows, rows6 starts at 1058 + 96
  // = 1154. They may therefore begin at unaligned addresses, and their bytes keep the file's
  // order.
  for (int k = 0; k < 8; ++k) {
    *arrays[k] = storage + at;
    at += sizes[k];
  }
  section->entries = static_cast<uint16_t>(nEntries);
  return kPrDone;
}

// The matrix sits at offset 0, so its pointer is the one to free. It is still null if loading
// stopped early, which free accepts. Clearing the caller's pointer makes a second call harmless.
void free_punctuation(PrPunctuation*& section) {
  if (section == nullptr) return;
  std::free(section->matrix);  // the one allocation behind every array
  std::free(section);
  section = nullptr;
}

}  // namespace lingu::LINGU_INSTANCE_NS
