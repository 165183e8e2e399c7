/*
 * Loads a lexicon file into one LexiconFile and lends its parts to the spell functions. The open
 * checks digest and header, measures the file against what the header names, then reads blocks,
 * sections and the smaller tables, and last derives the block keys, code texts, fragment arrays
 * and anchors. The order matters, since each derived table needs the ones before it. After a
 * successful open the caller fills a context and prepares a state; both borrow pointers into the
 * LexiconFile, so it must stay open and in place while they are used.
 */
#include "engine/proof/lexicon_file.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/file_digest.h"
#include "engine/support/files.h"
#include "engine/spell/code_texts.h"
#include "engine/spell/lexicon_decoder.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Where the header keeps each section's size (the cache records' size is a
// u32, every other a u16).
constexpr uint16_t kSizeOffset[kSectionCount] = {
    526, 518, 520, 522, 490, 512, 492, 494, 496, 498, 508, 506, 510, 514, 516, 488};

constexpr uint16_t kFirstFormat = 306;       // formats up to 305 are refused
constexpr uint16_t kPlacesFormat = 307;      // place bytes of the fragment records
constexpr uint16_t kAttributesFormat = 308;  // the lexicon's own attribute table

// A short read counts as a failure, even when SLHRead itself answers 0. With n of 0 the file and
// the buffer are not touched.
bool read_exact(int32_t handle, uint32_t n, void* buffer) {
  uint32_t count = 0;
  return n == 0 || (SLHRead(handle, n, buffer, &count) == 0 && count == n);
}

// Adds its bits to those already in `failure`, so the caller must clear that variable first.
// Closing here works at any stage of the open, because fields not yet reached are still zero.
int32_t fail(LexiconFile* lexicon, uint32_t* failure, uint32_t bits) {
  if (failure != nullptr) *failure |= bits;
  lexicon_close(lexicon);
  return 8;
}

// Only copies values out of the 1024 raw bytes; header_consistent judges them afterwards.
void read_header(const unsigned char* h, LexiconHeader* header) {
  header->language = h[387] == 0 ? 19 : h[387];
  header->version = read_be16(h + 388);
  header->blockSize = read_be16(h + 392);
  header->firstIndexBlock = read_be16(h + 394);
  std::memcpy(header->mark, h + 405, 3);
  header->optionsSupported = read_be16(h + 478);
  header->keyLength = h[501];
  header->keyCount = read_be16(h + 502);
  header->maxWordLength = read_be16(h + 504);
  header->codeWidth = read_be16(h + 524);
  header->format = read_be16(h + 700);
  header->maxFirstLength = read_be16(h + 712);
  header->minFirstLength = read_be16(h + 714);
  // kSizeOffset follows the order of LexiconSection, so a change to one needs the same change in
  // the other. Section 0 is read as a u32 at 526, section 1 as a u16 at 518.
  for (int s = 0; s < kSectionCount; ++s)
    header->sectionSize[s] = s == kSectionPrefill ? read_be32(h + kSizeOffset[s])
                                                  : read_be16(h + kSizeOffset[s]);
  // With firstIndexBlock 1, 10 keys and blocks of 1024 bytes this gives 11 * 1024 = 11264, which
  // is exactly the end of the tenth block behind the header.
  header->dataStart = (uint32_t{header->firstIndexBlock} + header->keyCount) * header->blockSize;
}

// The header's values must describe a lexicon this reader can serve.
bool header_consistent(const LexiconHeader& h) {
  // The context keeps the block count as an int16_t, hence the limit 0x7FFF. Keys are padded to 4
  // bytes in memory, so a longer key would not fit.
  if (h.keyCount > 0x7FFF || h.keyLength < 1 || h.keyLength > 4) return false;
  // The width sets the number of codes: 9 bits give 512, 12 bits give 4096.
  if (h.codeWidth < 9 || h.codeWidth > 12) return false;
  if (h.keyCount > 0 && h.blockSize == 0) return false;
  // The blocks lie between the header and the data area.
  uint64_t blocksEnd = kLexiconHeaderSize + uint64_t{h.keyCount} * h.blockSize;
  if (uint64_t{h.dataStart} < blocksEnd) return false;
  uint32_t index = h.sectionSize[kSectionBlockIndex];
  // The index may store its keys padded to 4 bytes or at their bare length. For 100 keys of length
  // 3, sizes 400 and 300 both pass.
  if (index != uint32_t{h.keyCount} * 4 && index != uint32_t{h.keyCount} * h.keyLength) return false;
  // The open reads the table's first word to find the literal limit, so two bytes must be there.
  if (h.sectionSize[kSectionCodeTable] < 2) return false;
  // Record r has its place byte at r - 1 and record 0 has none, so one record more than there are
  // place bytes still fits.
  if (h.sectionSize[kSectionFragments] / 8 > kSfPlaceBytes + 1) return false;
  // The context's pass count is a uint8_t, and a pass takes 13 bytes.
  if (h.sectionSize[kSectionPasses] / 13 > 255) return false;
  return true;
}

