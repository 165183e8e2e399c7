// Ending agreement: a word the spelling walk rejected (or the word layer
// flagged) whose longest listed ending is found in the ending table gets a
// class 10 error with the word as reference and the word with the ending
// replaced as alternative. The table is hashed; the hash of each longer
// ending is made from the shorter one.
#include <cstring>

#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kEndingClass = 10;

// One record of the table, checked: the ending and its replacement lie inside
// the table and are terminated.
struct Ending {
  uint8_t head = 0;
  uint8_t size = 0;  // of the ending, its NUL included
  const unsigned char* text = nullptr;
  const unsigned char* replacement = nullptr;
};

bool record_at(const PrEndingTable* t, uint32_t offset, Ending* out) {
  const uint64_t at = uint64_t{t->firstSize} + offset;
  if (at + 2 > t->size) return false;
  const unsigned char* r = t->data + at;
  out->head = r[0];
  out->size = r[1];
  const uint64_t textAt = at + 2;
  if (out->size == 0 || textAt + out->size > t->size || r[2 + out->size - 1] != 0) return false;
  const unsigned char* replacement = r + 2 + out->size;
  const size_t room = t->size - (textAt + out->size);
  if (std::memchr(replacement, 0, room) == nullptr) return false;
  out->text = r + 2;
  out->replacement = replacement;
  return true;
}

// The record of the ending `text` (n characters) with key h and slot hash x.
bool lookup(const PrEndingTable* t, const unsigned char* text, size_t n, uint16_t h, uint16_t x,
            Ending* found) {
  const uint16_t modulus = t->header[0];
  const uint16_t probes = t->header[1];
  const uint16_t mask = t->header[2];
  if (modulus == 0 || uint32_t{modulus} * 4 > t->firstSize) return false;
  uint32_t slot = x % modulus;
  auto step = static_cast<uint16_t>((mask >> 1) - (h & mask));
  for (uint32_t k = 0; k <= probes; ++k) {
    const unsigned char* s = t->data + 4 * slot;
    const uint16_t key = read_be16(s);
    Ending e;
    if ((key & 0x7FFF) == h && record_at(t, read_be16(s + 2), &e) && e.size == n + 1 &&
        std::memcmp(e.text, text, n) == 0) {
      *found = e;
      return true;
    }
    if ((key & 0x8000) == 0) return false;
    step = static_cast<uint16_t>(step + 2 * (h & mask));
    slot = (slot + step) % modulus;
  }
  return false;
}

bool looked_up(const TokenNode* t) {
  const uint32_t type = static_cast<uint32_t>(t->type);
  return t->length >= 2 && ((type & 0x10000004u) == 0x10000004u || (t->spellerFlags & 0x82000u) != 0);
}

}  // namespace

int32_t PRPostAgree(SentenceState* st, PrAppElem* app, PrDbElem* db) {
  if (st == nullptr || db == nullptr || db->endings == nullptr) return 0;
  const PrEndingTable* table = db->endings;
  for (TokenNode* t = st->firstFull != nullptr ? st->firstFull : st->first; t != nullptr; t = t->next) {
    if (!looked_up(t) || t->normText == nullptr || t->text == nullptr) continue;
    const unsigned char* norm = t->normText;
    const size_t n = std::strlen(reinterpret_cast<const char*>(norm));
    uint16_t h = 0, x = 0;
    Ending found;
    bool any = false;
    for (size_t k = 1; k < n; ++k) {
      const unsigned char c = norm[n - k];
      uint32_t v = uint32_t{static_cast<uint16_t>(h >> 7)} * 19 + c + uint32_t{static_cast<uint16_t>(h & 127)} * 256;
      if (v > 32748) v -= 32749;
      h = static_cast<uint16_t>(v);
      x = static_cast<uint16_t>((x ^ h) & 0x7FFF);
      Ending e;
      if (!lookup(table, norm + n - k, k, h, x, &e)) continue;
      found = e;
      any = true;
      if ((e.head & 0x80) == 0) break;
    }
    if (!any) continue;
    const uint8_t subtype = found.head & 0x7F;
    const int32_t live = PRliveRule(app, db, 0, kEndingClass, subtype, 0, 0);
    // A switched-off ending leaves this word alone; the others are judged.
    if (live == 4) continue;
    if (live != 0) return live;
    _PR_ERROR* e = nullptr;
    int32_t rc = PRmkErr(app, db, &e, t, 0, kEndingClass, subtype);
    if (rc != 0 || e == nullptr) {
      if (rc == 0) rc = pr_fail(app, kPrErrMemory, kPrResourceFailure, 0);
      return rc;
    }
    e->offset = e->offset2 = static_cast<uint16_t>(t->offset);
    e->length = e->length2 = t->length;
    if ((rc = PRaddRefs(app, e, t->text, 1, 0)) != 0) return rc;
    // The word as written less the ending, then the replacement, cut to the
    // work buffer.
    unsigned char work[sizeof table->work];
    const size_t ending = found.size - 1u;
    size_t keep = t->length > ending ? t->length - ending : 0;
    const size_t textLength = std::strlen(reinterpret_cast<const char*>(t->text));
    if (keep > textLength) keep = textLength;
    if (keep > sizeof work - 1) keep = sizeof work - 1;
    std::memcpy(work, t->text, keep);
    size_t r = std::strlen(reinterpret_cast<const char*>(found.replacement));
    if (keep + r > sizeof work - 1) r = sizeof work - 1 - keep;
    std::memcpy(work + keep, found.replacement, r);
    work[keep + r] = 0;
    if ((rc = PRaddAlts(app, e, work, nullptr, 1, 0)) != 0) return rc;
  }
  return 0;
}
