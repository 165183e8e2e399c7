// The hyphenation data file of a language, loaded into memory: its code
// table, the offsets and lengths of the 256 code expansions, the exception
// table, the sorted index of 2- and 3-letter keys and the compressed pattern
// data, plus the result cache of the lookup. The file is read once when the
// language opens with hyphenation and freed when it closes.
//
// File layout (integers big-endian except the code offsets):
//   0..1023   header: byte 0 'C'; u16 384 kind 7; u16 386 language (low byte
//             at 387); u16 388 format 3; u16 390 version 1 or 2; byte 713
//             variant letter; u16 714 left margin; u16 716 right margin;
//             u16 718 window; u16 724 code-table size (< 32768); u16 726 data
//             size, plus 65536 when u16 728 is 1; u16 732 index entries;
//             u16 736 exception-table size (0, or a power of two).
//   1024..    code table; 256 u16 code offsets, low byte first; 256 code
//             lengths; exception table; index keys (3 bytes each, ascending);
//             index targets (u16 data offset from 1, then a byte whose bit 7
//             adds 65536 and whose bits 0-6 give the opening position); data.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/proof/hyphen_request.h"
#include "engine/proof/hyphenation_cache.h"
#include "engine/support/instance.h"

namespace lingu {

// Bits of IhRequest::refusal.
inline constexpr uint8_t kIhRefuseTooLong = 1;    // a word of more than 64 letters
inline constexpr uint8_t kIhRefuseNoPatterns = 2; // nothing loaded, or loading failed

// Bits of IhRequest::wordFlags.
inline constexpr uint8_t kIhWordBrokenAtHyphens = 1;  // broken only after its hyphens and slashes
inline constexpr uint8_t kIhWordNotHyphenated = 4;    // holds ':' or '.'

// Bits of IhRequest::loadErrors.
inline constexpr uint8_t kIhLoadCloseFailed = 1;
inline constexpr uint8_t kIhLoadOpenFailed = 2;
inline constexpr uint8_t kIhLoadNoMemory = 4;
inline constexpr uint8_t kIhLoadReadFailed = 8;   // also: the file ends early
inline constexpr uint8_t kIhLoadBadFile = 16;     // bad header, or tables that do not fit

// Header fields.
inline constexpr int kIhHeaderSize = 1024;
inline constexpr uint16_t kIhFileKind = 7;
inline constexpr uint16_t kIhFileFormat = 3;
inline constexpr uint16_t kIhMaxCodeTableSize = 32767;
// Windows outside this range cannot pad a word (below) or leave no word short
// enough to hyphenate (above).
inline constexpr uint16_t kIhMinWindow = 2;
inline constexpr uint16_t kIhMaxWindow = 64;

// Words of at most this many letters are hyphenated.
inline constexpr int kIhMaxWord = 64;
// Entry texts hold at most this many letters.
inline constexpr int kIhMaxText = 63;

// One key of the index: the 3 key bytes packed big-endian into the low 24
// bits (so unsigned comparison orders the keys as the file does), the data
// offset (from 1) and the opening position of its block.
struct IhIndexEntry {
  uint32_t key;
  uint32_t offset;
  uint8_t opening;
};

}  // namespace lingu

// The loaded tables of one pattern file, owned by its request.
struct IhPatternSet {
  uint16_t window = 0;
  uint16_t leftMargin = 0;
  uint16_t rightMargin = 0;
  uint8_t variant = 0;
  uint16_t extraSize = 0;
  uint16_t indexCount = 0;
  int32_t dataSize = 0;
  uint16_t codeOffsets[256] = {};
  uint8_t codeLengths[257] = {};
  std::vector<unsigned char> codes;          // the code table
  std::vector<unsigned char> data;           // the pattern data, one code per byte
  std::vector<unsigned char> extra;          // the exception table; empty when absent
  std::vector<lingu::IhIndexEntry> index;
  // Where the keys of each pair of first letters begin in the index (65537
  // entries, the last the index's end), so that a key search looks only at
  // the keys of its own pair. Made from the index by the first key search:
  // a run that never hyphenates (spell checking alone) neither builds nor
  // holds its 128 KB.
  mutable std::vector<uint16_t> pairStart;
  // The kinds of each key's entries (bit k for kind k), so that a lookup can
  // pass over a block in which nothing can act in its mode. Each block's are
  // worked out when a lookup first needs them (kIhKindsUnread before): a
  // start that hyphenates a few words reads a few blocks. A pattern set
  // serves one thread at a time, as its cache does.
  mutable std::vector<uint16_t> blockKinds;
  lingu::LINGU_INSTANCE_NS::HyphenationCache cache;
};

// Loads the file named by the request's `dir` and `name` unless a pattern set
// is already loaded; 0, or 8 with `refusal` and `loadErrors` telling why.
LINGU_API int32_t IHinit(IhRequest* request);

namespace lingu::LINGU_INSTANCE_NS {

// 0 when the header belongs to a hyphenation file of the language, else 8.
int32_t IHintchk(const unsigned char* header, uint8_t language);

}  // namespace lingu::LINGU_INSTANCE_NS