// Prepares the codes' texts, each expanded once when a lookup first reads it,
// so that lookups copy no code text. Codes that cannot be expanded are
// marked then; the decoder treats them as damage.
bool expand_codes(LexiconFile* lexicon) {
  // This small context holds just the code tables. The literal limit must already be set in the
  // lexicon; before that it is still 0 from the open's memset.
  SfContext codes{};
  codes.codeText = lexicon->section[kSectionCodeText];
  codes.codeTextSize = static_cast<uint16_t>(lexicon->sectionSize[kSectionCodeText]);
  codes.codeTable = lexicon->section[kSectionCodeTable];
  codes.codeTableSize = static_cast<uint16_t>(lexicon->sectionSize[kSectionCodeTable]);
  codes.codeLengths = lexicon->section[kSectionCodeLengths];
  codes.codeLengthsSize = static_cast<uint16_t>(lexicon->sectionSize[kSectionCodeLengths]);
  codes.codeWidth = static_cast<int16_t>(lexicon->header.codeWidth);
  codes.literalLimit = lexicon->literalLimit;
  const uint32_t count = 1u << lexicon->header.codeWidth;
  return prepare_code_texts(&codes, count, &lexicon->expanded);
}

}  // namespace

int32_t lexicon_open(const char* dir, const char* name, uint8_t* language, LexiconFile* lexicon,
                     uint32_t* failure, bool holdBlocks) {
  if (lexicon == nullptr) return 8;
  // Wipes whatever the struct held without freeing it, so a lexicon that is still open must be
  // closed before it is opened again.
  std::memset(lexicon, 0, sizeof *lexicon);
  // The close treats 0 as an open handle, so the zero left by the memset has to be replaced before
  // the first failure exit.
  lexicon->handle = -1;
  if (dir == nullptr) dir = "";
  if (name == nullptr) return fail(lexicon, failure, kLexiconCannotOpen);
  int32_t handle = -1;
  if (SLOpen(dir, name, &handle, kSlOpenReadOnly) != 0 || handle < 0)
    return fail(lexicon, failure, kLexiconCannotOpen);
  // Stored at once, so that each later failure closes the file too.
  lexicon->handle = handle;
  // A file whose digest does not match is damaged, wherever the damage lies.
  if (check_file_digest(handle) == FileDigest::kDamaged)
    return fail(lexicon, failure, kLexiconBadHeader);
  // The header read must start at offset 0, wherever the digest check left the file position.
  if (SLSeek(handle, 0, 0) != 0) return fail(lexicon, failure, kLexiconSeekFailed);

  unsigned char raw[kLexiconHeaderSize];
  if (!read_exact(handle, kLexiconHeaderSize, raw)) return fail(lexicon, failure, kLexiconReadFailed);
  if (raw[0] != 'C' || read_be16(raw + 384) != 6 || read_be16(raw + 388) < 5)
    return fail(lexicon, failure, kLexiconBadHeader);
  LexiconHeader& h = lexicon->header;
  read_header(raw, &h);
  if (language != nullptr) {
    // The language is stored before the remaining checks, so it can be set even when the open
    // fails later.
    if (*language == 0) *language = h.language;
    // A header byte of 0 has already become 19, so a caller asking for 19 gets such a file.
    if (*language != h.language) return fail(lexicon, failure, kLexiconLanguageMismatch);
  }
  // Tested before the consistency check, so that an old file is reported as old and not as
  // damaged.
  if (h.format < kFirstFormat) return fail(lexicon, failure, kLexiconOldFormat);
  if (!header_consistent(h)) return fail(lexicon, failure, kLexiconBadHeader);

  // Everything the header names must lie inside the file.
  uint32_t fileSize = 0;
  // Origin 2 seeks to the end, where the position is the file's size. Later reads therefore need a
  // seek of their own.
  if (SLSeek(handle, 0, 2) != 0 || SLFpos(handle, &fileSize) != 0)
    return fail(lexicon, failure, kLexiconSeekFailed);
  // Bytes beyond the last whole record are ignored: 83 bytes make 10 records.
  const uint32_t fragments = h.sectionSize[kSectionFragments] / 8;
  // Summed in 64 bits so that large sizes cannot wrap. For a data start of 11264, 5000 section
  // bytes, format 308 and 10 fragments, the sum is 11264 + 5000 + 1024 + 9 = 17297.
  uint64_t needed = h.dataStart;
  for (int s = 0; s < kSectionCount; ++s) needed += h.sectionSize[s];
  if (h.format >= kAttributesFormat) needed += 1024;
  if (h.format >= kPlacesFormat && fragments > 1) needed += fragments - 1;
  // Checked before any allocation, so no damaged size can ask for more memory than the file has
  // bytes. It also keeps `size + 1` below from wrapping.
  if (needed > fileSize) return fail(lexicon, failure, kLexiconReadFailed);

  // Fits in 32 bits, because the key count is at most 32767 and the block size at most 65535.
  const uint32_t blocksSize = uint32_t{h.keyCount} * h.blockSize;
  if (holdBlocks && blocksSize > 0) {
    lexicon->blocks = static_cast<unsigned char*>(std::malloc(blocksSize));
    if (lexicon->blocks == nullptr) return fail(lexicon, failure, kLexiconNoMemory);
    lexicon->blocksSize = blocksSize;
    if (SLSeek(handle, kLexiconHeaderSize, 0) != 0) return fail(lexicon, failure, kLexiconSeekFailed);
    if (!read_exact(handle, blocksSize, lexicon->blocks))
      return fail(lexicon, failure, kLexiconReadFailed);
  }

  // The position is now at the file's end or behind the blocks. This one seek serves all the reads
  // that follow, which run on without gaps.
  if (SLSeek(handle, h.dataStart, 0) != 0) return fail(lexicon, failure, kLexiconSeekFailed);
  // Each read starts where the one before ended, so the enum's order must match the file's.
  for (int s = 0; s < kSectionCount; ++s) {
    uint32_t size = h.sectionSize[s];
    lexicon->sectionSize[s] = size;
    if (size == 0) continue;
    // One NUL more, so that the text sections end in one.
    lexicon->section[s] = static_cast<unsigned char*>(std::calloc(size + 1, 1));
    if (lexicon->section[s] == nullptr) return fail(lexicon, failure, kLexiconNoMemory);
    if (!read_exact(handle, size, lexicon->section[s])) return fail(lexicon, failure, kLexiconReadFailed);
  }

  if (h.format >= kAttributesFormat) {
    unsigned char table[1024];
    if (!read_exact(handle, sizeof table, table)) return fail(lexicon, failure, kLexiconReadFailed);
    for (int c = 0; c < 256; ++c) lexicon->ownAttributes[c] = read_be32(table + 4 * c);
    // Points into the LexiconFile itself, so a plain copy of the struct would still refer to the
    // original's table.
    lexicon->attributeTable = lexicon->ownAttributes;
  } else {
    lexicon->attributeTable = SLLngToA(language != nullptr ? *language : h.language);
    if (lexicon->attributeTable == nullptr) return fail(lexicon, failure, kLexiconOldFormat);
  }

  if (h.format >= kPlacesFormat) {
    // Ten records have nine place bytes. Testing for more than one record also keeps the unsigned
    // subtraction from wrapping at 0.
    if (fragments > 1 && !read_exact(handle, fragments - 1, lexicon->places))
      return fail(lexicon, failure, kLexiconReadFailed);
  } else {
    std::memset(lexicon->places, 7, sizeof lexicon->places);
  }

  // The block index as 4-byte keys, blank padded.
  const uint32_t keys = h.keyCount;
  if (keys > 0) {
    lexicon->blockIndex = static_cast<unsigned char*>(std::malloc(keys * 4));
    if (lexicon->blockIndex == nullptr) return fail(lexicon, failure, kLexiconNoMemory);
    const unsigned char* index = lexicon->section[kSectionBlockIndex];
    // With a stride of 3, key 1 is taken from bytes 3 to 5, lands at bytes 4 to 6, and byte 7
    // becomes a blank.
    const uint32_t stride = h.sectionSize[kSectionBlockIndex] == keys * 4 ? 4 : h.keyLength;
    for (uint32_t k = 0; k < keys; ++k)
      for (uint32_t b = 0; b < 4; ++b)
        lexicon->blockIndex[4 * k + b] = b < stride ? index[stride * k + b] : ' ';
  }

  // The code table's first word counts the pair codes.
  const int32_t limit = (1 << h.codeWidth) - 1 - read_be16(lexicon->section[kSectionCodeTable]);
  // With 12-bit codes and 3000 pair codes the limit is 4095 - 3000 = 1095. With 9 bits and 600
  // pair codes it would be -89, more pairs than codes, and the file is refused.
  if (limit < 0) return fail(lexicon, failure, kLexiconBadHeader);
  lexicon->literalLimit = static_cast<int16_t>(limit);
  if (!expand_codes(lexicon)) return fail(lexicon, failure, kLexiconNoMemory);

  // Pointers to both halves of every fragment record and their letter counts.
  lexicon->fragmentCount = static_cast<uint16_t>(fragments);
  if (fragments > 0) {
    lexicon->replacementText =
        static_cast<const unsigned char**>(std::calloc(fragments, sizeof(unsigned char*)));
    lexicon->fragmentText =
        static_cast<const unsigned char**>(std::calloc(fragments, sizeof(unsigned char*)));
    lexicon->replacementLengths = static_cast<uint8_t*>(std::calloc(fragments, 1));
    lexicon->fragmentLengths = static_cast<uint8_t*>(std::calloc(fragments, 1));
    if (lexicon->replacementText == nullptr || lexicon->fragmentText == nullptr ||
        lexicon->replacementLengths == nullptr || lexicon->fragmentLengths == nullptr)
      return fail(lexicon, failure, kLexiconNoMemory);
    const unsigned char* records = lexicon->section[kSectionFragments];
    // Record 2 starts at byte 16: its fragment is bytes 16 to 19, its replacement bytes 20 to 23.
    // Both pointers lead into the section, so they end with it.
    for (uint32_t r = 0; r < fragments; ++r) {
      const unsigned char* fragment = records + 8 * r;
      const unsigned char* replacement = fragment + 4;
      lexicon->fragmentText[r] = fragment;
      lexicon->replacementText[r] = replacement;
      // Counting stops at a blank, a NUL or four letters. A full half has no terminator, so
      // readers need these lengths.
      uint8_t f = 0, p = 0;
      while (f < 4 && fragment[f] != ' ' && fragment[f] != 0) ++f;
      while (p < 4 && replacement[p] != ' ' && replacement[p] != 0) ++p;
      lexicon->fragmentLengths[r] = f;
      lexicon->replacementLengths[r] = p;
    }
  }

  // The anchor facts of the blocks held in memory. Without them (no skip
  // directories, no memory) verifications walk the blocks.
  if (lexicon->blocks != nullptr) {
    // Built last, because the context passes on the expanded codes and fragment arrays made above.
    SfContext context{};
    lexicon_fill_context(lexicon, &context);
    lexicon->anchors = build_block_anchors(&context);
  }
  return 0;
}

