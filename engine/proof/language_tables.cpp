// Loading and freeing the language tables of a database.
#include "engine/proof/language_tables.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_profile.h"
#include "engine/proof/status.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// Reads one language's tables from a database file into separately allocated blocks and releases
// them again. PRLangLoad attaches a zeroed PrLangTables to the database element before any file
// access, picks the file, decodes the 512-byte header and hands it to read_all, which fetches the
// tables through TableReader. Table offsets count from the start of the language's block. A load
// that fails later leaves what it has read attached to the element, so PRLangTerm cleans up
// partial and complete loads alike.
constexpr uint16_t kFid = kPrFidDbInit;
constexpr uint32_t kHeaderSize = 512;
constexpr uint8_t kHungarian = 4;
constexpr uint8_t kPolish = 18;

// Header fields (byte positions in the 512-byte header).
enum : uint32_t {
  kName = 0,
  kValue33 = 33,
  kVariantCount = 34,
  kClassCount = 35,
  kClassesAt = 36,
  kFirstRulesAt = 40,
  kRuleOffsetsAt = 44,
  kRuleOffsetsSize = 48,
  kOffsetRecordsAt = 52,
  kOffsetRecordsSize = 56,
  kHuffmanAt = 60,
  kHuffmanSize = 64,
  kExplanationsAt = 66,
  kExplanationsSize = 70,
  kVariantsAt = 72,
  kVariantsSize = 76,
  kSwitchesAt = 78,
  kSwitchSize = 82,
  kRecords7At = 84,
  kRecords7Size = 88,
  kRecords4At = 92,
  kRecords4Size = 96,
  kTable98At = 98,
  kTable98Size = 102,
  kTable104At = 104,
  kTable108At = 108,
  kTable108Size = 112,
  kCumulativeAt = 116,
  kTable120At = 120,
  kTable124At = 124,
  kTable128At = 128,
  kTable132At = 132,
  kTable132Size = 136,
  kSeverityAt = 138,
  kSeveritySize = 142,
  kRuleSetAt = 144,
  kRuleSetSize = 148,
  kTable150At = 150,
  kTable150Size = 154,
  kPermissions = 156,
  // An odd position: the 4-byte offset is not aligned, so header fields are picked out of the raw
  // bytes instead of through a struct laid over them.
  kVariantRecordsAt = 157,
  kVariantRecordSize = 161,
  kValue163 = 163,
  // 13 bytes remain from here to the header's end, which bounds the copy made in read_all.
  kTable499 = 499,
};

// Borrows its three pointers; the header buffer must outlive it. The tables' file and base must be
// set before the first read.
class TableReader {
 public:
  TableReader(PrAppElem* app, PrLangTables* tables, const unsigned char* header)
      : app_(app), tables_(tables), header_(header) {}

  // Reads the table whose offset is the u32 at `at` into `table`.
  int32_t read(uint32_t at, uint32_t size, PrTable& table) {
    return read_from(read_be32(header_ + at), size, table);
  }
  // Reads a table only when its size is not 0.
  int32_t read_optional(uint32_t at, uint32_t size, PrTable& table) {
    return size == 0 ? kPrDone : read(at, size, table);
  }
  int32_t read_from(uint32_t offset, uint32_t size, PrTable& table) {
    int32_t error = 0;
    // The base is widened before the addition, so the sum cannot wrap at 32 bits: base 0xFFFFFF00
    // plus offset 0x200 gives 0x100000100, not 0x100.
    table.data = data_read_new(tables_->file, uint64_t{tables_->base} + offset, size, &error);
    if (table.data == nullptr) return pr_fail(app_, error, kPrResourceFailure, kFid);
    table.size = size;
    return kPrDone;
  }

 private:
  PrAppElem* app_;
  PrLangTables* tables_;
  const unsigned char* header_;
};

void free_table(PrTable& table) {
  std::free(table.data);
  table.data = nullptr;
  table.size = 0;
}

