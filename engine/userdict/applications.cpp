// Registration of user-dictionary applications and the dictionary table.
//
// The registry of each instance is serialised by a mutex of static storage
// that lives as long as the process: creating it on the first call and
// destroying it after the last removal would let a caller that is still
// waiting lock a destroyed mutex.
#include "engine/userdict/applications.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/userdict/table.h"
#include "engine/userdict/change_count.h"

namespace lingu::LINGU_INSTANCE_NS {

// Null until PDinit has built the table and again after PDterm.
DictionaryTable* pMCPbuff = nullptr;
// 1 while the table exists. PDinit sets it only once the allocation has succeeded, so after a
// failure the next registration tries again.
uint8_t pdmcpsta = 0;

namespace {

// The registry lock ("PD_MCP_MTX"), one per instance, never destroyed.
pthread_mutex_t hPDMCPmtx = PTHREAD_MUTEX_INITIALIZER;
// Number of PDapp calls in progress.
std::atomic<uint16_t> wPDMCPmtxCnt{0};

// Handed out by attributes_of for a language without a table, so its callers get 256 readable
// entries with no attribute set instead of null.
const uint32_t kNoLetters[256] = {};

int32_t register_application(PdAppRequest* request) {
  if (pdmcpsta == 0) {
    uint16_t code = PDinit();
    if (code != 0) {
      pd_fail(request->status, code);
      return 8;
    }
  }
  // Read only now, because the first registration has just had PDinit set the pointer.
  DictionaryTable* table = pMCPbuff;
  uint16_t number = allocate_number(table->appCount, table->appMarks, kPdMaxApplications);
  if (number == 0) {
    pd_fail(request->status, kPdOpenFailed);
    return 8;
  }
  // optionB counts only together with optionA. It is cleared in the request itself, so the caller
  // sees what was stored.
  if (request->optionA == 0) request->optionB = 0;
  auto* record = static_cast<PdAppRecord*>(std::calloc(1, sizeof(PdAppRecord)));
  if (record == nullptr) {
    table->appMarks[number] = 0;
    pd_fail(request->status, kPdNoMemory);
    return 8;
  }
  record->application = number;
  record->optionA = request->optionA;
  record->optionB = request->optionB;
  table->apps[number] = record;
  request->application = number;
  return 0;
}

int32_t remove_application(PdAppRequest* request) {
  DictionaryTable* table = pMCPbuff;
  if (pdmcpsta == 0 || table == nullptr) {
    pd_fail(request->status, kPdNoApplications);
    return 8;
  }
  uint16_t number = request->application;
  // appCount is the highest number in use, not how many there are. A 0 passes this test but fails
  // the next one, since allocate_number starts at 1 and leaves mark 0 unset.
  if (number > table->appCount) {
    pd_fail(request->status, kPdNumberTooHigh);
    return 8;
  }
  if (table->appMarks[number] != kPdInUse) {
    pd_fail(request->status, kPdNotRegistered);
    return 8;
  }
  // An application that still owns an open dictionary is refused. The scan runs before anything is
  // released, so a refusal leaves the registration intact.
  for (uint16_t did = 1; did <= table->didCount; ++did) {
    const DictionarySlot* slot = table->slots[did];
    if (table->didMarks[did] == kPdInUse && slot != nullptr && slot->application == number) {
      pd_fail(request->status, kPdChanged);
      return 8;
    }
  }
  release_number(table->appCount, table->appMarks, number);
  std::free(table->apps[number]);
  table->apps[number] = nullptr;
  // Has to come last, as PDterm frees the block `table` points to. The count is 0 only when
  // release_number found no marked number left.
  if (table->appCount == 0) PDterm();
  return 0;
}

}  // namespace

// Grows the top number first and fills gaps only once the top has reached `limit`: with limit 5,
// count 3 and number 2 free, the answer is 4; with count 5 it is 2. Answers 0 when all are taken.
// `marks` needs limit + 1 entries, as index 0 is unused. The mark is written before the count is
// published.
uint16_t allocate_number(uint16_t& count, uint16_t* marks, uint16_t limit) {
  if (count < limit) {
    const auto number = static_cast<uint16_t>(count + 1);
    marks[number] = kPdInUse;
    std::atomic_ref<uint16_t>(count).store(number, std::memory_order_release);
    return number;
  }
  for (uint16_t k = 1; k <= count; ++k) {
    if (marks[k] == 0) {
      marks[k] = kPdInUse;
      return k;
    }
  }
  return 0;
}

// Lowers the count past every free number at the top: with 1 and 3 in use, releasing 3 brings it
// to 1, while releasing 1 leaves it at 3.
void release_number(uint16_t& count, uint16_t* marks, uint16_t number) {
  marks[number] = 0;
  uint16_t top = count;
  while (top > 0 && marks[top] == 0) --top;
  std::atomic_ref<uint16_t>(count).store(top, std::memory_order_release);
}

bool application_registered(uint16_t application) {
  const DictionaryTable* table = pMCPbuff;
  if (table == nullptr || application == 0 || application > kPdMaxApplications) return false;
  // The record is checked besides the mark, because a registration marks its number before it
  // stores the record.
  const PdAppRecord* record = table->apps[application];
  return table->appMarks[application] == kPdInUse && record != nullptr &&
         record->application == application;
}

DictionarySlot* open_slot(uint16_t did) {
  if (PDcheckDID(did) != 0) return nullptr;
  return pMCPbuff->slots[did];
}

const uint32_t* attributes_of(uint8_t language) {
  const uint32_t* table = SLLngToA(language);
  return table != nullptr ? table : kNoLetters;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

int32_t PDapp(PdAppRequest* request, uint16_t operation) {
  pd_note_change();
  if (request == nullptr) return 8;
  pd_clear(request->status);
  // Counted before the lock is taken, so waiting calls are included; each way out from here has to
  // subtract again.
  wPDMCPmtxCnt.fetch_add(1, std::memory_order_acq_rel);
  if (SLLockMutex(&hPDMCPmtx) != 0) {
    wPDMCPmtxCnt.fetch_sub(1, std::memory_order_acq_rel);
    return 8;
  }
  int32_t answer;
  switch (operation) {
    case kPdAppRegister: answer = register_application(request); break;
    case kPdAppRemove: answer = remove_application(request); break;
    default:
      pd_fail(request->status, kPdUnknownOperation);
      answer = 8;
      break;
  }
  wPDMCPmtxCnt.fetch_sub(1, std::memory_order_acq_rel);
  SLUnlockMutex(&hPDMCPmtx);
  return answer;
}

uint16_t PDinit() {
  // Zeroed memory is the valid empty state: counts 0, marks free, pointers null.
  auto* table = static_cast<DictionaryTable*>(std::calloc(1, sizeof(DictionaryTable)));
  if (table == nullptr) {
    pMCPbuff = nullptr;
    return kPdNoMemory;
  }
  pMCPbuff = table;
  pdmcpsta = 1;
  return 0;
}

// Frees the table block alone; remove_application has freed its application record before calling
// this.
void PDterm() {
  std::free(pMCPbuff);
  pMCPbuff = nullptr;
  pdmcpsta = 0;
}

// didCount is only an upper bound with possible gaps below it, hence the mark test; the slot must
// also carry the same number.
int32_t PDcheckDID(uint16_t did) {
  const DictionaryTable* table = pMCPbuff;
  if (table == nullptr || did == 0 || did > table->didCount) return 8;
  if (table->didMarks[did] != kPdInUse) return 8;
  const DictionarySlot* slot = table->slots[did];
  if (slot == nullptr || slot->did != did) return 8;
  return 0;
}
