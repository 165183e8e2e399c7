// The data file header check over arbitrary 1024-byte headers: it answers 0
// exactly when the first byte is 'C' and the four big-endian fields at 384
// to 390 equal the arguments, and it reads no byte beyond the first 392.
//
// Input: up to 1024 header bytes (zero-padded), then optionally 8 bytes of
// arguments; without them the header's own fields are the arguments.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/collation.h"

namespace {

constexpr size_t kHeaderSize = 1024;

uint16_t be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char header[kHeaderSize] = {};
  std::memcpy(header, data, size < kHeaderSize ? size : kHeaderSize);
  uint16_t arguments[4];
  for (int i = 0; i < 4; ++i) {
    size_t at = kHeaderSize + 2 * static_cast<size_t>(i);
    arguments[i] = at + 1 < size ? be16(data + at) : be16(header + 384 + 2 * i);
  }
  bool fits = header[0] == 'C';
  for (int i = 0; i < 4; ++i) fits = fits && be16(header + 384 + 2 * i) == arguments[i];

  int32_t answer = RFhdrchk(header, arguments[0], arguments[1], arguments[2], arguments[3]);
  if (answer != (fits ? 0 : 8)) std::abort();

  // The same over a copy of exactly the bytes the check may read.
  auto shortCopy = std::make_unique<unsigned char[]>(lingu::kHeaderCheckBytes);
  std::memcpy(shortCopy.get(), header, lingu::kHeaderCheckBytes);
  if (RFhdrchk(shortCopy.get(), arguments[0], arguments[1], arguments[2], arguments[3]) != answer)
    std::abort();
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  std::string header(kHeaderSize, '\0');
  header[0] = 'C';
  const char fields[] = {0x00, 0x09, 0x00, 0x10, 0x00, 0x05, 0x00, 0x02};
  header.replace(384, sizeof fields, fields, sizeof fields);
  seeds->push_back(header);
  seeds->push_back(header + std::string(fields, sizeof fields));
  std::string otherVersion(fields, sizeof fields);
  otherVersion.back() = 3;
  seeds->push_back(header + otherVersion);
}