// Lends the lexicon's pointers and copies just the place bytes, so the context must not be used
// after lexicon_close.
void lexicon_fill_context(const LexiconFile* lexicon, SfContext* context) {
  if (lexicon == nullptr || context == nullptr) return;
  const LexiconHeader& h = lexicon->header;
  auto section = [&](int s) -> const unsigned char* { return lexicon->section[s]; };
  // Narrowing loses nothing for the sections used here, as their sizes are u16 in the header. The
  // prefill section has a u32 size and must not go through this.
  auto size16 = [&](int s) { return static_cast<uint16_t>(lexicon->sectionSize[s]); };
  context->blockSize = h.blockSize;
  context->quadTableSize = size16(kSectionWordBeginnings);
  context->lexiconVersion = static_cast<int16_t>(h.version);
  context->lexiconFlags = 0;
  context->blockBase = kLexiconHeaderSize;
  context->codeText = section(kSectionCodeText);
  context->codeTextSize = size16(kSectionCodeText);
  context->codeTable = section(kSectionCodeTable);
  context->codeTableSize = size16(kSectionCodeTable);
  context->codeLengths = section(kSectionCodeLengths);
  context->codeLengthsSize = size16(kSectionCodeLengths);
  context->blockKeys = lexicon->blockIndex;
  context->blockCount = static_cast<int16_t>(h.keyCount);
  context->codeWidth = static_cast<int16_t>(h.codeWidth);
  context->literalLimit = lexicon->literalLimit;
  context->indexKeyLength = h.keyLength;
  if (context->language == 0) context->language = h.language;
  context->attributeTable = lexicon->attributeTable;
  context->lexiconFile = lexicon->handle;
  context->maxWordLength = h.maxWordLength;
  context->attributeRecordsSize = size16(kSectionAttributeRecords);
  context->attributeRecords = section(kSectionAttributeRecords);
  context->compoundHashSize = size16(kSectionCompoundHash);
  context->compoundHash = section(kSectionCompoundHash);
  // A main lexicon's proposals end with the driver's close-word step.
  context->closeWordStep = 1;
  context->fragmentBlockSize = size16(kSectionFragments);
  context->fragmentTable = section(kSectionFragments);
  context->passTableSize = size16(kSectionPasses);
  context->passTable = section(kSectionPasses);
  context->passCount = static_cast<uint8_t>(lexicon->sectionSize[kSectionPasses] / 13);
  context->fixedCorrectionsSize = size16(kSectionFixedCorrections);
  context->fixedCorrections = section(kSectionFixedCorrections);
  context->replacementText = lexicon->replacementText;
  context->fragmentText = lexicon->fragmentText;
  context->replacementLengths = lexicon->replacementLengths;
  context->fragmentLengths = lexicon->fragmentLengths;
  std::memcpy(context->fragmentPlaces, lexicon->places, sizeof context->fragmentPlaces);
  context->quadTable = section(kSectionWordBeginnings);
  context->blockData = lexicon->blocks;
  context->blockDataSize = lexicon->blocksSize;
  context->expandedCodes = lexicon->expanded.count != 0 ? &lexicon->expanded : nullptr;
  context->blockAnchors = lexicon->anchors;
}

