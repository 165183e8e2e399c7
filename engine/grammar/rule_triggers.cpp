// Rule triggering: for every word of the sentence, its word forms probe the
// trigger table and each macro predicate that holds on it fires its chain of
// rules. Every rule asks the rule switches first, then its conditions run.
#include "engine/grammar/grammar_api.h"
#include "engine/grammar/rule_engine.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kMatchFid = 640;
constexpr uint16_t kChainFid = 642;
constexpr uint16_t kTriggerFid = 644;

int32_t status_class(PrAppElem* app) {
  const _PR_STATUS* s = pr_status(app);
  return s != nullptr ? s->statusClass : 0;
}
// Status classes that let the scan go on to the next form or word; any other class stops it.
// PRmatchr later reports 210 as 0, but hands 4 back unchanged.
bool going_on(int32_t cls) { return cls == 0 || cls == 4 || cls == 210; }

// The class's index and the rule's offset in the rule data; false when the
// class is absent or the offset lies outside the rule data.
bool locate(const PrLangTables* lt, uint8_t ruleClass, uint16_t relative, uint16_t* classIndex,
            uint32_t* ruleOffset) {
  // Lower-bound search, so the class list must be sorted ascending; lo ends at the first class not
  // below the wanted one.
  uint32_t lo = 0;
  uint32_t hi = lt->classes.size;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (lt->classes.data[mid] < ruleClass) lo = mid + 1;
    else hi = mid;
  }
  if (lo >= lt->classes.size || lt->classes.data[lo] != ruleClass) return false;
  // Each class has a four-byte big-endian base offset at the same index: class index 2 needs at
  // least 12 bytes here.
  if (lt->table104.size < 4 * (lo + 1)) return false;
  // Summed in 64 bits so that a large base plus the relative offset cannot wrap round and pass the
  // range check.
  const uint64_t offset = uint64_t{read_be32(lt->table104.data + 4 * lo)} + relative;
  if (offset >= lt->table108.size) return false;
  *classIndex = static_cast<uint16_t>(lo);
  *ruleOffset = static_cast<uint32_t>(offset);
  return true;
}

// 1 when the token lies in the current stretch, judged by its base token's number where it has a
// base. A limit of 0 puts no token in it.
uint8_t stretch_flag(const TokenNode* t, uint16_t limit) {
  const TokenNode* b = t->base != nullptr ? t->base : t;
  return b->number < limit ? 1 : 0;
}

// What one form carries from one PRtrigProbe call to the next: the slot to resume after, and the
// last rule taken, which later entries must exceed by class, then subtype.
struct Probe {
  uint32_t resumeIndex = 0;
  bool resume = false;
  uint8_t lastClass = 0;
  uint8_t lastSubtype = 0;
};

struct Found {
  uint8_t ruleClass;
  uint8_t subtype;
  uint8_t option;
  uint16_t classIndex;
  uint32_t ruleOffset;
};

// The next trigger entry of a form in its probe sequence.
bool PRtrigProbe(PrAppElem* app, const PrLangTables* lt, uint16_t formLength, uint16_t tableHash,
                 uint16_t key, Probe& probe, Found& out) {
  const bool resuming = probe.resume;
  probe.resume = false;
  bool reached = false;
  const uint32_t n = lt->records7.size / 7;
  if (n == 0) return false;
  const uint32_t m = n < 1000 ? 7 : n < 2500 ? 15 : n < 7500 ? 31 : 63;
  const uint32_t k = key & m;
  // May wrap below zero, which is harmless because 2k is added before use. With n = 500 and key 5,
  // m is 7 and k is 5: the steps are 8, 18, 28, so slot 10 leads to 18, 36 and 64.
  uint32_t step = (m >> 1) - k;
  uint32_t index = tableHash % n;
  const uint32_t limit = lt->grammarValue33;
  // Entries store length minus one in six bits: 9 is compared as 8, and 64 or more as 63.
  const uint8_t lengthField = static_cast<uint8_t>(formLength == 0 ? 0 : formLength - 1 > 63 ? 63 : formLength - 1);
  for (uint32_t count = 0;; ++count) {
    const unsigned char* e = lt->records7.data + 7 * index;
    const uint16_t entryKey = read_be16(e + 2);
    // A zero key marks an empty slot, which ends the probe sequence.
    if (entryKey == 0) return false;
    if (entryKey == key) {
      // A resumed call walks again from the hash slot and passes over matching entries up to and
      // including the one it stopped at.
      if (resuming && !reached) {
        if (index == probe.resumeIndex) reached = true;
      } else {
        Found f{};
        if (!locate(lt, e[4], read_be16(e), &f.classIndex, &f.ruleOffset)) {
          pr_fail(app, -114, 230, kTriggerFid);
          return false;
        }
        f.ruleClass = e[4];
        f.subtype = lt->table108.data[f.ruleOffset];
        if (f.ruleClass < probe.lastClass ||
            (f.ruleClass == probe.lastClass && f.subtype <= probe.lastSubtype))
          return false;
        // Set before the length test on purpose: false with resume set tells PRformRules that only
        // this entry failed and another with the same key follows.
        if ((e[5] & 0x40) != 0) {
          probe.resumeIndex = index;
          probe.resume = true;
        }
        if ((e[5] & 0x3F) != lengthField) return false;
        f.option = e[6];
        out = f;
        return true;
      }
    }
    // Bounds the walk when no empty slot turns up; a limit of 3 allows five entries to be
    // examined.
    if (count > limit) return false;
    step += 2 * k;
    index = static_cast<uint32_t>((uint64_t{index} + step) % n);
  }
}

