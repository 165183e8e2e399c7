// Reading one message text: a big-endian u16 n, then n bytes scrambled with
// the message key, or, when the language tables carry a Huffman tree, a bit
// stream that decodes to n characters.
#include <cstdlib>
#include <cstring>

#include "engine/proof/call_blocks.h"
#include "engine/proof/data_file.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/text_keys.h"
#include "engine/support/byte_order.h"
#include "engine/support/hash.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint32_t kNodeSize = 5;
constexpr uint32_t kMaxStream = 1u << 20;

}  // namespace

int32_t PRdecomp(unsigned char** text, uint32_t inputSize, uint16_t n, const unsigned char* tree,
                 uint32_t treeSize) {
  if (text == nullptr || *text == nullptr || tree == nullptr) return kPrErrTextMissing;
  const uint32_t nodes = treeSize / kNodeSize;
  if (nodes == 0) return kPrErrTextMissing;
  // Every character, a CR for each LF, and the NUL.
  auto* out = static_cast<unsigned char*>(std::malloc(2u * n + 1));
  if (out == nullptr) return kPrErrMemory;
  const unsigned char* in = *text;
  const uint64_t bits = uint64_t{inputSize} * 8;
  uint64_t bit = 0;
  uint32_t written = 0;
  uint32_t characters = 0;
  uint32_t node = 0;
  while (characters < n) {
    const unsigned char* at = tree + node * kNodeSize;
    if (read_be16(at) == 0) {
      const unsigned char ch = at[4];
      if (ch == '\n') out[written++] = '\r';
      out[written++] = ch;
      ++characters;
      node = 0;
      continue;
    }
    if (bit >= bits) {
      std::free(out);
      return kPrErrTextMissing;
    }
    const bool one = (in[bit / 8] & (0x80u >> (bit % 8))) != 0;
    ++bit;
    const uint32_t child = read_be16(at + (one ? 0 : 2));
    if (child == 0 || child > nodes) {
      std::free(out);
      return kPrErrTextMissing;
    }
    node = child - 1;
  }
  out[written] = 0;
  std::free(*text);
  *text = out;
  return 0;
}

int32_t PRgetmsg(unsigned char** out, uint32_t offset, const PrLangTables* tables) {
  if (out == nullptr || tables == nullptr) return kPrErrTextMissing;
  *out = nullptr;
  const uint64_t at = uint64_t{tables->base} + offset;
  unsigned char length[2];
  int32_t rc = data_read(tables->file, at, 2, length);
  if (rc != 0) return rc;
  const uint16_t n = read_be16(length);
  const bool compressed = tables->huffman.size != 0 && n != 0;
  uint32_t inputSize = n;
  if (compressed) {
    // The stream's length is not stored: take what the file holds, at most
    // as many bits as the deepest path could need for n characters.
    uint32_t fileSize = 0;
    if (data_file_size(tables->file, &fileSize) != 0) return kPrErrSeek;
    const uint64_t available = fileSize > at + 2 ? fileSize - (at + 2) : 0;
    const uint64_t needed = (uint64_t{n} * (tables->huffman.size / 5) + 7) / 8;
    uint64_t take = available < needed ? available : needed;
    if (take > kMaxStream) take = kMaxStream;
    inputSize = static_cast<uint32_t>(take);
  }
  auto* text = static_cast<unsigned char*>(std::malloc(uint32_t{inputSize} + 1));
  if (text == nullptr) return kPrErrMemory;
  if (compressed) {
    uint32_t got = 0;
    rc = data_read_some(tables->file, at + 2, inputSize, text, &got);
    inputSize = got;
  } else {
    rc = data_read(tables->file, at + 2, n, text);
  }
  if (rc != 0) {
    std::free(text);
    return rc;
  }
  if (compressed) {
    rc = PRdecomp(&text, inputSize, n, tables->huffman.data, tables->huffman.size);
    if (rc != 0) {
      std::free(text);
      return rc;
    }
  } else {
    text[n] = 0;
    SLcrypt(text, n, kPrMessageKey, kPrKeyLength);
  }
  *out = text;
  return 0;
}
