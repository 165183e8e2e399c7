// The dictionary table of this instance and the slot of one open dictionary.
// Private to the user-dictionary engine.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/applications.h"
#include "engine/userdict/records.h"

struct SfContext;
struct SfState;
struct RamStore;
struct CompressedState;  // decoding state of a compressed dictionary
struct SpellStorage;     // what a slot's spell records own

namespace lingu {
inline constexpr uint16_t kPdInUse = 9090;
inline constexpr uint16_t kPdMaxApplications = 5;
inline constexpr uint16_t kPdMaxDictionaries = 25;
inline constexpr int kPdWordBufferSize = kPdMarkedWordLength + 1;  // 129
inline constexpr int kPdWordWorkSize = 1024;
inline constexpr int32_t kPdNoHandle = -2;
}  // namespace lingu

// One open dictionary.
struct DictionarySlot {
  uint8_t type;
  char dir[261];
  char name[258];
  uint32_t baseOffset;   // where the dictionary begins in the caller's file
  uint32_t dataLength;
  int32_t fileHandle;    // the caller's handle when handleGiven, else -2 or the opener's
  uint8_t handleGiven;
  uint8_t readOnly;
  uint8_t saveForm;
  char tempDir[261];
  uint8_t listing;       // 1 while a listing runs
  uint8_t correcting;    // 1 while batched corrections run on a compressed dictionary
  uint16_t ramKilobytes;
  uint8_t hyphenChar;
  uint8_t language;
  HyphenMask hyphenMask; // work field of the reader
  uint8_t headerByte1;
  uint8_t headerByte2;
  uint16_t headerWord;
  uint16_t dictionaryTag;
  int8_t headerSigned;
  uint8_t headerByte3;
  uint8_t dataBytes;
  uint16_t negativeCount;
  // The in-memory store's counters, kept beside it.
  uint16_t freeEntries;
  uint16_t freeBytes;
  uint16_t entryLimit;
  uint16_t entryCount;
  uint16_t application;  // owner
  uint16_t did;          // the slot's own number
  RamStore* ram;                 // text dictionaries (types 2, 3, 4)
  CompressedState* compressed;   // compressed dictionaries (types 5, 7)
  SfContext* spellContext;       // the dictionary's own spell records
  SfState* spellState;
  SpellStorage* spellStorage;
  PdWordEntry entryWork;
  unsigned char wordBuffers[4][lingu::kPdWordBufferSize];
  unsigned char wordWork[lingu::kPdWordWorkSize];
};

struct PdAppRecord {
  uint16_t application;
  uint8_t optionA;
  uint8_t optionB;
};

// The table of open dictionaries and registered applications.
struct DictionaryTable {
  DictionarySlot* slots[lingu::kPdMaxDictionaries + 1];  // by DID; entry 0 unused
  uint16_t didCount;                                     // highest DID counted as handed out
  uint16_t didMarks[lingu::kPdMaxDictionaries + 1];      // 9090 in use, 0 free
  uint16_t appCount;
  uint16_t appMarks[lingu::kPdMaxApplications + 1];
  PdAppRecord* apps[lingu::kPdMaxApplications + 1];
};

namespace lingu::LINGU_INSTANCE_NS {

// The table, null while absent; built and freed under the registry lock.
extern DictionaryTable* pMCPbuff;
// 1 while the table is built.
extern uint8_t pdmcpsta;

// Status writes, the first error kept: class and code are written only when
// no code is stored yet or the stored class is below the new one.
inline void pd_report(PdStatus& status, int32_t statusClass, uint16_t code) {
  if (status.statusCode == 0 || status.statusClass < statusClass) {
    status.statusClass = statusClass;
    status.statusCode = code;
  }
}
inline void pd_fail(PdStatus& status, uint16_t code) { pd_report(status, 8, code); }
inline void pd_warn(PdStatus& status, uint16_t code) { pd_report(status, 4, code); }
// Clears class, code and the three cleared reserved fields.
inline void pd_clear(PdStatus& status) {
  status.statusClass = 0;
  status.statusCode = 0;
  status.reserved1 = 0;
  status.reserved3 = 0;
  status.reserved4 = 0;
}

// Number allocation shared by application numbers and DIDs: below the limit
// the count grows; then the lowest free number up to the count is reused.
// Answers the number, or 0 when every number is taken. The two run under the
// registry lock, but the word path reads the counts without it: they store
// each new count atomically, after the marks it covers.
uint16_t allocate_number(uint16_t& count, uint16_t* marks, uint16_t limit);
// Frees a number and shrinks the count past free numbers at its top.
void release_number(uint16_t& count, uint16_t* marks, uint16_t number);

// A count that allocate_number and release_number keep, read without the
// registry lock.
inline uint16_t published_count(const uint16_t& count) {
  return std::atomic_ref<uint16_t>(const_cast<uint16_t&>(count)).load(std::memory_order_acquire);
}

// True when `application` is registered in the current table.
bool application_registered(uint16_t application);
// The slot of an open DID (mark in use, slot present with that number), or null.
DictionarySlot* open_slot(uint16_t did);

// The attribute table of a language; a table without any letter for a
// language that has none, so case handling leaves such words as they are.
const uint32_t* attributes_of(uint8_t language);

}  // namespace lingu::LINGU_INSTANCE_NS