void lexicon_prepare_state(const LexiconFile* lexicon, SfState* state) {
  if (lexicon == nullptr || state == nullptr) return;
  const unsigned char* quad = lexicon->section[kSectionWordBeginnings];
  // The table starts with three words; a shorter or absent table sets the four fields to 0. Words
  // 4, 100 and 404 give a base of 3, a count of 100, a pair base of 403 and an offset base of 3 +
  // 2 * 100 = 203.
  if (quad != nullptr && lexicon->sectionSize[kSectionWordBeginnings] >= 6) {
    state->quadBase = static_cast<uint16_t>(read_be16(quad) - 1);
    state->quadCount = read_be16(quad + 2);
    state->quadPairBase = static_cast<uint16_t>(read_be16(quad + 4) - 1);
    state->quadOffsetBase = static_cast<uint16_t>(state->quadBase + 2 * state->quadCount);
  } else {
    state->quadBase = state->quadCount = state->quadPairBase = state->quadOffsetBase = 0;
  }
  state->fragmentCount = static_cast<int16_t>(lexicon->fragmentCount);
  state->heldBlock = -1;
  // The clitic block belongs to the caller and may be absent. An empty clitic section gives it
  // size 0 and a null table.
  if (state->cliticSplit != nullptr) {
    state->cliticSplit->tableSize = static_cast<uint16_t>(lexicon->sectionSize[kSectionClitics]);
    state->cliticSplit->table = lexicon->section[kSectionClitics];
  }
}

