/*
 * Makes, fills and frees the records of proofreading errors. A record starts zeroed and goes to
 * the front of a token's chain if a token is given; its lists are made only when texts are first
 * added. Alternatives, fillers and references are added in the same steps: turn the slot into an
 * index, make an absent list, check for free slots, then add. The block that holds the filler and
 * reference lists is either allocated by itself or lies right behind the record, and freeing tells
 * the two apart by address.
 */
#include "engine/proof/error_record.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kMakeFid = 160;
constexpr uint16_t kAltRoomFid = 161;
constexpr uint16_t kAltAddFid = 162;
constexpr uint16_t kFilRoomFid = 163;
constexpr uint16_t kFilAddFid = 164;
constexpr uint16_t kRefRoomFid = 165;
constexpr uint16_t kRefAddFid = 166;

// Slots count from 1 and indexes from 0: slot 3 gives index 2, while slots 0 and 1 both give 0.
uint16_t slot_index(uint16_t slot) { return slot == 0 ? 0 : static_cast<uint16_t>(slot - 1); }

// An error's list made for its first texts, with their buffer room in its
// own block: an error most often gets one set of texts, so that it is made
// and freed with one allocation. Null when the texts would not fit from
// `index` on (PRmkList then makes the list as it stands).
PrStringList* first_list(int16_t slots, const unsigned char* texts, uint16_t n, uint16_t index) {
  // `index >= slots` is tested first, so the difference after it stays positive. With 3 slots and
  // index 1, two texts fit, but three exceed 3 - 1 and give null.
  if (slots <= 0 || n == 0 || texts == nullptr || index >= slots || n > slots - index) return nullptr;
  return string_list_make_for(static_cast<uint16_t>(slots), texts, n);
}

// Adds texts to one of an error's lists, making it first when absent.
int32_t add_to(PrAppElem* app, PrStringList*& list, int16_t slots, const unsigned char* texts,
               uint16_t n, uint16_t slot, uint16_t roomFid, uint16_t addFid) {
  const uint16_t index = slot_index(slot);
  if (list == nullptr) list = first_list(slots, texts, n, index);
  // `list` refers to the error's own field, so a list made here belongs to the error and is freed
  // with it, even if adding the texts fails below.
  if (list == nullptr && PRmkList(app, &list, slots) != kPrDone) return kPrResourceFailure;
  if (!PRhasFreeSlots(list, n, index))
    return pr_fail(app, kPrErrTooFewSlots, kPrResourceFailure, roomFid);
  if (PRaddList(list, texts, n, index) != kPrDone)
    return pr_fail(app, kPrErrMemory, kPrResourceFailure, addFid);
  return kPrDone;
}

// Allocates the block by itself when the error has none. A failure is reported here, so callers
// only pass the result code on.
PrErrorTexts* texts_of(PrAppElem* app, _PR_ERROR* error, uint16_t fid) {
  if (error->texts == nullptr) {
    error->texts = static_cast<PrErrorTexts*>(std::calloc(1, sizeof(PrErrorTexts)));
    if (error->texts == nullptr) pr_fail(app, kPrErrMemory, kPrResourceFailure, fid);
  }
  return error->texts;
}

// An error made in a zeroed block of `bytes` bytes (the record, and room
// for its texts' block when asked).
int32_t make_error(PrAppElem* app, PrDbElem* db, _PR_ERROR** out, TokenNode* token, uint8_t group,
                   uint8_t ruleClass, uint8_t subtype, size_t bytes) {
  // Without `out` the call ends before anything is allocated; otherwise `*out` is nulled first and
  // stays null on every failure.
  if (out == nullptr) return kPrBadCall;
  *out = nullptr;
  auto* error = static_cast<_PR_ERROR*>(std::calloc(1, bytes));
  if (error == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kMakeFid);
  error->ruleGroup = group;
  error->ruleClass = ruleClass;
  error->ruleSubtype = subtype;
  // Class 0 skips both the severity lookup and the count, so such an error keeps severity 0.
  if (ruleClass != 0) {
    const int32_t rc = PRgetSeverity(app, db, &error->severity, group, ruleClass, subtype);
    if (rc != 0) {
      // The record is not yet in the token's chain here, so it can simply be freed. Linking it
      // before the lookup would leave the chain pointing to freed memory.
      std::free(error);
      return rc;
    }
    if (app != nullptr) ++app->errorCount;
  }
  if (token != nullptr) {
    // The newest error becomes the head: making A and then B gives B, A. The token and `out` then
    // share one record.
    error->next = token->errors;
    token->errors = error;
  }
  *out = error;
  return kPrDone;
}

}  // namespace