int32_t PRformRules(TokenNode* t, const PrLangTables* lt, uint16_t limit, _PR_ERROR** scratch,
                    PrAppElem* app, PrDbElem* db) {
  PrForms forms;
  if (PRDerive(app, db, t, 10, &forms) != 0 || forms.count == 0) return 0;
  int32_t result = 0;
  for (uint16_t i = 0; i < forms.count; ++i) {
    Probe probe;
    do {
      Found f{};
      if (!PRtrigProbe(app, lt, forms.length[i], forms.tableHash[i], forms.key[i], probe, f)) {
        // Without resume the form has no more entries; with it, the loop condition starts the next
        // probe.
        if (!probe.resume) break;
        continue;
      }
      TokenNode* at = t;
      uint8_t split = 0;
      // For this kind the rule starts at the next token's wordPrev node, if there is one, and
      // split tells PRmevrul so.
      if (forms.kind[i] == 30) {
        if (t->normText == nullptr) continue;
        if (t->next != nullptr && t->next->wordPrev != nullptr) {
          at = t->next->wordPrev;
          split = 1;
        }
      }
      probe.lastClass = f.ruleClass;
      probe.lastSubtype = f.subtype;
      const uint8_t current = stretch_flag(t, limit);
      if (PRliveRule(app, db, 0, f.ruleClass, f.subtype, current, current ? 0 : 1) != 0) {
        result = 0;
        continue;
      }
      // 0xFFFF stands for no alternative and becomes -1, the value macro rules pass too.
      const int16_t alt = forms.alternative[i] == 0xFFFF ? int16_t{-1}
                                                         : static_cast<int16_t>(forms.alternative[i]);
      result = PRmevrul(at, alt, lt, f.classIndex, f.ruleOffset, (f.option & 0x80) ? 1 : 0, current,
                        forms.affix[i], f.ruleClass, f.option, scratch, app, db, split);
    } while (probe.resume && status_class(app) != 220);
    if (!going_on(status_class(app))) break;
  }
  return result;
}

// Each four-byte trigger pairs a predicate number with the byte offset of its first chain record
// in table98. Rules run at the cursor, not at t, since the predicate gets the cursor's address.
// Returns 1 if a rule raised an error.
int32_t PRmacroRules(TokenNode* t, const PrLangTables* lt, uint16_t limit, _PR_ERROR** scratch,
                     PrAppElem* app, PrDbElem* db) {
  TokenNode* cursor = t;
  int32_t any = 0;
  const uint32_t triggers = lt->records4.size / 4;
  for (uint32_t m = 0; m < triggers; ++m) {
    const unsigned char* e = lt->records4.data + 4 * m;
    if (PRevamac(app, db, &cursor, 1, read_be16(e), 0, 0) != 1) continue;
    uint32_t record = read_be16(e + 2);
    // Stops a chain that loops back on itself: 60 bytes hold ten records, so at most eleven passes
    // are made.
    for (uint32_t guard = 0; guard <= lt->table98.size / 6; ++guard) {
      if (uint64_t{record} + 6 > lt->table98.size) break;
      const unsigned char* r = lt->table98.data + record;
      Found f{};
      if (!locate(lt, r[4], read_be16(r), &f.classIndex, &f.ruleOffset)) {
        pr_fail(app, -114, 230, kChainFid);
        return 0;
      }
      f.subtype = lt->table108.data[f.ruleOffset];
      const uint8_t current = stretch_flag(cursor, limit);
      if (PRliveRule(app, db, 0, r[4], f.subtype, current, current ? 0 : 1) == 0) {
        if (PRmevrul(cursor, -1, lt, f.classIndex, f.ruleOffset, (r[5] & 0x80) ? 1 : 0, current, 0,
                     r[4], r[5], scratch, app, db, 0) == 1)
          any = 1;
        if (status_class(app) == 220) return 0;
      } else if (status_class(app) == 220) {
        break;
      }
      // The low 15 bits give the next record's byte offset. Zero ends the chain, so record 0 can
      // only be a chain's first.
      record = read_be16(r + 2) & 0x7FFF;
      if (record == 0) break;
    }
  }
  return any;
}

}  // namespace

int32_t PRmatchr(PrAppElem* app, PrDbElem* db) {
  SentenceState* st = app->sentence;
  const PrLangTables* lt = db->tables;
  if (st == nullptr || st->first == nullptr) return pr_fail(app, -119, 230, kMatchFid);
  if (lt == nullptr || lt->table108.data == nullptr ||
      (lt->records7.size < 7 && lt->table98.size < 6))
    return 0;
  // The tokens of a fragment (kind 1) are the current stretch.
  const uint16_t limit = st->fragTokens;
  // One spare error record is kept ready for the rules. They get its address because a raised
  // error takes the record away and leaves null, and the loop then makes a new one before the next
  // word.
  _PR_ERROR* scratch = nullptr;
  int32_t rc = PRmkErr(app, db, &scratch, nullptr, 0, 0, 0);
  if (rc != 0) return rc;
  for (TokenNode* t = st->first; t != nullptr; t = t->wordNext) {
    int32_t raised = 0;
    if (lt->records7.size >= 7) {
      raised = PRformRules(t, lt, limit, &scratch, app, db);
      if (!going_on(status_class(app))) break;
    }
    if (lt->table98.size >= 6 && lt->records4.size >= 4)
      raised |= PRmacroRules(t, lt, limit, &scratch, app, db);
    if (raised == 1) st->mark = 210;
    if (!going_on(status_class(app))) break;
    if (scratch == nullptr && (rc = PRmkErr(app, db, &scratch, nullptr, 0, 0, 0)) != 0) return rc;
  }
  // Releases the spare record that no rule took.
  PRfreeErr(scratch);
  const int32_t cls = status_class(app);
  return cls == 210 ? 0 : cls;
}