// Accepts a half-opened lexicon and a second call, since freed pointers are reset to null. A
// struct that is merely zeroed must not come here, because its handle 0 would be closed.
void lexicon_close(LexiconFile* lexicon) {
  if (lexicon == nullptr) return;
  if (lexicon->handle >= 0) SLClose(lexicon->handle);
  lexicon->handle = -1;
  for (int s = 0; s < kSectionCount; ++s) {
    std::free(lexicon->section[s]);
    lexicon->section[s] = nullptr;
    lexicon->sectionSize[s] = 0;
  }
  std::free(lexicon->blockIndex);
  std::free(lexicon->blocks);
  std::free(lexicon->replacementText);
  std::free(lexicon->fragmentText);
  std::free(lexicon->replacementLengths);
  std::free(lexicon->fragmentLengths);
  lexicon->blockIndex = nullptr;
  lexicon->blocks = nullptr;
  lexicon->blocksSize = 0;
  lexicon->replacementText = lexicon->fragmentText = nullptr;
  lexicon->replacementLengths = lexicon->fragmentLengths = nullptr;
  // Dropped, not freed: it points either into this struct or to the table that SLLngToA handed
  // out.
  lexicon->attributeTable = nullptr;
  free_code_texts(&lexicon->expanded);
  free_block_anchors(lexicon->anchors);
  lexicon->anchors = nullptr;
}

}  // namespace lingu::LINGU_INSTANCE_NS
