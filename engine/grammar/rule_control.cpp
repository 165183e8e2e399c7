/*
 * Carries out the rule-control calls of an application: query, switch, describe and list grammar
 * rules, release the resulting records, and load or report a profile. PRrule checks the function
 * and its sub-function, resolves application and database, and then either hands over to the
 * profile code or builds a RuleData and runs one worker on it. The workers turn a class and
 * subtype into table indexes and switch-map positions, and read names through RuleData's file
 * window. Results go to the caller as a linked list in the _PR_RULE_IO, which must be released
 * with function 17 before the next query, describe or list call.
 */
#include "engine/grammar/rule_control.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/grammar/rule_text_adjust.h"
#include "engine/proof/app_table.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/rule_profile.h"
#include "engine/proof/status.h"
#include "engine/proof/text_keys.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint32_t kWindow = 1024;
// Doubles as the table value for "no entry" and as the answer for an index beyond a table, so
// callers need just one test for both.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint8_t kAnyLanguage = 127;
constexpr uint8_t kEnglish = 16;

// The rule data of a database as the workers read it.
struct RuleData {
  PrAppElem* app;
  PrDbElem* db;
  PrLangTables* lt;
  unsigned char window[kWindow];
  // Lies above any real offset, so the first call of bytes() fills the window.
  uint64_t windowAt = ~uint64_t{0};
  uint32_t windowSize = 0;

  uint32_t be32(const PrTable& t, uint32_t index) const {
    return (index + 1) * 4 <= t.size ? read_be32(t.data + 4 * index) : kNone;
  }
  uint16_t be16(const PrTable& t, uint32_t index) const {
    // An index beyond the table reads as 0, so subtype_count takes such a class as having no
    // subtypes.
    return (index + 1) * 2 <= t.size ? read_be16(t.data + 2 * index) : 0;
  }
  // The result uses the bit layout of switchBits: 1 off and 2 on in the profile block, 4 off and 8
  // on in the current map. A rule that is on in both gives 10; without a profile block only 4 or 8
  // appears.
  uint8_t state(uint32_t position) const {
    uint8_t s = 0;
    if (lt->profile != nullptr && lt->profile->block != nullptr)
      s |= map_value(lt->profile->block, lt->switchSize, position, 1) ? 2 : 1;
    s |= map_value(lt->currentSwitch, lt->switchSize, position, 1) ? 8 : 4;
    return s;
  }
  // The bytes [at, at + n) through the window; null when they cannot be read.
  const unsigned char* bytes(uint64_t at, uint32_t n) {
    if (n > kWindow) return nullptr;
    // A request that is not wholly inside the window refills it from `at` onwards, which
    // overwrites the bytes behind pointers returned earlier. Copy what is needed before the next
    // call.
    if (at < windowAt || at + n > windowAt + windowSize) {
      uint32_t got = 0;
      if (data_read_some(lt->file, at, kWindow, window, &got) != 0) return nullptr;
      windowAt = at;
      windowSize = got;
      // The short window is kept with its real size, because read_name goes on to use it for a
      // record near the end of the file.
      if (n > got) return nullptr;
    }
    return window + (at - windowAt);
  }
};

