// Reads of the punctuation section that the database open loaded: every
// index and offset taken from the section is checked against the array it
// points into, so a damaged section makes a rule fail, never a wild read.
#include <cstring>

#include "engine/grammar/punctuation.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/status.h"
#include "engine/support/byte_order.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {

// The matrix has 23 rows of 23 two-byte entries, high byte first: a = 2 and b = 5 give entry 51,
// at byte 102.
bool pun_pair(const PrPunctuation* p, int a, int b, uint16_t* entry) {
  if (p == nullptr || p->matrix == nullptr || a < 0 || b < 0 || a >= kPrPunClasses ||
      b >= kPrPunClasses)
    return false;
  *entry = read_be16(p->matrix + 2 * (kPrPunClasses * a + b));
  return true;
}

// A row is 24 entries of two bytes. Column 23 is allowed here, unlike in the pair table, because
// it stands for a missing third mark.
bool pun_triple(const PrPunctuation* p, uint32_t row, int column, uint16_t* entry) {
  if (p == nullptr || row >= p->counts[1] || column < 0 || column > kPrPunOther) return false;
  *entry = read_be16(p->rows48 + 48 * row + 2 * column);
  return true;
}

// A record is three two-byte words: the rule, the mark masks and the offset of its texts.
bool pun_record(const PrPunctuation* p, uint32_t record, uint16_t out[3]) {
  if (p == nullptr || record >= p->counts[2]) return false;
  for (int k = 0; k < 3; ++k) out[k] = read_be16(p->rows6 + 6 * record + 2 * k);
  return true;
}

// A row holds one two-byte entry for each of the ten kinds, hence 20 bytes per state.
bool pun_nest(const PrPunctuation* p, uint32_t state, uint32_t kind, uint16_t* entry) {
  if (p == nullptr || state >= p->counts[5] || kind >= kPrPunKinds) return false;
  *entry = read_be16(p->rows20 + 20 * state + 2 * kind);
  return true;
}

// The whole 32-bit type must match, and the first match wins. Action and kind come from parallel
// arrays at the same position, and the outputs stay untouched when nothing matches.
bool pun_listed(const PrPunctuation* p, uint32_t type, uint8_t* action, uint8_t* kind) {
  if (p == nullptr) return false;
  for (uint16_t k = 0; k < p->entries; ++k) {
    if (read_be32(p->types + 4 * k) != type) continue;
    *action = p->actions[k];
    *kind = p->kinds[k];
    return true;
  }
  return false;
}

// At the offset stand two count bytes, then the templates one after another, alternatives before
// fillers. Counts 2 and 1 at offset 10 need three terminated texts from byte 12 on.
bool pun_texts(const PrPunctuation* p, uint16_t offset, uint8_t* alternatives, uint8_t* fillers,
               const unsigned char** texts, const unsigned char** end) {
  const uint32_t size = p != nullptr ? p->counts[3] : 0;
  // The size is tested first, because size - 2 would wrap for an area below two bytes.
  if (size < 2 || offset > size - 2) return false;
  *alternatives = p->bytes[offset];
  *fillers = p->bytes[offset + 1];
  // Every template must end inside the area.
  const unsigned char* at = p->bytes + offset + 2;
  const unsigned char* limit = p->bytes + size;
  for (int n = 0; n < *alternatives + *fillers; ++n) {
    // When the area is used up the search length is 0 and finds nothing, so counts that promise
    // too many templates fail here.
    const void* nul = std::memchr(at, 0, static_cast<size_t>(limit - at));
    if (nul == nullptr) return false;
    at = static_cast<const unsigned char*>(nul) + 1;
  }
  *texts = p->bytes + offset + 2;
  *end = at;
  return true;
}

int32_t pun_error(PrAppElem* app, PrDbElem* db, TokenNode* token, uint8_t ruleClass,
                  uint8_t subtype, uint16_t fragTokens, _PR_ERROR** out) {
  *out = nullptr;
  const uint8_t fresh = token->number >= fragTokens ? 1 : 0;
  const int32_t live = PRliveRule(app, db, 0, ruleClass, subtype, 1, fresh);
  // An answer of 4 means the rule stays silent, so the call succeeds without an error; another
  // nonzero answer is passed on as a failure.
  if (live == 4) return 0;
  if (live != 0) return live;
  _PR_ERROR* e = nullptr;
  const int32_t rc = PRmkErr(app, db, &e, token, 0, ruleClass, subtype);
  if (rc != 0) return rc;
  if (e == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, 200);
  e->offset = e->offset2 = static_cast<uint16_t>(token->offset);
  e->length = e->length2 = token->length;
  *out = e;
  return 0;
}

int32_t pun_add_texts(PrAppElem* app, const PrPunctuation* p, _PR_ERROR* e, uint16_t offset,
                      const unsigned char* refs, int refCount) {
  uint8_t alternatives = 0, fillers = 0;
  const unsigned char* at = nullptr;
  const unsigned char* end = nullptr;
  // The texts are checked as a whole before the first is added, so a bad record adds none.
  if (!pun_texts(p, offset, &alternatives, &fillers, &at, &end))
    return pr_fail(app, 123, kPrResourceFailure, 200);
  unsigned char filled[kPrPunTextRoom];
  for (int n = 0; n < alternatives + fillers; ++n) {
    // Each filled text is cut to 63 bytes and its terminator.
    PRpunFill(refs, refCount, at, filled, sizeof filled);
    // The step relies on pun_texts having found a NUL for each template.
    at += std::strlen(reinterpret_cast<const char*>(at)) + 1;
    const int32_t rc = n < alternatives ? PRaddAlts(app, e, filled, nullptr, 1, 0)
                                        : PRaddFils(app, e, filled, 1, 0);
    if (rc != 0) return rc;
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
