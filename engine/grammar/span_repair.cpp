// Span repair: the checks count positions in the sentence text, which leaves
// out markup, skipped regions and the blanks after a hyphen character; with
// special characters in use, error spans and the consumed length are turned
// back into positions of the caller's buffer through the position map.
#include "engine/grammar/buffer_call.h"
#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/support/charset.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kSpanFid = 3022;

struct Walker {
  const _PR_BUF_IO* io;
  const unsigned char* special;  // host code: region start, region end, skipped, hyphen
  const uint32_t* attributes;
  size_t at;

  unsigned char ch() const { return at < io->length ? io->text[at] : 0; }
  // Passes markup, which takes no sentence position.
  void skip() {
    for (;;) {
      const unsigned char c = ch();
      if (c == 0) return;
      if (special[0] != 0 && c == special[0]) {
        ++at;
        while (ch() != 0 && ch() != special[1]) ++at;
        if (ch() != 0) ++at;
        continue;
      }
      if ((special[2] != 0 && c == special[2]) || (special[1] != 0 && c == special[1])) {
        ++at;
        continue;
      }
      return;
    }
  }
  // Passes one sentence position; false at the buffer's end.
  bool step() {
    skip();
    const unsigned char c = ch();
    if (c == 0) return false;
    ++at;
    if (special[3] != 0 && c == special[3])
      while (ch() != 0 && (attributes[ch()] & kAttrWhiteSpace || ch() == ' ' || ch() == '\n' ||
                           ch() == '\r' || ch() == '\t'))
        ++at;
    return true;
  }
};

int32_t scan_span(PrAppElem* app, const PrDbElem* db, const _PR_BUF_IO* io, const SentenceState* st,
                  uint16_t* offset, uint16_t* length, bool skipAfter = false) {
  const uint32_t o = *offset;
  if (st->posMap == nullptr || st->posMapSize == 0) return pr_fail(app, -101, kPrResourceFailure, kSpanFid);
  // An offset at the sentence's end may lie past the last entry.
  const uint32_t entry = o / 16 < st->posMapSize ? o / 16 : st->posMapSize - 1u;
  const uint32_t* attributes = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  Walker w{io, db->hostSpecial + 1, attributes, st->posMap[entry]};
  uint32_t p = entry * 16;
  bool more = true;
  while (p < o && (more = w.step())) ++p;
  if (!more && *length != 0) return pr_fail(app, -101, kPrResourceFailure, kSpanFid);
  if (*length != 0 || skipAfter) w.skip();
  const size_t start = w.at;
  *offset = static_cast<uint16_t>(start >= io->pos ? start - io->pos : 0);
  uint32_t n = *length;
  while (n > 0 && w.step()) --n;
  if (*length != 0) *length = static_cast<uint16_t>(w.at - start);
  return 0;
}

}  // namespace

int32_t PRfixSpan(PrAppElem* app, PrDbElem* db, _PR_ERROR* list, _PR_BUF_IO* io) {
  if (app == nullptr || db == nullptr || app->sentence == nullptr) return kPrBadCall;
  const SentenceState* st = app->sentence;
  if (st->posMap == nullptr || list == nullptr) return 0;
  for (_PR_ERROR* e = list; e != nullptr; e = e->next) {
    uint16_t* pairs[3][2] = {{&e->offset, &e->length}, {&e->offset2, &e->length2},
                             {&e->offset3, &e->length3}};
    for (int k = 0; k < 3; ++k) {
      uint16_t** pair = pairs[k];
      // An unset pair (0, 0) stays; a zero-length span elsewhere is mapped too.
      if (*pair[1] == 0 && *pair[0] == 0 && k != 0) continue;
      const int32_t rc = scan_span(app, db, io, st, pair[0], pair[1]);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

int32_t PRfixPars(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io) {
  if (app == nullptr || db == nullptr || app->sentence == nullptr) return kPrBadCall;
  const SentenceState* st = app->sentence;
  if (st->posMap == nullptr || io->consumed == 0) return 0;
  uint16_t offset = io->consumed;
  uint16_t length = 0;
  // The markup after the sentence goes with it, so that markup that ends
  // the text is consumed too.
  const int32_t rc = scan_span(app, db, io, st, &offset, &length, true);
  if (rc != 0) return rc;
  io->consumed = offset;
  return 0;
}