// Stops at the first failing read and returns its code; tables read until then stay in `lt` for
// PRLangTerm. The class count and the switch and variant-record fields must already be decoded.
int32_t read_all(PrAppElem* app, PrDbElem* db, PrLangTables* lt, const unsigned char* h) {
  TableReader reader(app, lt, h);
  const uint32_t c = lt->classCount;
  int32_t rc;
#define LINGU_TRY(expr)        \
  if ((rc = (expr)) != kPrDone) \
  return rc
  // Tables kept per class take their size from the class count, not from a header field: with 10
  // classes this one is 10 bytes, firstRules 20 and table104 40.
  LINGU_TRY(reader.read(kClassesAt, c, lt->classes));
  LINGU_TRY(reader.read(kFirstRulesAt, 2 * c, lt->firstRules));
  LINGU_TRY(reader.read(kRuleOffsetsAt, read_be32(h + kRuleOffsetsSize), lt->ruleOffsets));
  LINGU_TRY(reader.read(kOffsetRecordsAt, read_be32(h + kOffsetRecordsSize), lt->offsetRecords));
  LINGU_TRY(reader.read_optional(kHuffmanAt, read_be16(h + kHuffmanSize), lt->huffman));
  LINGU_TRY(reader.read_optional(kExplanationsAt, read_be16(h + kExplanationsSize),
                                 lt->explanations));
  LINGU_TRY(reader.read_optional(kVariantsAt, read_be16(h + kVariantsSize), lt->variants));
  LINGU_TRY(reader.read_optional(kRecords7At, read_be32(h + kRecords7Size), lt->records7));
  // Whole 7-byte records only; 20 bytes count as 2. An absent table has size 0 and so gives 0.
  lt->records7Count = static_cast<uint16_t>(lt->records7.size / 7);
  LINGU_TRY(reader.read_optional(kRecords4At, read_be16(h + kRecords4Size), lt->records4));
  lt->records4Count = static_cast<uint16_t>(lt->records4.size / 4);
  LINGU_TRY(reader.read_optional(kTable98At, read_be16(h + kTable98Size), lt->table98));
  LINGU_TRY(reader.read(kTable104At, 4 * c, lt->table104));
  LINGU_TRY(reader.read_optional(kTable108At, read_be32(h + kTable108Size), lt->table108));
  // Can only be decided once both tables have been tried: either one being present is enough for
  // kPrDbAgreement.
  db->flags |= lt->records7.data != nullptr || lt->table98.data != nullptr ? kPrDbAgreement
                                                                           : kPrDbNoAgreement;
  LINGU_TRY(reader.read(kCumulativeAt, 2 * c, lt->cumulative));
  PrTable current{};
  // Skips one switchSize from switchOffset, so the second block of that size is loaded, matching
  // currentBlock = 2 below.
  LINGU_TRY(reader.read_from(lt->switchOffset + lt->switchSize, lt->switchSize, current));
  // Ownership of the bytes passes to `lt`; the length is not kept here because switchSize already
  // holds it.
  lt->currentSwitch = current.data;
  lt->currentBlock = 2;
  LINGU_TRY(reader.read(kTable120At, 4 * c, lt->table120));
  // Has no size field of its own and takes that of ruleOffsets, which therefore has to be read
  // earlier.
  LINGU_TRY(reader.read(kTable124At, lt->ruleOffsets.size, lt->table124));
  // The size comes from the class count and cannot mark absence, so a zero offset does.
  if (read_be32(h + kTable128At) != 0) LINGU_TRY(reader.read(kTable128At, 4 * c, lt->table128));
  LINGU_TRY(reader.read_optional(kTable132At, read_be16(h + kTable132Size), lt->table132));
  std::memcpy(lt->table499, h + kTable499, sizeof lt->table499);
  LINGU_TRY(reader.read_optional(kSeverityAt, read_be16(h + kSeveritySize), lt->severity));
  LINGU_TRY(reader.read_optional(kRuleSetAt, read_be16(h + kRuleSetSize), lt->ruleSet));
  LINGU_TRY(reader.read_optional(kTable150At, h[kTable150Size], lt->table150));
  if (lt->variantRecordSize != 0) {
    PrTable record{};
    LINGU_TRY(reader.read_from(lt->variantRecordOffset, lt->variantRecordSize, record));
    lt->variantRecord = record.data;
  }
#undef LINGU_TRY
  return kPrDone;
}

}  // namespace