// Reads the name record at `offset` (from the rule section's base): the
// text of the first entry in the wanted language or the language-independent
// one, unscrambled; an empty text when no entry fits. 0 or 220.
int32_t read_name(RuleData& d, uint32_t offset, bool wide, uint8_t wanted, unsigned char** text,
                  uint16_t* size, uint8_t* language) {
  const uint64_t at = uint64_t{d.lt->base} + offset;
  const unsigned char* p = d.bytes(at, 1);
  if (p == nullptr) return pr_fail(d.app, kPrErrRead, kPrResourceFailure, 743);
  const uint32_t n = p[0];
  // The upper bound for the entry headers: a language byte, an optional extra byte, and a length
  // of one or two bytes. With 255 wide entries it is 1021, which still fits the window.
  const uint32_t headerMax = 1 + n * (wide ? 4 : 3);
  uint32_t pos = 1;
  uint32_t skipped = 0;
  int64_t chosenAt = -1;
  uint32_t chosenLength = 0;
  uint8_t chosenLanguage = 0;
  // The entries lie in the window read at the record (a record's entries
  // take at most 1 + 255 x 4 bytes).
  const unsigned char* h = d.bytes(at, headerMax);
  uint32_t available = headerMax;
  if (h == nullptr) {
    // A window that starts at the record means the read worked but came up short; any other
    // position means it failed. In the short case each entry is checked against the bytes that
    // were really read.
    if (d.windowAt != at) return pr_fail(d.app, kPrErrRead, kPrResourceFailure, 743);
    h = d.window;
    available = d.windowSize;
  }
  for (uint32_t e = 0; e < n; ++e) {
    if (pos >= available ||
        pos + 1u + ((h[pos] & 0x80) ? 1u : 0u) + (wide ? 2u : 1u) > available)
      return pr_fail(d.app, kPrErrRead, kPrResourceFailure, 743);
    const uint8_t lang = h[pos] & 0x7F;
    const bool extra = (h[pos] & 0x80) != 0;
    // An entry without the extra byte counts as having 1 there; an extra byte of 0 rules the entry
    // out.
    const uint8_t extraByte = extra ? h[pos + 1] : 1;
    pos += extra ? 2 : 1;
    const uint32_t length = wide ? (uint32_t{h[pos]} << 8) | h[pos + 1] : h[pos];
    pos += wide ? 2 : 1;
    // The first fitting entry wins, but the loop runs on, since the texts start after the last
    // header and `pos` has to get there. Example with short lengths: two entries without extra
    // bytes end the headers at 5; if the first has length 7 and the second is chosen, its text
    // starts at 5 + 7 = 12 from the record.
    if (chosenAt < 0 && (lang == kAnyLanguage || lang == wanted) && extraByte != 0) {
      chosenAt = skipped;
      chosenLength = length;
      // A language-independent text is treated as being in the database's own language in the
      // conversions below.
      chosenLanguage = lang == kAnyLanguage ? d.db->language : wanted;
    }
    if (chosenAt < 0) skipped += length;
  }
  if (chosenAt < 0) chosenLength = 0;
  auto* out = static_cast<unsigned char*>(std::calloc(chosenLength + 1, 1));
  if (out == nullptr) return pr_fail(d.app, kPrErrMemory, kPrResourceFailure, 743);
  if (chosenLength > 0) {
    const uint64_t textAt = at + pos + static_cast<uint64_t>(chosenAt);
    const unsigned char* t = d.bytes(textAt, chosenLength);
    if (t != nullptr) {
      // A text that the window cannot supply, for instance one longer than 1024 bytes, is read
      // straight into the buffer instead.
      std::memcpy(out, t, chosenLength);
    } else if (data_read(d.lt->file, textAt, chosenLength, out) != 0) {
      std::free(out);
      return pr_fail(d.app, kPrErrRead, kPrResourceFailure, 743);
    }
    SLcrypt(out, static_cast<uint16_t>(chosenLength), kPrRuleNameKey, kPrKeyLength);
    out[chosenLength] = 0;
    if (chosenLanguage == kEnglish) ConvertString(out, d.db);
    uint16_t adjusted = static_cast<uint16_t>(chosenLength);
    // Gets the addresses of both buffer and length, so from here on only `out` and `adjusted` may
    // be relied on, not the earlier values.
    if (rule_text_adjust(d.app, d.db, &out, &adjusted, chosenLanguage) != 0) {
      std::free(out);
      return kPrResourceFailure;
    }
    chosenLength = adjusted;
    if (d.app->conversionOn)
      SLchcnv(out, static_cast<int16_t>(std::strlen(reinterpret_cast<char*>(out))), out, 0,
              chosenLanguage);
  }
  *text = out;
  *size = static_cast<uint16_t>(chosenLength + 1);
  *language = chosenLanguage;
  return 0;
}

// Adds a zeroed record at the tail, so the list keeps the order in which rules were found. The
// list owns the record.
PRruleInfo* append(_PR_RULE_IO* io) {
  auto* r = static_cast<PRruleInfo*>(std::calloc(1, sizeof(PRruleInfo)));
  if (r == nullptr) return nullptr;
  PRruleInfo** link = &io->records;
  while (*link != nullptr) link = &(*link)->next;
  *link = r;
  ++io->recordCount;
  return r;
}

