// The expression section: one automaton per variant, {u16 variant, u32 length,
// body}. The body's byte 7 plus 1 is the number of nodes; the database keeps
// the body, a work entry per node and a 256-byte buffer. For Spanish the
// separator placeholders of the automaton follow the number format.
#include <cstdlib>
#include <cstring>

#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/status.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// Loads the expression automaton into the database and, for Spanish, puts real separators where
// its placeholders stand. PRExprInit takes the variant count and offset from the directory and
// hands over to PRExprLoad, which finds the variant, reads its body and sizes the node array from
// it. SeparatorWalk then goes over a Spanish body twice, first checking, then writing. The section
// stays attached to the database between loads until free_expressions releases it. The numbers 240
// to 243 tell pr_fail which step failed.
constexpr uint16_t kBlockFid = 240;
constexpr uint16_t kWalkFid = 241;
constexpr uint16_t kBodyFid = 242;
constexpr uint16_t kNodesFid = 243;
constexpr uint8_t kSpanish = 8;
constexpr int kMaxNesting = 32;
// The header fields that run() reads end with the 16-bit count at bytes 14 and 15.
constexpr uint32_t kMinBody = 16;

// Walks the automaton's placeholders; with `apply` clear it only checks that
// every position it would touch lies inside the body.
class SeparatorWalk {
 public:
  SeparatorWalk(unsigned char* body, uint32_t size, uint16_t numberFormat, bool apply)
      : body_(body), size_(size), format_(numberFormat), apply_(apply) {}

  bool run() {
    if (size_ < kMinBody) return false;
    // The states lie back to back: state() moves `at` past the one it has read, so the next call
    // starts at the following state.
    uint32_t at = read_be16(body_ + 8);
    const uint16_t states = read_be16(body_ + 10);
    for (uint16_t s = 0; s < states; ++s)
      if (!state(at)) return false;
    // Single placeholders outside the character runs are listed in a table of 16-bit body
    // positions.
    const uint32_t table = read_be16(body_ + 12);
    const uint16_t entries = read_be16(body_ + 14);
    if (uint64_t{table} + 2u * entries > size_) return false;
    for (uint16_t k = 0; k < entries; ++k) {
      const uint32_t position = read_be16(body_ + table + 2 * k);
      if (position >= size_) return false;
      rewrite(position);
    }
    return true;
  }

 private:
  // Subtracts rather than adds, so a large length cannot wrap round and pass.
  bool has(uint64_t at, uint64_t length) const { return at <= size_ && length <= size_ - at; }

  // Codes 14 to 19 become separators by the format: 0 turns 14 into '.' and 15 into ',', 2 swaps
  // these two, and 6 also turns 18 into '.' and 19 into ':'. Other bytes stay, and as no separator
  // is itself such a code, a position met twice keeps its first result.
  void rewrite(uint32_t at) {
    if (!apply_) return;
    unsigned char& b = body_[at];
    const bool set = format_ != 0;
    const bool both = (format_ & 6) == 6;
    switch (b) {
      case 14: case 17: b = set ? ',' : '.'; break;
      case 15: case 16: b = set ? '.' : ','; break;
      case 18: b = both ? '.' : ':'; break;
      case 19: b = both ? ':' : '.'; break;
      default: break;
    }
  }

  // Every character of the run is a placeholder.
  bool characters(uint32_t& at) {
    if (!has(at, 1)) return false;
    const uint32_t n = body_[at++];
    if (!has(at, n)) return false;
    for (uint32_t k = 0; k < n; ++k) rewrite(at + k);
    at += n;
    return true;
  }

  // Steps over a count byte and its elements, whose first byte gives their form: 0 a run, 5 two
  // bytes, 41 three, 40 two runs and a nested set, others one byte. The depth limit bounds the
  // recursion on a damaged body.
  bool character_set(uint32_t& at, int depth) {
    if (depth > kMaxNesting || !has(at, 1)) return false;
    const uint32_t elements = body_[at++];
    for (uint32_t e = 0; e < elements; ++e) {
      if (!has(at, 1)) return false;
      switch (body_[at]) {
        case 0:
          ++at;
          if (!characters(at)) return false;
          break;
        case 5:
          if (!has(at, 2)) return false;
          at += 2;
          break;
        case 41:
          if (!has(at, 3)) return false;
          at += 3;
          break;
        case 40:
          ++at;
          if (!characters(at) || !characters(at) || !character_set(at, depth + 1)) return false;
          break;
        default:
          ++at;
          break;
      }
    }
    return true;
  }

