#include "engine/proof/hyphenation_file.h"

#include <cstring>
#include <new>

#include "engine/proof/hyphenation_blocks.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/file_digest.h"
#include "engine/support/files.h"

using namespace lingu;

namespace {

// What the header says about the body.
struct HeaderFields {
  uint16_t codeSize;
  int32_t dataSize;
};

// Answers `code`, or 8 with loadErrors bit 1 when the file does not close.
int32_t CloseRamFile(int32_t file, IhRequest* request, int32_t code) {
  if (SLClose(file) != 0) {
    request->loadErrors |= kIhLoadCloseFailed;
    return 8;
  }
  return code;
}

// Reads exactly n bytes; a failed or short read is a file that ends early.
bool read_exactly(int32_t file, uint32_t n, void* buffer) {
  if (n == 0) return true;
  uint32_t got = 0;
  return SLFRead(file, n, buffer, &got) == 0 && got == n;
}

bool is_power_of_two(uint16_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Body items 1 to 4: the code table, the 256 offsets (low byte first), the
// 256 lengths and the exception table. Every expansion must lie inside the
// code table.
int32_t ReadCodes(int32_t file, IhPatternSet* set, unsigned char* scratch, uint16_t codeSize,
                  IhRequest* request) {
  if (!read_exactly(file, codeSize, set->codes.data()) || !read_exactly(file, 512, scratch) ||
      !read_exactly(file, 256, set->codeLengths) ||
      !read_exactly(file, set->extraSize, set->extra.data())) {
    request->loadErrors |= kIhLoadReadFailed;
    return 8;
  }
  for (int code = 0; code < 256; ++code) {
    set->codeOffsets[code] = read_le16(scratch + 2 * code);
    if (!range_fits(codeSize, set->codeOffsets[code], set->codeLengths[code])) {
      request->loadErrors |= kIhLoadBadFile;
      return 8;
    }
  }
  return 0;
}

// Body items 5 to 7: the index keys, the index targets and the pattern data.
// A target must name a place inside the data, or just behind its end (an
// empty last block), and no earlier place than the target before it.
int32_t ReadData(int32_t file, IhPatternSet* set, int32_t dataSize, IhRequest* request) {
  const uint32_t count = set->indexCount;
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(static_cast<size_t>(count) * 6);
  } catch (const std::bad_alloc&) {
    request->loadErrors |= kIhLoadNoMemory;
    return 8;
  }
  if (!read_exactly(file, count * 3, bytes.data()) ||
      !read_exactly(file, count * 3, bytes.data() + count * 3)) {
    request->loadErrors |= kIhLoadReadFailed;
    return 8;
  }
  for (uint32_t k = 0; k < count; ++k) {
    IhIndexEntry& entry = set->index[k];
    entry.key = read_be24(&bytes[3 * k]);
    const unsigned char* target = &bytes[3 * (count + k)];
    entry.offset = read_be16(target) + ((target[2] & 0x80) != 0 ? 0x10000u : 0u);
    entry.opening = static_cast<uint8_t>(target[2] & 0x7F);
    if (entry.offset < 1 || entry.offset > static_cast<uint32_t>(dataSize) + 1) {
      request->loadErrors |= kIhLoadBadFile;
      return 8;
    }
    // Blocks follow one another in key order; a block that began before the
    // one ahead of it would make that one run over the data again.
    if (k > 0) {
      const IhIndexEntry& before = set->index[k - 1];
      const auto place = [](const IhIndexEntry& e) {
        return (uint64_t{e.offset} << 8) | (e.opening == 0 ? 1u : e.opening);
      };
      if (place(entry) < place(before)) {
        request->loadErrors |= kIhLoadBadFile;
        return 8;
      }
    }
  }
  if (dataSize > 0) {
    uint32_t got = 0;
    if (SLHRead(file, static_cast<uint32_t>(dataSize), set->data.data(), &got) != 0 ||
        got != static_cast<uint32_t>(dataSize)) {
      request->loadErrors |= kIhLoadReadFailed;
      return 8;
    }
  }
  return 0;
}

// Takes the sizes from a checked header and makes the tables.
int32_t allocate_tables(IhPatternSet* set, const HeaderFields& fields, IhRequest* request) {
  try {
    set->codes.assign(static_cast<size_t>(fields.codeSize) + 1, 0);
    set->extra.assign(set->extraSize, 0);
    set->index.assign(set->indexCount, IhIndexEntry{});
    set->data.assign(static_cast<size_t>(fields.dataSize), 0);
  } catch (const std::bad_alloc&) {
    request->loadErrors |= kIhLoadNoMemory;
    return 8;
  }
  return 0;
}

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

int32_t IHintget(IhRequest* request, IhPatternSet* set) {
  int32_t file = -1;
  if (!terminated(request->dir, sizeof request->dir) ||
      !terminated(request->name, sizeof request->name) ||
      SLOpen(request->dir, request->name, &file, kSlOpenReadOnly) != 0) {
    request->loadErrors |= kIhLoadOpenFailed;
    return 8;
  }
  if (LINGU_INSTANCE_NS::check_file_digest(file) == LINGU_INSTANCE_NS::FileDigest::kDamaged ||
      SLSeek(file, 0, 0) != 0) {
    request->loadErrors |= kIhLoadBadFile;
    return CloseRamFile(file, request, 8);
  }
  // A short header leaves zeros, which the checks below refuse.
  unsigned char header[kIhHeaderSize] = {};
  uint32_t got = 0;
  if (SLFRead(file, kIhHeaderSize, header, &got) != 0) {
    request->loadErrors |= kIhLoadReadFailed;
    return CloseRamFile(file, request, 8);
  }
  const uint16_t version = read_be16(header + 390);
  if ((version != 1 && version != 2) ||
      LINGU_INSTANCE_NS::IHintchk(header, request->language) != 0) {
    request->loadErrors |= kIhLoadBadFile;
    return CloseRamFile(file, request, 8);
  }
  set->indexCount = read_be16(header + 732);
  set->leftMargin = read_be16(header + 714);
  set->rightMargin = read_be16(header + 716);
  set->window = read_be16(header + 718);
  set->extraSize = read_be16(header + 736);
  set->variant = header[713];
  HeaderFields fields;
  fields.codeSize = read_be16(header + 724);
  fields.dataSize = read_be16(header + 726) + (read_be16(header + 728) == 1 ? 0x10000 : 0);
  set->dataSize = fields.dataSize;
  if (fields.codeSize > kIhMaxCodeTableSize ||
      (set->extraSize != 0 && !is_power_of_two(set->extraSize)) ||
      set->window < kIhMinWindow || set->window > kIhMaxWindow) {
    request->loadErrors |= kIhLoadBadFile;
    return CloseRamFile(file, request, 8);
  }
  if (allocate_tables(set, fields, request) != 0) return CloseRamFile(file, request, 8);
  unsigned char scratch[512];
  if (ReadCodes(file, set, scratch, fields.codeSize, request) != 0 ||
      ReadData(file, set, fields.dataSize, request) != 0)
    return CloseRamFile(file, request, 8);
  try {
    set->blockKinds.assign(set->index.size(), LINGU_INSTANCE_NS::kIhKindsUnread);
  } catch (const std::bad_alloc&) {
    request->loadErrors |= kIhLoadNoMemory;
    return CloseRamFile(file, request, 8);
  }
  return CloseRamFile(file, request, 0);
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

int32_t IHintchk(const unsigned char* header, uint8_t language) {
  if (header[0] != 'C' || read_be16(header + 384) != kIhFileKind ||
      read_be16(header + 388) != kIhFileFormat || header[387] != language)
    return 8;
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t IHinit(IhRequest* request) {
  if (request->name[0] == 0) {
    request->refusal |= kIhRefuseNoPatterns;
    return 8;
  }
  if (request->patterns != nullptr) return 0;
  // The engine's words are read through the language's attribute table; a
  // language without one cannot be hyphenated.
  const uint32_t* attributes = SLLngToA(request->language);
  auto* set = new (std::nothrow) IhPatternSet;
  if (set == nullptr) {
    request->loadErrors |= kIhLoadNoMemory;
    request->refusal |= kIhRefuseNoPatterns;
    return 8;
  }
  request->patterns = set;
  if (attributes == nullptr) request->loadErrors |= kIhLoadBadFile;
  if (attributes == nullptr || IHintget(request, set) != 0) {
    IHterm(request);
    request->refusal |= kIhRefuseNoPatterns;
    return 8;
  }
  request->attrTable = attributes;
  return 0;
}

int32_t IHterm(IhRequest* request) {
  if (request == nullptr) return 0;
  delete request->patterns;
  request->patterns = nullptr;
  return 0;
}