int32_t PRmkErr(PrAppElem* app, PrDbElem* db, _PR_ERROR** out, TokenNode* token, uint8_t group,
                uint8_t ruleClass, uint8_t subtype) {
  return make_error(app, db, out, token, group, ruleClass, subtype, sizeof(_PR_ERROR));
}

// Frees one record with its lists. It neither follows `next` nor unlinks the record from a token,
// so a caller walking a chain must read `next` beforehand, as error_chain_free does.
void PRfreeErr(_PR_ERROR* error) {
  if (error == nullptr) return;
  // Most errors have one list or two: the absent ones cost no call.
  if (error->alternatives != nullptr) PRfreeList(error->alternatives);
  if (error->texts != nullptr) {
    if (error->texts->fillers != nullptr) PRfreeList(error->texts->fillers);
    if (error->texts->references != nullptr) PRfreeList(error->texts->references);
    // Texts lying behind the record are part of its allocation and go with it below; a separate
    // free would be given a pointer into the middle of a block.
    if (error->texts != error_inline_texts(error)) std::free(error->texts);
  }
  std::free(error);
}

int32_t PRaddAlts(PrAppElem* app, _PR_ERROR* error, const unsigned char* texts,
                  const uint8_t* tags, uint16_t n, uint16_t slot) {
  if (error == nullptr) return kPrResourceFailure;
  const uint16_t index = slot_index(slot);
  if (error->alternatives == nullptr)
    error->alternatives = first_list(kPrAlternativeSlots, texts, n, index);
  if (error->alternatives == nullptr &&
      PRmkList(app, &error->alternatives, kPrAlternativeSlots) != kPrDone)
    return kPrResourceFailure;
  if (!PRhasFreeSlots(error->alternatives, n, index))
    return pr_fail(app, kPrErrTooFewSlots, kPrResourceFailure, kAltRoomFid);
  // Tags are placed by the number of entries before the add, so this must run before PRaddList.
  // With one entry present, two new tags go to altTags[1] and [2]; tags past the four places are
  // dropped.
  if (tags != nullptr)
    for (uint16_t k = 0; k < n && error->alternatives->entries + k < 4; ++k)
      error->altTags[error->alternatives->entries + k] = tags[k];
  if (PRaddList(error->alternatives, texts, n, index) != kPrDone)
    return pr_fail(app, kPrErrMemory, kPrResourceFailure, kAltAddFid);
  return kPrDone;
}

int32_t PRaddFils(PrAppElem* app, _PR_ERROR* error, const unsigned char* texts, uint16_t n,
                  uint16_t slot) {
  if (error == nullptr) return kPrResourceFailure;
  PrErrorTexts* pair = texts_of(app, error, kFilRoomFid);
  if (pair == nullptr) return kPrResourceFailure;
  return add_to(app, pair->fillers, kPrFillerSlots, texts, n, slot, kFilRoomFid, kFilAddFid);
}

int32_t PRaddRefs(PrAppElem* app, _PR_ERROR* error, const unsigned char* texts, uint16_t n,
                  uint16_t slot) {
  if (error == nullptr) return kPrResourceFailure;
  PrErrorTexts* pair = texts_of(app, error, kRefRoomFid);
  if (pair == nullptr) return kPrResourceFailure;
  return add_to(app, pair->references, kPrReferenceSlots, texts, n, slot, kRefRoomFid, kRefAddFid);
}

namespace lingu::LINGU_INSTANCE_NS {

int32_t error_make_with_text_room(PrAppElem* app, PrDbElem* db, _PR_ERROR** out, TokenNode* token,
                                  uint8_t group, uint8_t ruleClass, uint8_t subtype) {
  return make_error(app, db, out, token, group, ruleClass, subtype,
                    sizeof(_PR_ERROR) + sizeof(PrErrorTexts));
}

void error_use_text_room(_PR_ERROR* error) {
  // The room was zeroed with the record, so both lists start out null. A block that is already set
  // is kept. Call this before adding texts, or texts_of allocates a separate block.
  if (error->texts == nullptr) error->texts = error_inline_texts(error);
}

}  // namespace lingu::LINGU_INSTANCE_NS