// The variant list goes to the caller through `variantListOut`, which may be null; PRLangTerm does
// not free it.
int32_t PRLangLoad(_SLFSPEC* lexicon, PrAppElem* app, PrDbElem* db, uint32_t blockOffset,
                   int16_t index, PrVariantList** variantListOut) {
  if (variantListOut != nullptr) *variantListOut = nullptr;
  auto* lt = static_cast<PrLangTables*>(std::calloc(1, sizeof(PrLangTables)));
  if (lt == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kFid);
  // Zero from calloc could pass for a real handle, so -1 marks that no file is open.
  lt->file = -1;
  lt->base = blockOffset;
  db->tables = lt;
  // These cases read from the lexicon's own file and need a non-null `lexicon`; otherwise the
  // database's open file is shared.
  if (db->language == kHungarian || db->language == kPolish || index != 0) {
    if (lexicon == nullptr || SLOpen(lexicon->path, lexicon->name, &lt->file, 0) != 0) {
      lt->file = -1;
      return pr_fail(app, kPrErrOpen, kPrResourceFailure, kFid);
    }
    // Set only after a successful open, so that PRLangTerm closes this handle but never the shared
    // one.
    lt->ownFile = 1;
  } else {
    lt->file = db->file;
  }

  unsigned char header[kHeaderSize];
  int32_t rc = data_read(lt->file, blockOffset, kHeaderSize, header);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kFid);
  // The name field holds 32 bytes, ending just before kValue33. A length byte of 40 copies 32
  // characters and puts the terminator at index 32.
  const uint8_t nameLength = header[kName] < 32 ? header[kName] : 32;
  std::memcpy(lt->name, header + 1, nameLength);
  lt->name[nameLength] = 0;
  lt->grammarValue33 = header[kValue33];
  lt->variantCount = header[kVariantCount];
  lt->classCount = header[kClassCount];
  lt->grammarValue163 = header[kValue163];
  lt->permissions = header[kPermissions];
  lt->switchOffset = read_be32(header + kSwitchesAt);
  lt->switchSize = read_be16(header + kSwitchSize);
  lt->variantRecordOffset = read_be32(header + kVariantRecordsAt);
  lt->variantRecordSize = read_be16(header + kVariantRecordSize);

  rc = read_all(app, db, lt, header);
  if (rc != kPrDone) return rc;
  if (lt->variants.data != nullptr && variantListOut != nullptr) {
    // Tells a damaged table, reported as a read error, from a failed allocation when no list comes
    // back.
    bool damaged = false;
    *variantListOut =
        variant_list_build(lt->variants.data, lt->variants.size, lt->variantCount, &damaged);
    if (*variantListOut == nullptr)
      return pr_fail(app, damaged ? kPrErrRead : kPrErrMemory, kPrResourceFailure, kFid);
  }
  return kPrDone;
}

// Does nothing without loaded tables, so a repeated call is harmless. Tables that were never read
// are null, which free accepts.
void PRLangTerm(PrDbElem* db) {
  if (db == nullptr || db->tables == nullptr) return;
  PrLangTables* lt = db->tables;
  PrTable* tables[] = {&lt->classes,  &lt->firstRules, &lt->ruleOffsets, &lt->offsetRecords,
                       &lt->huffman,  &lt->explanations, &lt->variants, &lt->records7,
                       &lt->records4, &lt->table98,    &lt->table104,   &lt->table108,
                       &lt->cumulative, &lt->table120, &lt->table124,   &lt->table128,
                       &lt->table132, &lt->severity,   &lt->ruleSet,    &lt->table150};
  for (PrTable* table : tables) free_table(*table);
  // These blocks are bare pointers outside the PrTable list above and need their own calls.
  std::free(lt->currentSwitch);
  std::free(lt->variantRecord);
  std::free(lt->grammarBuffers[0]);
  std::free(lt->grammarBuffers[1]);
  profile_free(lt->profile);
  if (lt->ownFile && lt->file >= 0) SLClose(lt->file);
  std::free(lt);
  db->tables = nullptr;
}