void free_records(_PR_RULE_IO* io) {
  for (PRruleInfo* r = io->records; r != nullptr;) {
    PRruleInfo* next = r->next;
    // Texts are released with free, so whatever is stored in a record must come from malloc or
    // calloc.
    std::free(r->text);
    std::free(r);
    r = next;
  }
  io->records = nullptr;
  io->recordCount = 0;
}

// Bits count from the high end of each byte: position 10 is mask 0x20 in byte 1. A position beyond
// the map is ignored without an error.
void set_bit(unsigned char* map, uint32_t size, uint32_t position, bool on) {
  if (map == nullptr || position / 8 >= size) return;
  const unsigned char bit = static_cast<unsigned char>(0x80u >> (position % 8));
  if (on) map[position / 8] |= bit;
  else map[position / 8] = static_cast<unsigned char>(map[position / 8] & ~bit);
}

bool position(const RuleData& d, uint8_t ruleClass, uint8_t subtype, uint16_t* index,
              uint32_t* classPos, uint32_t* subPos) {
  return getPosition(index, classPos, subPos, nullptr, d.lt->classes.data, d.lt->cumulative.data,
                     d.lt->classCount, ruleClass, subtype) == 0;
}

// The cumulative table holds running totals, so a class has the difference to its predecessor:
// totals 5 and 12 give the second class 7 subtypes. A falling total gives 0 rather than a huge
// unsigned number.
uint32_t subtype_count(const RuleData& d, uint16_t index) {
  const uint32_t through = d.be16(d.lt->cumulative, index);
  const uint32_t before = index == 0 ? 0 : d.be16(d.lt->cumulative, index - 1u);
  return through >= before ? through - before : 0;
}

int32_t query(RuleData& d, _PR_RULE_IO* io, int16_t sub) {
  uint16_t index = 0;
  uint32_t classPos = 0, subPos = 0;
  const uint8_t subtype = sub == 2 ? io->subtype : 0;
  if (!position(d, io->ruleClass, subtype, &index, &classPos, &subPos))
    return pr_fail(d.app, kPrErrUnknownClass, kPrBadCall, 538);
  uint32_t at = classPos;
  if (sub == 2) {
    if (subtype == 0 || subPos == 0) return kPrWarning;
    // Subtypes count from 1, hence the minus 1 when indexing from the class's first rule. An empty
    // slot there answers a warning and adds no record.
    const uint32_t first = d.be16(d.lt->firstRules, index);
    if (d.be32(d.lt->table124, first + subtype - 1u) == kNone) return kPrWarning;
    at = subPos;
  }
  PRruleInfo* r = append(io);
  if (r == nullptr) return pr_fail(d.app, kPrErrMemory, kPrResourceFailure, 539);
  r->number = sub == 2 ? subtype : io->ruleClass;
  r->state = d.state(at);
  return 0;
}

// All checks come before the first set_bit, so a refused call leaves both maps as they were. One
// call may change both: switchBits 9 turns the rule off in the profile block and on in the current
// map.
int32_t switch_rule(RuleData& d, _PR_RULE_IO* io, int16_t sub) {
  const bool profileBits = (io->switchBits & 3) != 0;
  unsigned char* copy = d.lt->profile != nullptr ? d.lt->profile->block : nullptr;
  if (profileBits && copy == nullptr) return pr_fail(d.app, kPrErrBatchSize, kPrBadCall, 740);
  uint16_t index = 0;
  uint32_t classPos = 0, subPos = 0;
  if (!position(d, io->ruleClass, sub == 2 ? io->subtype : 0, &index, &classPos, &subPos))
    return pr_fail(d.app, kPrErrUnknownClass, kPrBadCall, sub == 2 ? 740 : 742);
  if (sub == 2 && (io->subtype == 0 || subPos == 0))
    return pr_fail(d.app, kPrErrUnknownClass, kPrBadCall, 741);
  const uint32_t at = sub == 2 ? subPos : classPos;
  if (io->switchBits & 1) set_bit(copy, d.lt->switchSize, at, false);
  if (io->switchBits & 2) set_bit(copy, d.lt->switchSize, at, true);
  if (profileBits) d.lt->profileState |= kPrProfileChanged;
  if (io->switchBits & 4) set_bit(d.lt->currentSwitch, d.lt->switchSize, at, false);
  if (io->switchBits & 8) set_bit(d.lt->currentSwitch, d.lt->switchSize, at, true);
  return 0;
}

