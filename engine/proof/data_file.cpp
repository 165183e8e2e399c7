/*
 * Turns seek and read calls on an open handle into reads at absolute offsets with a small set of
 * error codes. data_fits and data_read_new measure the file first through data_file_size, while
 * the other two readers notice its end by the number of bytes they get. Each call may move the
 * handle's file position, so every read seeks for itself first.
 */
#include "engine/proof/data_file.h"

#include <cstdlib>

#include "engine/proof/call_blocks.h"
#include "engine/support/files.h"

namespace lingu::LINGU_INSTANCE_NS {

int32_t data_file_size(int32_t file, uint32_t* size) {
  *size = 0;
  if (file < 0 || SLSeek(file, 0, 2) != 0 || SLFpos(file, size) != 0) return kPrErrSeek;
  return 0;
}

bool data_fits(int32_t file, uint64_t offset, uint64_t length) {
  uint32_t size = 0;
  if (data_file_size(file, &size) != 0) return false;
  // Subtracting avoids the overflow that offset + length could have: with size 120 and offset 100,
  // a length of 30 fails against 20.
  return offset <= size && length <= size - offset;
}

int32_t data_read(int32_t file, uint64_t offset, uint32_t length, void* buffer) {
  if (file < 0 || offset > 0xFFFFFFFFu) return kPrErrSeek;
  if (SLSeek(file, static_cast<uint32_t>(offset), 0) != 0) return kPrErrSeek;
  if (length == 0) return 0;
  uint32_t got = 0;
  if (SLHRead(file, length, buffer, &got) != 0 || got != length) return kPrErrRead;
  return 0;
}

int32_t data_read_some(int32_t file, uint64_t offset, uint32_t length, void* buffer,
                       uint32_t* count) {
  *count = 0;
  if (file < 0 || offset > 0xFFFFFFFFu) return kPrErrSeek;
  if (SLSeek(file, static_cast<uint32_t>(offset), 0) != 0) return kPrErrSeek;
  auto* out = static_cast<unsigned char*>(buffer);
  while (*count < length) {
    uint32_t got = 0;
    if (SLFRead(file, length - *count, out + *count, &got) != 0) return kPrErrRead;
    // Zero bytes without an error means the end of the file, so a short count is still a success.
    if (got == 0) break;
    *count += got;
  }
  return 0;
}

unsigned char* data_read_new(int32_t file, uint64_t offset, uint32_t length, int32_t* error) {
  *error = 0;
  uint32_t size = 0;
  if (data_file_size(file, &size) != 0) {
    *error = kPrErrSeek;
    return nullptr;
  }
  // A size read from the file that the file cannot hold is a damaged file,
  // found before anything is allocated.
  if (offset > size || length > size - offset) {
    *error = kPrErrRead;
    return nullptr;
  }
  // malloc(0) may return null, which would pass for lack of memory. The caller releases the block
  // with std::free.
  auto* data = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
  if (data == nullptr) {
    *error = kPrErrMemory;
    return nullptr;
  }
  *error = data_read(file, offset, length, data);
  if (*error != 0) {
    std::free(data);
    return nullptr;
  }
  return data;
}

}  // namespace lingu::LINGU_INSTANCE_NS
