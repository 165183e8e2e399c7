// The compressed form of a user dictionary (types 5 and 7): a 1024-byte
// header, the coded blocks (section A), the word-beginning table (B), the
// block index (C), a reserved section (D), the Huffman counts (E) and the
// replacement texts (F). Numbers are big-endian; offsets count from the
// dictionary's first byte. Also the decoding state of an open compressed
// dictionary.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/huffman.h"

namespace lingu::sd {

inline constexpr uint32_t kHeaderSize = 1024;
// Header fields (byte offsets).
inline constexpr uint32_t kTextField = 0;        // 36 bytes, blank padded
inline constexpr uint32_t kTextFieldSize = 36;
inline constexpr uint32_t kEndMarks = 36;        // 0x1A 0x1A
inline constexpr uint32_t kRefusedMark = 38;     // a file with "#HEADER COMP STAR" here is refused
inline constexpr uint32_t kRefusedMarkSize = 17;
inline constexpr uint32_t kFileKind = 384;       // 12
inline constexpr uint32_t kLanguage = 387;
inline constexpr uint32_t kBlockSize = 392;
inline constexpr uint32_t kHeaderTwo = 394;      // 2
inline constexpr uint32_t kMarker = 414;         // "#HEADER COMP START" and a zero byte
inline constexpr uint32_t kMarkerSize = 18;
inline constexpr uint32_t kBlockIndexLength = 490;
inline constexpr uint32_t kKeyLength = 501;      // 4
inline constexpr uint32_t kBlockCount = 502;
inline constexpr uint32_t kLongestWord = 504;    // 128
inline constexpr uint32_t kBeginningsLength = 512;
inline constexpr uint32_t kOffsetA = 700;
inline constexpr uint32_t kOffsetB = 708;
inline constexpr uint32_t kOffsetC = 716;
inline constexpr uint32_t kOffsetD = 724;
inline constexpr uint32_t kOffsetE = 732;
inline constexpr uint32_t kOffsetF = 740;
inline constexpr uint32_t kOlderWord = 748;      // type 7: a u32 kept, not read
inline constexpr uint32_t kNegatives = 749;      // type 5: negative entries, at most 255
inline constexpr uint32_t kHeaderWord = 756;
inline constexpr uint32_t kOlderNegatives = 757; // type 7
inline constexpr uint32_t kHeaderByte3 = 761;
inline constexpr uint32_t kDataBytes = 763;
inline constexpr uint32_t kHeaderSigned = 768;   // sign-extended to 16 bits

inline constexpr char kMarkerText[] = "#HEADER COMP START";
inline constexpr uint16_t kFileKindValue = 12;
inline constexpr uint16_t kLongestWordValue = 128;
inline constexpr uint8_t kKeyLengthValue = 4;
inline constexpr uint32_t kReservedBytes = 256;
inline constexpr uint8_t kHighestLanguage = 37;
inline constexpr uint8_t kMaxNegativeCount = 255;

// Flags byte of an entry and the bytes each flag adds, in field order.
inline constexpr uint8_t kFlagReserved = 0x01;     // one byte after all other fields
inline constexpr uint8_t kFlagCapitals = 0x02;     // capital map, two BE32
inline constexpr uint8_t kFlagHyphens = 0x04;      // hyphenation points, two BE32
inline constexpr uint8_t kFlagReplacement = 0x08;  // BE32 offset into F, BE16 length
inline constexpr uint8_t kFlagNegative = 0x10;
inline constexpr uint8_t kFlagData = 0x20;         // dataBytes bytes

// Entry bytes of one block are counted in 16 bits; the compiler keeps the
// raw bytes of one block below this many.
inline constexpr uint32_t kRawBlockBytes = 64768;
// Sections the opener loads whole: the word-beginning table's positions are
// 16-bit words, and the correction methods keep them in signed 16 bits.
inline constexpr uint32_t kMaxBeginningTable = 32767;
// Blocks are numbered in signed 16 bits.
inline constexpr uint32_t kMaxBlocks = 32767;
// Longest word an entry can hold (the text forms keep 64 letters).
inline constexpr int kMaxEntryWord = 64;
// Bytes of blocks an open dictionary keeps in memory once read.
inline constexpr uint32_t kBlockCacheBytes = 512 * 1024;

}  // namespace lingu::sd

// The decoding state of an open compressed dictionary (the slot's
// `compressed`), made zeroed by the dictionary open and freed with the slot.
struct CompressedState {
  uint32_t blockAreaOffset;       // A
  uint32_t blockAreaSize;         // B - A
  uint32_t beginningTableOffset;  // B
  uint32_t beginningTableSize;    // C - B, the bytes of B loaded
  uint32_t blockIndexOffset;      // C
  uint32_t blockIndexSize;        // header 490
  uint32_t reservedOffset;        // D
  uint32_t reservedSize;          // 256
  uint32_t countsOffset;          // E
  uint32_t countsSize;            // F - E
  uint32_t replacementOffset;     // F; a replacement offset counts from here
  HuffmanNode* nodes;             // 514 nodes
  int16_t root;
  BitBuffer* blockBuffer;         // the block last read (blockSize + 64 bytes)
  uint32_t olderFormWord;         // type 7: header 748 to 751
  unsigned char* entryBuffer;     // blockSize x 8 bytes: one entry's decoded bytes
  unsigned char* reservedBytes;   // 256 bytes read from D
  unsigned char* negativeFilter;  // type 5 with negative entries only
  uint16_t negativeFilterBits;
  uint16_t listBlock;             // listing cursor: block of the next batch
  uint16_t listPosition;          // entries of that block already handed out
  uint8_t listingMode;            // 1 while a listing is served
  // What the opener loaded and owns.
  unsigned char* beginnings;      // section B, pointed at by the spell context
  unsigned char* blockIndex;      // section C, likewise
  HuffmanStep* steps;             // the decoding table of the tree
  uint32_t replacementSize;       // bytes of F inside the dictionary
  uint32_t usableBlocks;          // blocks that lie inside section A
  uint16_t storedHeaderWord;      // header 756: the source's headerWord, for the compiler
  // The entry bytes decoded so far from the held block (into entryBuffer),
  // and where its code was left, so a block is decoded once however often
  // its entries are walked.
  int32_t decodedBlock;           // -1: none
  uint32_t decodedCount;          // entry bytes the block's header states
  uint32_t decoded;               // entry bytes decoded
  uint8_t decodedAll;             // 1: nothing more can be decoded
  uint64_t reservoir;             // code bits not yet taken, left-aligned
  int32_t reservoirBits;
  uint32_t codeTaken;             // code bytes moved into the reservoir
  // Blocks read before, kept by block number modulo the slots (a block read
  // costs more than decoding it); null when the dictionary has no blocks.
  unsigned char* cache;
  int32_t* cacheTags;             // per slot: the block it holds, -1 for none
  uint32_t cacheSlots;
};
