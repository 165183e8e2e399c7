// The database file loader: header check, section table and head blocks.
// The loader reads the file structure once, keeps its tables and closes the
// file again; every handle opens the file for itself.
#include <algorithm>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "reference/core/shared_state.h"
#include "reference/core/toc.h"

namespace lingu::reference {

namespace {

constexpr size_t kHeaderBytes = 1024;
constexpr uint16_t kFileKind = 9;
constexpr uint16_t kFormat = 5;
constexpr uint16_t kVersion = 2;
// Two 16-bit and two 32-bit big-endian numbers: 2 + 2 + 4 + 4.
constexpr size_t kSectionRowBytes = 12;

// Size of an open file, or false when it cannot be found or exceeds 32 bits.
bool file_size(int32_t file, uint32_t* size) {
  // Whence 2 seeks from the end, so the position reached there is the size. The file is rewound
  // even when SLFpos fails, because the final test calls SLSeek before it looks at ok.
  if (SLSeek(file, 0, 2) != 0) return false;
  bool ok = SLFpos(file, size) == 0;
  return SLSeek(file, 0, 0) == 0 && ok;
}

// The longest headword after one more head block, by the format level.
void derive_longest_headword(RE_rdb* rdb, uint16_t type, uint16_t subType,
                             const unsigned char* head) {
  // Called once per section in table order, so at level 4 the result of earlier sections carries
  // over. A word section with 70 and 80 gives 80; an entry section with 75 after it gives max(80,
  // 75) + 9 = 89. Level 3 and the default replace the value instead of growing it.
  int value = rdb->longestHeadword;
  int h118 = static_cast<int16_t>(read_be16(head + 118));
  int h122 = static_cast<int16_t>(read_be16(head + 122));
  int h146 = static_cast<int16_t>(read_be16(head + 146));
  switch (rdb->formatLevel) {
    case 4:
      if (type == kWordSection && subType == 2) value = std::max({value, h118, h146});
      if (type == kEntrySection && subType == 1) value = std::max(value, h122) + 9;
      break;
    case 3:
      if (type == kWordSection && (subType == 1 || subType == 2)) value = std::max(h118, h146);
      break;
    case 0:
      value = 0;
      break;
    default:
      if (type == kEntrySection && subType == 1) value = h122 + 9;
      break;
  }
  // The fields are read as signed, so this floor also catches zero and negative lengths: at the
  // default level h122 = -5 gives 4 and then 64.
  if (value < 64) value = 64;
  if (value > kMaxDeclaredWord) value = kMaxDeclaredWord + 1;  // refused after the sections
  rdb->longestHeadword = static_cast<uint16_t>(value);
}

// Reads databaseType here and formatLevel in derive_longest_headword, so REhdrchk must have copied
// both from the header before the first section.
void derive_section_attributes(RE_rdb* rdb, uint16_t type, uint16_t subType,
                               const unsigned char* head) {
  uint16_t flags = read_be16(head + 24);
  if (type == kEntrySection) {
    // Clears bits 0x01, 0x02 and 0x80 so that they follow the latest entry section, while 0x100
    // from a word section survives. Database type 2 with flags 0x03 then sets 0x02 and 0x80.
    rdb->layout &= static_cast<uint16_t>(~0x83u);
    if (rdb->databaseType == 2) rdb->layout |= (flags & 0x01) ? 0x02 : 0x01;
    if (flags & 0x02) rdb->layout |= 0x80;
  } else if (type == kWordSection) {
    if (subType == 3 && (flags & 0x40)) rdb->layout |= 0x100;
    if (subType == 1 || subType == 2) rdb->wordFlagByte = static_cast<uint8_t>(flags);
  }
  derive_longest_headword(rdb, type, subType, head);
}

// Resets the shared state to its defaults but carries over directory, fileName and userDictApp,
// which do not come from the database file; REintvdb opens the file by the first two. The section
// rows move into a local vector and are freed on return.
void release_tables(RE_rdb* rdb) {
  std::vector<SectionRow> keep;
  rdb->sections.swap(keep);
  _SLPATH directory;
  char fileName[256];
  memcpy(directory, rdb->directory, sizeof directory);
  memcpy(fileName, rdb->fileName, sizeof fileName);
  uint16_t userDictApp = rdb->userDictApp;
  *rdb = RE_rdb{};
  memcpy(rdb->directory, directory, sizeof directory);
  memcpy(rdb->fileName, fileName, sizeof fileName);
  rdb->userDictApp = userDictApp;
}

}  // namespace

// Works in three passes: the scalar header fields, then the section rows, then the head block of
// each section, which is checked against its row before its loader runs. The limits on the totals
// can be tested only after the last section. A failure at any point leaves no tables behind.
int32_t REhdrchk(const unsigned char* header, int32_t file, uint16_t language, RE_rdb* rdb,
                 RE_err_rec* err) {
  // REErrSet keeps the first internal code, so a more exact one recorded just before, such as
  // kErrHeadType, is not replaced by the code given here.
  auto fail = [&](int16_t code) {
    REErrSet(err, kReError, code, kModSectionLoader);
    release_tables(rdb);
    return kReError;
  };
  rdb->tableBytes = 0;
  rdb->language = language;
  rdb->stamp = read_be32(header + 700);
  rdb->identifier = read_be16(header + 738);
  rdb->attributes = read_be16(header + 798);
  rdb->databaseType = read_be16(header + 704);
  rdb->formatLevel = read_be16(header + 788);
  // Read as signed, so a count of 0x8000 or more turns negative and is refused below along with 0.
  int16_t sectionCount = static_cast<int16_t>(read_be16(header + 790));
  // Counted from the start of the header: ten rows at offset 900 end at 1020 and fit, eleven end
  // at 1032 and are refused.
  uint32_t tableOffset = read_be32(header + 792);
  // The header counts units of 512 bytes: 1 gives 512 and 63 gives 32256, while 64 wraps to -32768
  // and fails the test below. Any accepted size is at least 512, so the fixed offsets read from a
  // head block, up to byte 147, lie inside it.
  int32_t headBytes = static_cast<int16_t>(read_be16(header + 796) * 512);
  // The section table must lie inside the header, the head block size be
  // positive (at most 63 units).
  if (sectionCount < 1 || headBytes <= 0 ||
      !range_fits(kHeaderBytes, tableOffset, size_t(sectionCount) * kSectionRowBytes))
    return fail(kErrSectionType);
  rdb->headBlockSize = static_cast<uint16_t>(headBytes);
  uint32_t fileBytes = 0;
  if (!file_size(file, &fileBytes)) return fail(kErrSeekFile);
  for (int i = 0; i < sectionCount; ++i) {
    const unsigned char* p = header + tableOffset + i * kSectionRowBytes;
    SectionRow row{read_be16(p), read_be16(p + 2), read_be32(p + 4), read_be32(p + 8)};
    rdb->sections.push_back(row);
  }
  std::vector<unsigned char> head(static_cast<size_t>(headBytes));
  // The loop walks a copy, so row stays valid even though the section loaders receive rdb itself
  // and fail empties rdb->sections.
  std::vector<SectionRow> sections = rdb->sections;
  for (const SectionRow& row : sections) {
    // A section must hold its head block and lie inside the file.
    if (!range_fits(fileBytes, row.offset, row.size) || row.size < head.size())
      return fail(kErrSeekFile);
    uint32_t got = 0;
    if (SLSeek(file, row.offset, 0) != 0) return fail(kErrSeekFile);
    if (SLHRead(file, static_cast<uint32_t>(head.size()), head.data(), &got) != 0 ||
        got != head.size())
      return fail(kErrReadFile);
    if (read_be16(head.data()) != row.type) {
      REErrSet(err, kReError, kErrHeadType, kModSectionLoader);
      return fail(kErrSectionType);
    }
    if (read_be16(head.data() + 2) != row.subType) {
      REErrSet(err, kReError, kErrHeadSubType, kModSectionLoader);
      return fail(kErrSectionType);
    }
    derive_section_attributes(rdb, row.type, row.subType, head.data());
    if (row.type == kEntrySection) {
      rdb->textSectionSize = row.size;
      if (load_entry_section(file, row, head.data(), rdb->headBlockSize, rdb, err) != 0)
        return fail(kErrEntrySection);
    } else if (row.type == kWordSection) {
      if (load_word_section(file, row, head.data(), rdb->headBlockSize, rdb, err) != 0)
        return fail(kErrWordSection);
    } else {
      return fail(kErrUnknownSection);
    }
  }
  // Sizes that the blocks' buffers are made from must stay far from wrapping.
  if (rdb->longestHeadword > kMaxDeclaredWord || rdb->longestIndexWord > kMaxDeclaredWord)
    return fail(kErrWordSection);
  // An entry section is required; no such test is made for a word section, and RErlock returns
  // early when there is none. The entry count must stay below 1048576.
  if (!rdb->entrySection || rdb->entryCount < 0 || rdb->entryCount >= 0x100000)
    return fail(kErrEntrySection);
  return kReOk;
}

int32_t REintrdb(const RE_path_rec* path, RE_rdb* rdb, RE_err_rec* err) {
  int32_t file = -1;
  // The file is -1 until SLOpen succeeds, so an earlier failure closes nothing.
  auto fail = [&](int16_t code) {
    if (file >= 0) SLClose(file);
    REErrSet(err, kReError, code, kModFileOpen);
    return kReError;
  };
  if (path == nullptr || path->directory == nullptr || path->fileName == nullptr)
    return fail(kErrOpenFile);
  if (SLOpen(path->directory, path->fileName, &file, 0) != 0) {
    file = -1;
    return fail(kErrOpenFile);
  }
  std::vector<unsigned char> header(kHeaderBytes);
  if (SLSeek(file, 0, 0) != 0) return fail(kErrSeekFile);
  uint32_t got = 0;
  if (SLHRead(file, kHeaderBytes, header.data(), &got) != 0 || got != kHeaderBytes)
    return fail(kErrReadFile);
  // Runs before REhdrchk, which takes fields from fixed header offsets and so depends on the file
  // kind and format being right.
  if (RFhdrchk(header.data(), kFileKind, read_be16(header.data() + 386), kFormat, kVersion) != 0)
    return fail(kErrHeader);
  // REhdrchk has already recorded its own code under kModSectionLoader, and that one stands;
  // kErrSections does not overwrite it.
  if (REhdrchk(header.data(), file, read_be16(header.data() + 386), rdb, err) != 0)
    return fail(kErrSections);
  // Set before RErlock, which leaves the context alone when there is no word index; these fields
  // are then filled all the same.
  rdb->context.longestWord = rdb->longestIndexWord;
  rdb->context.entryListSize = rdb->entryListSize;
  rdb->context.language = static_cast<uint8_t>(rdb->language);
  rdb->context.attributeTable = SLLngToA(static_cast<int16_t>(rdb->language));
  rdb->context.indexFlags = rdb->wordFlagByte;
  RErlock(rdb);
  SLClose(file);
  return kReOk;
}

int32_t REstprdb(RE_rdb* rdb) {
  if (rdb == nullptr) return kReOk;
  // Runs while the tables still exist; release_tables resets the whole record afterwards.
  REtocstp(rdb, nullptr, nullptr, 1);
  release_tables(rdb);
  return kReOk;
}

int32_t verifyDBFiles(const RE_path_rec* path) {
  if (path == nullptr || path->directory == nullptr || path->fileName == nullptr) return kReError;
  char name[260];
  // The longest accepted name has 259 characters, which with its terminator fills the buffer
  // exactly, so the copy below cannot overrun.
  if (strnlen(path->fileName, sizeof name) >= sizeof name) return kReError;
  strcpy(name, path->fileName);
  int32_t file = -1;
  if (SLOpen(path->directory, name, &file, 0) != 0) return kReError;
  SLClose(file);
  return kReOk;
}

// Seeks relative to the start of a section, with the first row of matching type and subtype
// deciding. Callers can thus use offsets inside a section without knowing where it lies in the
// file.
int32_t RELFSeek(uint16_t type, uint16_t subType, int32_t file, const RE_rdb* rdb,
                 uint32_t offset, uint16_t whence) {
  for (const SectionRow& row : rdb->sections) {
    if (row.type != type || row.subType != subType) continue;
    // Refuses a sum that would wrap: a section at 0xFFFFFF00 with offset 0x100 would otherwise
    // land on position 0.
    if (offset > UINT32_MAX - row.offset) return kReError;
    return SLSeek(file, row.offset + offset, whence) == 0 ? kReOk : kReError;
  }
  return kReError;
}

// Derives the context's pointers and sizes from the word index. The context owns none of this
// memory, so the call must be repeated after any of these vectors is resized or moved, or the
// pointers dangle.
void RErlock(RE_rdb* rdb) {
  RfContext& c = rdb->context;
  WordIndex& w = rdb->words;
  if (!w.present) return;
  c.blockSize = w.readerSize;
  c.listVersion = static_cast<int16_t>(w.decodingValue);
  c.listFlags = w.listFlags;
  c.indexFlags = rdb->wordFlagByte;
  // Section offset plus sub-block offset: 4096 and 512 give 4608.
  c.blockBase = w.row.offset + w.blocks.row.offset;
  c.codeText = w.codeText.bytes.data();
  c.codeTextSize = static_cast<uint32_t>(w.codeText.bytes.size());
  c.codeTable = w.codeTable.bytes.data();
  c.codeCount = w.codeTable.row.count;
  // The lengths follow the codes in the same block, two bytes per code: with 100 codes they start
  // at byte 200.
  c.codeLengths = w.codeTable.bytes.data() + size_t{w.codeTable.row.count} * 2;
  c.blockKeys = w.keys.bytes.data();
  c.blockFirstNumbers = w.firstNumbers.empty() ? nullptr : w.firstNumbers.data();
  c.blockCount = static_cast<int16_t>(w.keys.row.count);
  c.codeWidth = w.codeWidth;
  c.literalLimit = w.literalLimit;
  c.indexKeyLength = w.indexKeyLength;
  c.collationTable = &w.collationTable;
  c.blockData = w.blocks.bytes.empty() ? nullptr : w.blocks.bytes.data();
  c.blockDataSize = static_cast<uint32_t>(w.blocks.bytes.size());
  c.decoderKind = w.decoderKind;
  c.cliticTable = w.clitics.present ? w.clitics.bytes.data() : nullptr;
  c.cliticTableSize = static_cast<uint16_t>(w.clitics.bytes.size());
  // The correction tables: fragment records (240), passes (260) and the
  // word-beginning table (270).
  const bool fragments = !w.codePairs.empty();
  c.fragmentTable = fragments ? w.pairs.bytes.data() : nullptr;
  c.fragmentTableSize = fragments ? static_cast<uint16_t>(w.pairs.bytes.size()) : 0;
  c.fragmentCount = static_cast<uint16_t>(w.codePairs.size());
  c.fragmentText = fragments ? w.fragmentTexts.data() : nullptr;
  c.replacementText = fragments ? w.replacementTexts.data() : nullptr;
  c.fragmentLengths = fragments ? w.fragmentLengths.data() : nullptr;
  c.replacementLengths = fragments ? w.replacementLengths.data() : nullptr;
  c.passTable = w.extra260.present ? w.extra260.bytes.data() : nullptr;
  c.passTableSize = static_cast<uint16_t>(w.extra260.bytes.size());
  // Each pass takes 13 bytes and a remainder is ignored: 40 bytes give 3 passes, and 1700 bytes
  // give 130, cut to 127.
  c.passCount = static_cast<uint8_t>(std::min<size_t>(w.extra260.bytes.size() / 13, 127));
  c.beginningTable = w.extra270.present ? w.extra270.bytes.data() : nullptr;
  c.beginningTableSize = static_cast<uint16_t>(w.extra270.bytes.size());
  // A one-block identity table points into its own block.
  if (!w.identity.empty()) {
    // The context already holds the address of w.collationTable, so it sees this copy too.
    // Pointers inside the copy still lead into w.identity, which must therefore outlive it.
    const ColTab* t = reinterpret_cast<const ColTab*>(w.identity.data());
    w.collationTable = *t;
  }
}

// There is nothing to undo, as RErlock takes no lock and allocates nothing.
void RErunlok() {}

}  // namespace lingu::reference