int32_t describe(RuleData& d, _PR_RULE_IO* io) {
  uint16_t index = 0;
  uint32_t classPos = 0;
  if (!position(d, io->ruleClass, 0, &index, &classPos, nullptr))
    return pr_fail(d.app, kPrErrUnknownClass, kPrBadCall, 536);
  const uint32_t units = d.be32(d.lt->table128, index);
  // Offsets in this table count units of four bytes, so 10 means byte 40. The limit keeps 4 *
  // units from overflowing 32 bits.
  if (units == kNone || units > kNone / 4) return kPrWarning;
  unsigned char* text = nullptr;
  uint16_t size = 0;
  uint8_t language = 0;
  const int32_t rc = read_name(d, 4 * units, true, io->textLanguage, &text, &size, &language);
  if (rc != 0) return rc;
  PRruleInfo* r = append(io);
  if (r == nullptr) {
    std::free(text);
    return pr_fail(d.app, kPrErrMemory, kPrResourceFailure, 536);
  }
  r->text = text;
  r->textSize = size;
  r->textLanguage = language;
  r->number = io->ruleClass;
  r->state = d.state(classPos);
  return 0;
}

// Appends a record holding the name just read (`readAnswer` 0), taking the
// name; a failed read, or no memory for the record, frees every record of
// the list and answers the failure.
int32_t add_named(RuleData& d, _PR_RULE_IO* io, int32_t readAnswer, const PRruleInfo& named, uint16_t where) {
  // read_name hands out a text only on success, so after a failed read there is none to free here.
  if (readAnswer != 0) {
    free_records(io);
    return readAnswer;
  }
  PRruleInfo* r = append(io);
  if (r == nullptr) {
    std::free(named.text);
    free_records(io);
    return pr_fail(d.app, kPrErrMemory, kPrResourceFailure, where);
  }
  *r = PRruleInfo{named.text, named.textSize, named.number, named.state, named.textLanguage, r->next};
  return 0;
}

int32_t list_classes(RuleData& d, _PR_RULE_IO* io) {
  uint16_t index = 0;
  if (getTypeIndex(d.lt->classes.data, &index, d.lt->classCount, io->ruleClass, 1) != 0)
    return kPrWarning;
  // Clamps the page to the table: starting at index 3 with maxRecords 10 and 8 classes, it lists
  // indexes 3 to 7.
  const uint32_t end = index + uint32_t{io->maxRecords} < d.lt->classCount
                           ? index + uint32_t{io->maxRecords} : d.lt->classCount;
  for (uint32_t k = index; k < end; ++k) {
    const uint8_t ruleClass = d.lt->classes.data[k];
    uint32_t classPos = 0;
    position(d, ruleClass, 0, nullptr, &classPos, nullptr);
    unsigned char* text = nullptr;
    uint16_t size = 0;
    uint8_t language = 0;
    const uint32_t offset = d.be32(d.lt->table120, k);
    int32_t rc = 0;
    // A class without a name is still listed, with an empty text of its own that free_records can
    // release like the others.
    if (offset == kNone) {
      text = static_cast<unsigned char*>(std::calloc(1, 1));
      size = 1;
      if (text == nullptr) rc = pr_fail(d.app, kPrErrMemory, kPrResourceFailure, 537);
    } else {
      rc = read_name(d, offset, false, io->textLanguage, &text, &size, &language);
    }
    rc = add_named(d, io, rc, {text, size, ruleClass, d.state(classPos), language, nullptr}, 537);
    if (rc != 0) return rc;
  }
  return 0;
}

int32_t list_subtypes(RuleData& d, _PR_RULE_IO* io) {
  uint16_t index = 0;
  uint32_t classPos = 0;
  if (!position(d, io->ruleClass, 0, &index, &classPos, nullptr))
    return pr_fail(d.app, kPrErrUnknownClass, kPrBadCall, 537);
  const uint32_t first = d.be16(d.lt->firstRules, index);
  const uint32_t count = subtype_count(d, index);
  uint32_t taken = 0;
  // Subtype 0 starts at the first one. Empty slots and subtypes switched off in the current map do
  // not count towards maxRecords: with 2 switched off and a limit of 2, the call returns 1 and 3,
  // and the caller can go on from 4.
  for (uint32_t s = io->subtype == 0 ? 1 : io->subtype; s <= count && taken < io->maxRecords; ++s) {
    const uint32_t offset = d.be32(d.lt->table124, first + s - 1);
    if (offset == kNone) continue;
    // The bit of subtype s lies s places after the bit of its class.
    if ((d.state(classPos + s) & 8) == 0) continue;
    ++taken;
    unsigned char* text = nullptr;
    uint16_t size = 0;
    uint8_t language = 0;
    int32_t rc = read_name(d, offset, false, io->textLanguage, &text, &size, &language);
    rc = add_named(d, io, rc, {text, size, static_cast<uint8_t>(s), d.state(classPos + s), language, nullptr},
                   538);
    if (rc != 0) return rc;
  }
  return io->recordCount == 0 ? kPrWarning : 0;
}

}  // namespace