  bool state(uint32_t& at) {
    if (!has(at, 1)) return false;
    const uint32_t transitions = body_[at++];
    uint32_t previous = 1;  // a first transition of type 40, 41 or unknown takes its type byte
    for (uint32_t t = 0; t < transitions; ++t) {
      if (!has(at, 1)) return false;
      const unsigned char type = body_[at];
      uint32_t length;
      if (type == 23 || type == 24) {
        length = 3;
      } else if (type >= 25 && type <= 27) {
        length = 4;
      } else if (type >= 28 && type <= 39) {
        const uint32_t begin = at;
        ++at;
        if (!character_set(at, 0)) return false;
        // The measured length counts the type byte: type 28 with a set of one run of two
        // characters takes 1 + 1 + 1 + 1 + 2 = 6 bytes, and a type 40 right after it would take 6
        // too.
        previous = at - begin;
        continue;
      } else if (type == 42) {
        length = 6;
      } else if (type == 43) {
        length = 1;
      } else {
        length = previous;
      }
      if (!has(at, length)) return false;
      at += length;
      previous = length;
    }
    return true;
  }

  unsigned char* body_;
  uint32_t size_;
  uint16_t format_;
  bool apply_;
};

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

bool PRExprSepSet(unsigned char* body, uint32_t size, uint16_t numberFormat) {
  if (body == nullptr) return false;
  // The checking pass writes nothing, so a body that fails it is left as it was read.
  if (!SeparatorWalk(body, size, numberFormat, false).run()) return false;
  return SeparatorWalk(body, size, numberFormat, true).run();
}

int32_t PRExprInit(PrAppElem* app, PrDbElem* db, const unsigned char* directory,
                   uint16_t numberFormat) {
  db->expressionVariants = read_be16(directory + kDirExpressionCount);
  db->expressionOffset = read_be32(directory + kDirExpressionAt);
  return PRExprLoad(app, db, numberFormat, 0);
}

// A partly loaded section can be freed too: it was allocated zeroed, and free ignores null.
// Clearing the caller's pointer makes a second call do nothing.
void free_expressions(PrExpressions*& section) {
  if (section == nullptr) return;
  std::free(section->body);
  std::free(section->nodes);
  std::free(section->buffer);
  std::free(section);
  section = nullptr;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t PRExprLoad(PrAppElem* app, PrDbElem* db, uint16_t numberFormat, uint8_t reload) {
  if (db == nullptr) return kPrBadCall;
  // An offset of 0 means the file has no expression section, which is a success and leaves the
  // database without one.
  if (db->expressionOffset == 0) return kPrDone;
  // A reload with nothing loaded yet becomes a first load.
  if (db->expressions == nullptr) reload = 0;
  if (!reload) {
    db->expressions = static_cast<PrExpressions*>(std::calloc(1, sizeof(PrExpressions)));
    if (db->expressions == nullptr)
      return pr_fail(app, kPrErrMemory, kPrResourceFailure, kBlockFid);
  }
  PrExpressions* section = db->expressions;
  uint32_t bodyAt = 0;
  uint32_t bodyLength = 0;
  int32_t rc = find_variant(db->file, db->expressionOffset, db->expressionVariants,
                            variant_of_options(db->language, db->options), &bodyAt, &bodyLength);
  // No variant fits and the last one is not the general variant 0: the file
  // cannot serve these options.
  if (rc == 8) rc = kPrErrRead;
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kWalkFid);
  // The node count is in byte 7, so a shorter body could not even be sized.
  if (bodyLength < 8) return pr_fail(app, kPrErrRead, kPrResourceFailure, kBodyFid);

  // A reload reads into the existing body, resized to the variant's length.
  auto* body = static_cast<unsigned char*>(std::realloc(section->body, bodyLength));
  if (body == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kBodyFid);
  // Stored at once, because realloc may have moved the block and the old pointer is then invalid.
  section->body = body;
  section->bodySize = bodyLength;
  rc = data_read(db->file, bodyAt, bodyLength, body);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kBodyFid);

  // The node work array follows the body's node count, on a reload too.
  const uint32_t nodeCount = uint32_t{body[7]} + 1;
  if (section->buffer == nullptr) {
    section->buffer = static_cast<unsigned char*>(std::calloc(256, 1));
    if (section->buffer == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kNodesFid);
  }
  if (section->nodes == nullptr || section->nodeCount != nodeCount) {
    std::free(section->nodes);
    section->nodes = static_cast<unsigned char*>(std::calloc(nodeCount, kPrExpressionNodeSize));
    // A count of 0 after a failed allocation keeps the section consistent, with no nodes claimed
    // that do not exist.
    section->nodeCount = section->nodes != nullptr ? nodeCount : 0;
    if (section->nodes == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kNodesFid);
  } else {
    std::memset(section->nodes, 0, nodeCount * kPrExpressionNodeSize);
  }
  // Needed after each read, since the file's bytes bring the placeholders back. A changed number
  // format therefore takes a reload: in a body already rewritten the placeholders are gone.
  if (db->language == kSpanish && !PRExprSepSet(body, bodyLength, numberFormat))
    return pr_fail(app, kPrErrRead, kPrResourceFailure, kNodesFid);
  return kPrDone;
}
