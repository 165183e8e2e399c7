// Listing compressed dictionaries as text for the compiler: the dictionary
// is opened as a user dictionary and listed entry by entry, each entry
// written back as a text line.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/compiler.h"
#include "engine/userdict/dictionaries.h"

// Writes the formatted text of the open compressed dictionary of
// `dictionary` (its header line, then one entry line per entry) to `handle`
// and positions the output at its beginning. 0, or 8 with the status set.
LINGU_API int32_t PDDecompress(PdCompRequest* request, PdDbRequest* dictionary, int32_t handle,
                               const uint32_t* attributes, const HeaderValues* values);

namespace lingu::LINGU_INSTANCE_NS {

// Opens input `which` (1 or 2) of the request read-only as a user
// dictionary; the request made (the caller frees it with std::free after
// closing the dictionary), or null with the status set.
PdDbRequest* StartDb(PdCompRequest* request, uint8_t which);
// Closes a dictionary opened by StartDb and frees its request (null is fine).
void StopDb(PdCompRequest* request, PdDbRequest* dictionary);
// Lists the older-form input `which` into `handle`: the older header line,
// "#" + word lines and the lines of its replacement section. 0, or 8 with the
// status set; `headerLength` is the header line's length.
int32_t DecompOldSD(PdCompRequest* request, int32_t handle, uint8_t which, uint32_t* headerLength,
                    HeaderValues* values);

}  // namespace lingu::LINGU_INSTANCE_NS
