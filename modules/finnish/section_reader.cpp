// The read-ahead through which the later sections of the morph file are
// decoded: a 1024-byte buffer refilled behind its unconsumed bytes.
#include <algorithm>
#include <cstring>

#include "engine/support/files.h"
#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

// Appends at most what the section still has and the buffer can hold. Nothing to read counts as
// success, so callers must check `have` themselves; a short read is a failure.
bool fill(SectionReader* r, uint32_t want) {
  const uint32_t room = static_cast<uint32_t>(sizeof r->buffer) - r->have;
  const uint32_t n = std::min({want, r->unread, room});
  if (n == 0) return true;
  uint32_t got = 0;
  if (SLFRead(r->file, n, r->buffer + r->have, &got) != 0 || got != n) return false;
  r->have += n;
  r->unread -= n;
  return true;
}

}  // namespace

bool section_begin(SectionReader* r, int32_t file, uint32_t length) {
  r->file = file;
  r->have = r->used = 0;
  r->unread = length;
  r->failed = !fill(r, static_cast<uint32_t>(sizeof r->buffer));
  return !r->failed;
}

// The pointer leads into the buffer and holds only until the next call, which may move the bytes.
// With have 1024, used 1000 and n 100, the last 24 bytes go to the front and up to 1000 follow. A
// failed refill is final.
const unsigned char* section_take(SectionReader* r, uint32_t n) {
  if (r->failed || n > sizeof r->buffer) return nullptr;
  if (r->have - r->used < n) {
    const uint32_t left = r->have - r->used;
    std::memmove(r->buffer, r->buffer + r->used, left);
    r->have = left;
    r->used = 0;
    if (!fill(r, static_cast<uint32_t>(sizeof r->buffer)) || r->have < n) {
      r->failed = true;
      return nullptr;
    }
  }
  const unsigned char* p = r->buffer + r->used;
  r->used += n;
  return p;
}

}  // namespace lingu::finnish
