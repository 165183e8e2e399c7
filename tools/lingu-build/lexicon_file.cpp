/*
 * Turns sorted entries and their attribute records into the bytes of one lexicon file.
 * build_lexicon trains a code vocabulary on the entries' text, packs the blocks at each permitted
 * code width and keeps the smallest result; assemble_lexicon lays out each attempt as header,
 * blocks and data area. The header gives the sections' sizes but not their offsets, so the order
 * of the appends and the sizes passed to write_header must agree, or a reader would look for a
 * section in the wrong place. A value too large for its field ends the build with an exception.
 */
#include "tools/lingu-build/lexicon_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/support/byte_order.h"
#include "tools/lingu-build/compound_data.h"

namespace lingu::build {
namespace {

constexpr char kHeaderText[] = "C lingu-build main lexicon";

// A plain cast would silently drop the high bits, so 65535 passes and 65536 throws, with `what`
// naming the field in the message.
uint16_t field16(std::size_t value, const char* what) {
  if (value > 0xFFFF)
    throw std::runtime_error(std::string("the lexicon is too large for the format: ") + what + " " +
                             std::to_string(value) + " exceeds 65535");
  return static_cast<uint16_t>(value);
}

void append(std::vector<unsigned char>& out, const std::vector<unsigned char>& part) {
  out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

// Rounds the header up to whole blocks: 64-byte blocks give (1024 + 63) / 64 = 16, 1024-byte
// blocks give 1, and 16384-byte blocks also give 1. The block size must not be 0.
std::size_t first_block_number(std::size_t blockSize) {
  return (kHeaderSize + blockSize - 1) / blockSize;
}

void write_header(const HeaderValues& v, unsigned char* h) {
  // Clearing first makes every field not written below, such as the exceptions size, read as 0.
  std::memset(h, 0, kHeaderSize);
  // The terminating null is left out of the copy; the cleared byte behind the text takes its
  // place.
  std::memcpy(h + header::kText, kHeaderText, sizeof kHeaderText - 1);
  write_be16(h + header::kKind, kKindMainLexicon);
  // Only the low byte of the language is kept, so the field holds 0 to 255 even for a negative
  // number.
  write_be16(h + header::kLanguage, static_cast<uint16_t>(v.language & 0xFF));
  write_be16(h + header::kVersion, v.version);
  write_be16(h + header::kBlockSize, field16(v.blockSize, "block size"));
  write_be16(h + header::kFirstBlock, field16(first_block_number(v.blockSize), "first block"));
  // Just the first character of the mark is used, as the third byte behind "EN"; an empty mark
  // leaves all three bytes 0.
  if (!v.mark.empty()) {
    h[header::kMark] = 'E';
    h[header::kMark + 1] = 'N';
    h[header::kMark + 2] = static_cast<unsigned char>(v.mark[0]);
  }
  write_be16(h + header::kOptions, v.supportedOptions);
  write_be16(h + header::kBlockIndex, field16(v.blockIndexSize, "block index bytes"));
  write_be16(h + header::kRecords, field16(v.recordsSize, "attribute record bytes"));
  write_be16(h + header::kClitics, field16(v.cliticsSize, "clitic table bytes"));
  write_be16(h + header::kKeyLength, static_cast<uint16_t>(kIndexKeyLength));
  // The block count has a tighter limit than the 16-bit size fields: 32767 passes, 32768 throws.
  if (v.blockCount > 0x7FFF)
    throw std::runtime_error("the lexicon is too large for the format: more than 32767 blocks");
  write_be16(h + header::kBlockCount, static_cast<uint16_t>(v.blockCount));
  write_be16(h + header::kMaxWordLength, field16(v.maxWordLength, "word length"));
  write_be16(h + header::kCodeText, field16(v.codeTextSize, "code text bytes"));
  write_be16(h + header::kCodeTable, field16(v.codeTableSize, "code table bytes"));
  write_be16(h + header::kCodeLengths, field16(v.codeLengthsSize, "code length bytes"));
  write_be16(h + header::kCodeWidth, static_cast<uint16_t>(v.codeWidth));
  // The one four-byte size here; it is 0 because assemble_lexicon appends no pre-fill bytes.
  write_be32(h + header::kPrefill, 0);
  write_be16(h + header::kWordBeginnings, field16(v.wordBeginningsSize, "word-beginning table bytes"));
  write_be16(h + header::kFragments, field16(v.fragmentsSize, "fragment record bytes"));
  write_be16(h + header::kFixedCorrections, field16(v.fixedCorrectionsSize, "fixed-correction bytes"));
  write_be16(h + header::kPasses, field16(v.passesSize, "pass table bytes"));
  write_be16(h + header::kFormat, v.format);
  // No compound rules: first-part lengths 0 (the reader then allows 64).
  write_be16(h + header::kCompoundMax, v.firstPartMax);
  write_be16(h + header::kCompoundMin, v.firstPartMin);
  write_be16(h + header::kCompoundFilter, field16(v.compoundFilterSize, "compound filter bytes"));
  write_be16(h + header::kLinkElements, field16(v.linkElementsSize, "linking element bytes"));
  write_be16(h + header::kLinkJoins, field16(v.linkJoinsSize, "linking join bytes"));
  write_be16(h + header::kAltEndings, field16(v.altEndingsSize, "alternative ending bytes"));
}

// `table` must be the one `blocks` were packed with, since the width and the code sections written
// here are what a reader decodes the blocks by.
BuiltLexicon assemble_lexicon(const std::vector<LexiconEntry>& entries,
                              const std::vector<AttributeRecord>& records, const CodeTable& table,
                              const PackedBlocks& blocks, const LexiconOptions& options) {
  BuiltLexicon built;
  built.codeWidth = table.width;
  built.literals = table.literalCount;
  built.pairs = table.pairCount;
  built.blocks = blocks.block_count();
  built.codes = blocks.codes;
  built.anchors = blocks.anchors;
  built.streamBytes = blocks.streamBytes;
  built.entries = entries.size();
  built.records = records.size();
  for (const LexiconEntry& e : entries) built.maxWordLength = std::max(built.maxWordLength, e.letters.size());

  // Keys and records are joined without separators or counts; their total byte sizes go into the
  // header.
  std::vector<unsigned char> blockIndex;
  for (const auto& key : blocks.keys) blockIndex.insert(blockIndex.end(), key.begin(), key.end());
  std::vector<unsigned char> recordBytes;
  for (const AttributeRecord& r : records) recordBytes.insert(recordBytes.end(), r.begin(), r.end());

  HeaderValues v;
  v.language = options.language;
  v.version = options.skipDirectories ? kVersionSkipDirectories : kVersionPlain;
  v.blockSize = options.blockSize;
  v.blockCount = built.blocks;
  v.maxWordLength = built.maxWordLength;
  v.supportedOptions = options.supportedOptions;
  v.mark = options.mark;
  v.codeWidth = table.width;
  v.codeTextSize = table.codeText.size();
  v.codeTableSize = table.codeTable.size();
  v.codeLengthsSize = table.codeLengths.size();
  v.blockIndexSize = blockIndex.size();
  v.recordsSize = recordBytes.size();
  if (options.clitics != nullptr) v.cliticsSize = options.clitics->size();
  if (options.compounds != nullptr) {
    const CompoundSections& c = *options.compounds;
    v.compoundFilterSize = c.filter.size();
    v.linkElementsSize = c.links.size();
    v.linkJoinsSize = c.joins.size();
    v.altEndingsSize = c.altEndings.size();
    v.firstPartMin = c.firstPartMin;
    v.firstPartMax = c.firstPartMax;
  }
  const CorrectionSections* corrections = options.corrections;
  if (corrections != nullptr) {
    v.wordBeginningsSize = corrections->wordBeginnings.size();
    v.fragmentsSize = corrections->fragments.size();
    v.fixedCorrectionsSize = corrections->fixedCorrections.size();
    v.passesSize = corrections->passes.size();
    // The place bytes have no size field, so the format number is what announces them. It is set
    // whenever correction sections are given, even empty ones.
    v.format = kLexiconFormatPlaces;
  }

  std::vector<unsigned char>& out = built.bytes;
  out.assign(kHeaderSize, 0);
  write_header(v, out.data());
  append(out, blocks.bytes);
  // With 16384-byte blocks and three full blocks, the data area starts at (1 + 3) * 16384 = 65536
  // while the blocks end at 1024 + 49152 = 50176, so the resize adds 15360 zero bytes. With
  // 1024-byte blocks the two positions meet and nothing is added. The resize sets the exact
  // length, so packed bytes reaching past this offset would be cut off.
  built.dataAreaOffset = (first_block_number(options.blockSize) + built.blocks) * options.blockSize;
  out.resize(built.dataAreaOffset, 0);
  // Sections in file order; those without data have size 0 in the header and
  // take no bytes: pre-fill, then code text, code table, code lengths, block
  // index, (word beginnings), attribute records, (the rest).
  append(out, table.codeText);
  append(out, table.codeTable);
  append(out, table.codeLengths);
  append(out, blockIndex);
  // The word beginnings stand apart from the other correction sections, ahead of the records,
  // because the file order demands it.
  if (corrections != nullptr) append(out, corrections->wordBeginnings);
  append(out, recordBytes);
  if (options.clitics != nullptr) append(out, *options.clitics);
  if (options.compounds != nullptr) {
    append(out, options.compounds->filter);
    append(out, options.compounds->links);
    append(out, options.compounds->joins);
    append(out, options.compounds->altEndings);
  }
  if (corrections != nullptr) {
    append(out, corrections->fragments);
    append(out, corrections->fixedCorrections);
    append(out, corrections->passes);
    append(out, corrections->places);
  }
  return built;
}

BuiltLexicon build_lexicon(const std::vector<LexiconEntry>& entries,
                           const std::vector<AttributeRecord>& records,
                           const LexiconOptions& options) {
  if (entries.empty()) throw std::runtime_error("no words to build a lexicon from");
  if (options.blockSize < 64 || options.blockSize > 16384)
    throw std::runtime_error("block size must lie between 64 and 16384 bytes");
  BlockLayout layout;
  layout.blockSize = options.blockSize;
  layout.skipDirectories = options.skipDirectories;
  layout.anchorLimit = options.anchorLimit;

  // The training text is made with the same directory setting and anchor limit as the layout, so
  // the codes are trained for the form in which the blocks are packed.
  const std::string text = coded_text(entries, options.skipDirectories, options.anchorLimit);
  // Header bytes of a block's first entry (nothing kept) always get literals.
  std::string extra = {'\x00', '\x40', static_cast<char>(0x80), static_cast<char>(0xC0)};
  // A given width sets both bounds, so the loop below tries it alone.
  const int lowest = options.codeWidth == 0 ? kMinCodeWidth : options.codeWidth;
  const int highest = options.codeWidth == 0 ? kMaxCodeWidth : options.codeWidth;
  // Each round trains afresh. A round that meets letters without a literal adds them to `extra`
  // and starts over; the first round without such letters returns or throws.
  for (;;) {
    // One vocabulary, sized for the widest code, serves all widths of the round: a highest width
    // of 12 allows 4095 pairs.
    const std::size_t maxPairs = (std::size_t{1} << highest) - 1;
    const CodeVocabulary vocabulary = train_codes(text, maxPairs, extra);
    bool retrain = false;
    BuiltLexicon best;
    for (int width = lowest; width <= highest && !retrain; ++width) {
      // One code must remain beyond the literals. At width 9 there are 512 codes, so 511 literals
      // are accepted and 512 skip the width.
      if (vocabulary.literals.size() + 1 > (std::size_t{1} << width)) continue;
      const CodeTable table = make_code_table(vocabulary, width);
      const PackedBlocks blocks = pack_blocks(entries, table, layout);
      // The result of a narrower width from this round is dropped too, because `best` belongs to
      // the round and the new vocabulary changes every table.
      if (!blocks.missingLiterals.empty()) {
        extra += blocks.missingLiterals;
        retrain = true;
        break;
      }
      BuiltLexicon built = assemble_lexicon(entries, records, table, blocks, options);
      // An assembled file has at least its header, so empty bytes mean that there is no result
      // yet. The strict comparison keeps the narrower width on a tie.
      if (best.bytes.empty() || built.bytes.size() < best.bytes.size()) best = std::move(built);
    }
    if (retrain) continue;
    // Reached only when every width was skipped for having too few codes.
    if (best.bytes.empty()) throw std::runtime_error("no code width can hold the lexicon's letters");
    return best;
  }
}

}  // namespace lingu::build
