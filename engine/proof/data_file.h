// Bounded reads from the language data file. Every reader of the file goes
// through these: a size or offset taken from the file is checked against the
// file's length before anything is allocated or read.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

// The file's length; 0, or 111 when it cannot be found.
int32_t data_file_size(int32_t file, uint32_t* size);
// True when [offset, offset + length) lies inside the file.
bool data_fits(int32_t file, uint64_t offset, uint64_t length);
// Reads exactly `length` bytes at `offset`: 0, 111 when the seek fails, 112
// when the read fails or the file ends first.
int32_t data_read(int32_t file, uint64_t offset, uint32_t length, void* buffer);
// Reads up to `length` bytes at `offset` (fewer at the end of the file);
// 0 with the count, 111 or 112.
int32_t data_read_some(int32_t file, uint64_t offset, uint32_t length, void* buffer,
                       uint32_t* count);
// Allocates `length` bytes (at least 1) and reads them; null with *error set
// to 111, 112 or 120 on failure.
unsigned char* data_read_new(int32_t file, uint64_t offset, uint32_t length, int32_t* error);

}  // namespace lingu::LINGU_INSTANCE_NS