int32_t PRrule(_PR_RULE_IO* io, int16_t function, int16_t sub) {
  if (io == nullptr) return kPrBadCall;
  status_clear(&io->status);
  PrAppElem* app = PRGetAppElem(io->appId);
  if (app == nullptr) return status_set(&io->status, kPrErrNoApplication, kPrBadCall, 520);
  // Set before the checks below, so that their failures are reported in the caller's own status
  // block.
  app->status = &io->status;
  switch (function) {
    case 17: case 768: case 1536: case 1792:
      if (sub != 0) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, 521);
      break;
    case 256: case 512: case 1024:
      if (sub != 1 && sub != 2) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, 520);
      break;
    case 1280:
      if (sub < 3 || sub > 5) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, 522);
      break;
    default:
      return pr_fail(app, kPrErrUnknownFunction, kPrBadCall, 522);
  }
  // Handled before the database lookup, so records can be released even when the database is no
  // longer found.
  if (function == 17) {
    free_records(io);
    return 0;
  }
  if (function == 256 || function == 768 || function == 1024) {
    // Refuses to append to an earlier result, which would mix the records of two calls.
    if (io->records != nullptr) return pr_fail(app, kPrErrBatchSize, kPrBadCall, 522);
    io->recordCount = 0;
    if (function == 1024 && io->maxRecords == 0) return pr_fail(app, kPrErrBatchSize, kPrBadCall, 523);
  }
  if (function == 512) {
    const uint8_t b = io->switchBits;
    // At least one bit is needed, and off and on for the same map exclude each other: 3 and 12 are
    // refused, 9 is accepted.
    if (b == 0 || (b & 3) == 3 || (b & 12) == 12) return pr_fail(app, kPrErrBatchSize, kPrBadCall, 524);
  }
  PrDbElem* db = PRGetDbElem(io->appId, io->dbId);
  if (db == nullptr) return pr_fail(app, kPrErrNoDatabase, kPrBadCall, 524);
  PrLangTables* lt = db->tables;
  // Sub-functions 3 to 5 select blocks 1 to 3; function 1792 adds the 2 back when it reports the
  // block, with 0 for none.
  if (function == 1280) return PRloadProfile(app, db, io->reserved, static_cast<uint8_t>(sub - 2), 0);
  if (function == 1536) {
    const uint8_t block = lt != nullptr ? (lt->profileState & kPrProfileBlockMask) : 0;
    return PRloadProfile(app, db, io->reserved, block, 1);
  }
  if (function == 1792) {
    const uint8_t block = lt != nullptr ? (lt->profileState & kPrProfileBlockMask) : 0;
    io->blockReport = block == 0 ? 0 : static_cast<uint16_t>(block + 2);
    return 0;
  }
  // Checked only after the profile functions have returned, because those pass `reserved` on; the
  // rule functions require 0.
  if (io->reserved != 0) return pr_fail(app, kPrErrUnknownClass, kPrBadCall, 744);
  if (lt == nullptr || lt->classes.data == nullptr)
    return pr_fail(app, kPrErrUnknownClass, kPrBadCall, 744);
  auto* d = new (std::nothrow) RuleData{app, db, lt, {}, ~uint64_t{0}, 0};
  if (d == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, 742);
  int32_t rc = 0;
  if (function == 256) rc = query(*d, io, sub);
  else if (function == 512) rc = switch_rule(*d, io, sub);
  else if (function == 768) rc = describe(*d, io);
  else rc = sub == 1 ? list_classes(*d, io) : list_subtypes(*d, io);
  // The records hold their own copies of the texts, so they outlive the window.
  delete d;
  return rc;
}
