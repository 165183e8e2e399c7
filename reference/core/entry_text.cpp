// REentry and its reading calls. A handle has at most one read record: the
// entry it reads, where that entry's codes begin and where decoding stopped
// (a code index and the characters of that code already delivered).
//
// Every code is expanded whole into a small buffer first, so a chunk can end
// inside a code and the next chunk takes the rest of it. The expansion is
// bounded in depth and length: a damaged pair table (pairs pointing outside
// the tables, cycles) is refused with a status, never followed for ever.
#include "reference/core/entry_text.h"
#include "reference/core/personal_hooks.h"

#include <cstring>
#include <map>
#include <vector>

#include "engine/support/bit_file.h"
#include "engine/support/byte_order.h"
#include "reference/core/engine_lock.h"
#include "reference/core/registries.h"
#include "reference/core/rings.h"
#include "reference/core/scan_state.h"
#include "reference/core/toc.h"

using namespace lingu::reference;
using lingu::read_le16;
using lingu::read_le32;

namespace {

struct ReadRecord {
  const RE_rdb* database = nullptr;  // the shared state the record was begun on
  int32_t entry = 0;
  bool positioned = false;   // startCode is known
  uint32_t startCode = 0;
  uint32_t stopCode = 0;
  uint32_t pending = 0;      // characters of the code at stopCode already delivered
  uint32_t position = 0;     // characters delivered so far
  bool ended = false;
};

std::map<int16_t, ReadRecord>& read_records() {
  static std::map<int16_t, ReadRecord> records;
  return records;
}

ReadRecord* record_of(int16_t handle) {
  auto it = read_records().find(handle);
  return it == read_records().end() ? nullptr : &it->second;
}

void fail(RE_err_rec* err, int16_t code, uint16_t module) {
  REErrSet(err, kReError, code, module);
}


// Finds the code index where `entry` begins: from its group's index value,
// passing terminators.
bool position_entry(const RE_rdb* rdb, BitFile* reader, int32_t entry, uint32_t* start,
                    RE_err_rec* err) {
  uint32_t group = static_cast<uint32_t>(entry) >> rdb->groupShift;
  if (group >= rdb->groupCount || size_t{group} * 4 + 4 > rdb->groups.bytes.size()) {
    fail(err, kErrEntryDamaged, kModDecode);
    return false;
  }
  uint32_t index = read_le32(&rdb->groups.bytes[size_t{group} * 4]);
  uint32_t inGroup = static_cast<uint32_t>(entry) & ((uint32_t{1} << rdb->groupShift) - 1);
  uint32_t pass = inGroup + (group == 0 ? 0 : 1);
  if (index > 0x7FFFFFFF || SFSeekBF(reader, static_cast<int32_t>(index), 0) < 0) {
    fail(err, kErrEntryDamaged, kModDecode);
    return false;
  }
  // A group holds at most G entries: a stream without terminators ends the
  // search at its end.
  while (pass > 0) {
    int32_t code = lingu::bit_file_next_code(reader);
    if (code < 0) {
      fail(err, code == -2 ? kErrReadFile : kErrEntryDamaged, kModDecode);
      return false;
    }
    ++index;
    if (static_cast<uint32_t>(code) == rdb->endCode) --pass;
  }
  *start = index;
  return true;
}

// The position cache of a handle (its cache 1) holds states of the entry
// it decoded last: a state is the codes read from the entry's first one
// (the current code included), the characters of the current code
// consumed, and the character position reached, each 16 bits.
struct CacheOwner {
  const RE_rdb* database = nullptr;
  int32_t entry = 0;
};

std::map<const RE_vdb*, CacheOwner>& cache_owners() {
  static std::map<const RE_vdb*, CacheOwner> owners;
  return owners;
}

// The cache for `entry`: emptied when it held another entry's states.
RE_cache* cache_for(const RE_rdb* rdb, RE_vdb* vdb, int32_t entry) {
  if (vdb->cache1 == nullptr || vdb->cache1->slotSize < 6) return nullptr;
  CacheOwner& owner = cache_owners()[vdb];
  if (owner.database != rdb || owner.entry != entry) {
    RECacheClear(vdb->cache1);
    owner.database = rdb;
    owner.entry = entry;
  }
  return vdb->cache1;
}

// Offers the state after a character to the cache at every checkpoint.
void offer_state(RE_cache* cache, const ReadRecord* record, uint32_t consumed) {
  if (cache == nullptr || record->position == 0 || record->position > 0xFFFF) return;
  const uint32_t step = uint32_t{1} << cache->shift;
  if (record->position % step != 0) return;
  const uint32_t codes = record->stopCode - record->startCode + 1;
  if (codes > 0xFFFF || consumed > 0xFFFF) return;
  unsigned char state[6];
  lingu::write_le16(state, static_cast<uint16_t>(codes));
  lingu::write_le16(state + 2, static_cast<uint16_t>(consumed));
  lingu::write_le16(state + 4, static_cast<uint16_t>(record->position));
  RECacheAdd(cache, static_cast<uint16_t>(record->position), state);
}

// Moves a positioned record to the cached state nearest at or before
// character `target` of its entry; false when the cache has none.
bool resume_from_cache(RE_cache* cache, ReadRecord* record, uint32_t target) {
  if (cache == nullptr || target == 0 || target > 0xFFFF) return false;
  uint16_t p = static_cast<uint16_t>(target);
  const unsigned char* slot = RECacheGet(cache, &p);
  if (slot == nullptr) return false;
  const uint32_t codes = read_le16(slot);
  const uint32_t consumed = read_le16(slot + 2);
  const uint32_t position = read_le16(slot + 4);
  // The state names its own position; one past the target is not used.
  if (codes == 0 || position == 0 || position > target) return false;
  record->stopCode = record->startCode + codes - 1;
  record->pending = consumed;
  record->position = position;
  return true;
}

// Decodes from the record's stop into out (room characters at most). 0, or
// 8 with the fault recorded; sets record->ended at the terminator.
int32_t decode(const RE_rdb* rdb, RE_vdb* vdb, ReadRecord* record, unsigned char* out,
               uint32_t room, uint32_t* written, RE_err_rec* err) {
  *written = 0;
  if (!record->positioned) {
    if (!position_entry(rdb, vdb->reader, record->entry, &record->startCode, err)) return kReError;
    record->positioned = true;
    record->stopCode = record->startCode;
    record->pending = 0;
    record->position = 0;
  }
  RE_cache* cache = cache_for(rdb, vdb, record->entry);
  if (record->ended || room == 0) return kReOk;
  if (record->stopCode > 0x7FFFFFFF ||
      SFSeekBF(vdb->reader, static_cast<int32_t>(record->stopCode), 0) < 0) {
    fail(err, kErrEntryDamaged, kModDecode);
    return kReError;
  }
  std::vector<unsigned char> text;
  while (*written < room) {
    int32_t code = lingu::bit_file_next_code(vdb->reader);
    if (code < 0) {
      // A stream that ends before the terminator is a damaged or short file.
      fail(err, kErrReadFile, kModDecode);
      return kReError;
    }
    if (static_cast<uint32_t>(code) == rdb->endCode) {
      record->ended = true;
      record->stopCode++;
      record->pending = 0;
      return kReOk;
    }
    if (!expand_code(rdb, static_cast<uint32_t>(code), &text) || record->pending > text.size()) {
      fail(err, kErrEntryDamaged, kModDecode);
      return kReError;
    }
    uint32_t from = record->pending;
    uint32_t take = static_cast<uint32_t>(text.size()) - from;
    if (take > room - *written) take = room - *written;
    if (record->position + take > kMaxEntryCharacters) {
      fail(err, kErrEntryDamaged, kModDecode);
      return kReError;
    }
    for (uint32_t i = 0; i < take; ++i) {
      unsigned char ch = text[from + i];
      out[(*written)++] = ch == 0xFF ? '\n' : ch;
      ++record->position;
      offer_state(cache, record, from + i + 1);
    }
    if (from + take < text.size()) {
      record->pending = from + take;
      return kReOk;
    }
    record->pending = 0;
    record->stopCode++;
  }
  return kReOk;
}

bool wake(int16_t handle, RE_rdb** rdb, RE_vdb** vdb, RE_err_rec* err, uint16_t module) {
  if (REWakeDatabase(handle, kModeEntry, rdb, vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, module);
    return false;
  }
  return true;
}

void sleep(int16_t handle, RE_err_rec* err) { RESleepDatabase(handle, kHandleIdle, err); }

int32_t entry_call(RE_ent_blk* block, uint16_t function, uint16_t command) {
  RE_err_rec* err = block->err;
  if (err == nullptr) return kReError;
  REErrClear(err);
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (block->entry >= 0x100000) {
    // Personal-dictionary entries have no text in the database; a number
    // that no personal dictionary of the handle knows is refused.
    if (!wake(block->handleId, &rdb, &vdb, err, kModEntry)) return kReError;
    const RE_pd_hooks* hooks = personal_hooks();
    bool known = hooks != nullptr && hooks->validEntry != nullptr &&
                 hooks->validEntry(vdb, block->handleId, block->entry) != 0;
    sleep(block->handleId, err);
    if (!known) {
      REErrAPI(err, kReError, kErrEntryNumber, kModEntry);
      return kReError;
    }
    err->warningCode = kWarnEntryEnded;
    return kReOk;
  }
  if (!wake(block->handleId, &rdb, &vdb, err, kModEntry)) return kReError;
  if (block->entry >= 0 && REtoclix(vdb, static_cast<uint32_t>(block->entry)) != 0) {
    sleep(block->handleId, err);
    REErrAPI(err, kReError, kErrNotSelected, kModEntry);
    return kReError;
  }
  if (rdb->databaseType == 8) {
    // A synonym-ring entry is made by walking its ring.
    int32_t answer = REcircent(rdb, vdb, block, function, command);
    sleep(block->handleId, err);
    return answer == kReError ? kReError : err->status;
  }
  if (RESleepDatabase(block->handleId, kHandleIdle, err) != 0) {
    REErrAPI(err, kReError, kErrSleep, kModEntry);
    return kReError;
  }
  if (function == kFnTocPosition) {
    if (command != kCmdOpen) {
      REErrAPI(err, kReError, kErrCommand, kModEntry);
      return kReError;
    }
    if (REWakeDatabase(block->handleId, kModeToc, &rdb, &vdb, err) != 0) {
      REErrAPI(err, kReError, kErrWake, kModEntry);
      return kReError;
    }
    uint16_t path = 0;
    int32_t answer = REtoctop(rdb, vdb, static_cast<uint32_t>(block->entry), &path, err);
    sleep(block->handleId, err);
    if (answer == kReError) {
      REErrAPI(err, kReError, -467, kModEntry);
      return kReError;
    }
    block->tocPosition = path;
    block->textLength = 0;
    return err->status;
  }
  if (function != kFnEntryText && function != kFnEntryTextParse) {
    REErrAPI(err, kReError, kErrFunction, kModEntry);
    return err->status;
  }
  switch (command) {
    case kCmdClose:
      return REgetstp(block->handleId, err, 1);
    case kCmdOpen:
      if (REgetini(block->handleId, block->entry, block->chunkSize, nullptr, 0, 0, err, 1) != 0) {
        REErrAPI(err, kReError, kErrReadBegin, kModEntry);
        return kReError;
      }
      break;
    case kCmdNext: {
      ReadRecord* record = record_of(block->handleId);
      if (record == nullptr || record->entry != block->entry) {
        if (REgetini(block->handleId, block->entry, block->chunkSize, nullptr, 0, 0, err, 1) != 0) {
          REErrAPI(err, kReError, kErrReadBegin, kModEntry);
          return kReError;
        }
      }
      break;
    }
    case kCmdContinue:
      break;
    default:
      REErrAPI(err, kReError, kErrCommand, kModEntry);
      return kReError;
  }
  if (REgetdat(block, function, command) == kReError) {
    REErrAPI(err, kReError, kErrReadChunk, kModEntry);
    return kReError;
  }
  if (err->warningCode == kWarnEntryEnded && command != kCmdNext)
    return REgetstp(block->handleId, err, 1);
  return err->status;
}

}  // namespace

namespace lingu::reference {

// Expands `code` into `out`; false for a code outside the tables, a pool
// string outside the pool, nesting deeper than the stack or an expansion
// longer than kMaxCodeExpansion.
bool expand_code(const RE_rdb* rdb, uint32_t code, std::vector<unsigned char>* out) {
  out->clear();
  const auto& a = rdb->stringOffsets.bytes;
  const auto& b = rdb->stringLengths.bytes;
  const uint32_t codes = rdb->stringCodeCount;
  const uint32_t terminals = rdb->strings.present ? rdb->codesInUse : 0;
  uint32_t stack[kPairStackDepth];
  int depth = 0;
  stack[depth++] = code;
  while (depth > 0) {
    uint32_t c = stack[--depth];
    if (c >= codes || size_t{c} * 2 + 2 > a.size() || size_t{c} * 2 + 2 > b.size()) return false;
    uint16_t first = read_le16(&a[size_t{c} * 2]);
    int16_t second = static_cast<int16_t>(read_le16(&b[size_t{c} * 2]));
    if (second == -1) {
      out->push_back(static_cast<unsigned char>(first & 0xFF));
    } else if (c < terminals) {
      const auto& pool = rdb->strings.bytes;
      size_t length = static_cast<uint16_t>(second);
      if (size_t{first} + length > pool.size()) return false;
      out->insert(out->end(), pool.begin() + first, pool.begin() + first + length);
    } else {
      if (depth + 2 > kPairStackDepth) return false;
      stack[depth++] = static_cast<uint16_t>(second);
      stack[depth++] = first;
    }
    if (out->size() > kMaxCodeExpansion) return false;
  }
  return true;
}

}  // namespace lingu::reference

int32_t REentry(RE_ent_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr) return kReError;
  return entry_call(block, function, command);
}

int32_t REgetini(int16_t handle, int32_t entry, uint16_t size, const char* query, uint8_t option1,
                 uint8_t option2, RE_err_rec* err, uint16_t mode) {
  EngineGuard guard(engine_mutex());
  if (mode == 2) return scan_begin(handle, size, query, option1, option2, err);
  if (mode != 1) {
    REErrSet(err, kReError, kErrBadMode, kModGetIni);
    return kReError;
  }
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (!wake(handle, &rdb, &vdb, err, kModGetIni)) return kReError;
  if (entry < 1 || entry > rdb->entryCount || size < 2) {
    REErrSet(err, kReError, kErrEntryNumber, kModGetIni);
    read_records().erase(handle);
    sleep(handle, err);
    return kReError;
  }
  ReadRecord& record = read_records()[handle];
  record = ReadRecord{};
  record.database = rdb;
  record.entry = entry;
  sleep(handle, err);
  return kReOk;
}

int32_t REgetdat(RE_ent_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  (void)function;
  RE_err_rec* err = block->err;
  if (block->text == nullptr || block->chunkSize < 2) {
    REErrSet(err, kReError, kErrNoBuffer, kModGetDat);
    return kReError;
  }
  block->text[0] = 0;
  block->textLength = 0;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (!wake(block->handleId, &rdb, &vdb, err, kModGetDat)) return kReError;
  ReadRecord* record = record_of(block->handleId);
  // A record left by a closed handle whose id was given again is no record.
  if (record != nullptr && (record->database != rdb || record->entry < 1 ||
                            record->entry > rdb->entryCount)) {
    read_records().erase(block->handleId);
    record = nullptr;
  }
  if (record == nullptr) {
    sleep(block->handleId, err);
    REErrSet(err, kReError, kErrNoReadRecord, kModGetDat);
    return kReError;
  }
  if (command == kCmdNext && record->position != block->savedPosition) {
    // Another block read through this handle: begin again and pass the
    // characters this block has already had.
    ReadRecord again{};
    again.database = record->database;
    again.entry = record->entry;
    *record = again;
    uint32_t written = 0;
    // Positioned at the entry's beginning, then at the nearest cached state.
    if (decode(rdb, vdb, record, nullptr, 0, &written, err) != 0) {
      sleep(block->handleId, err);
      return kReError;
    }
    resume_from_cache(cache_for(rdb, vdb, record->entry), record, block->savedPosition);
    std::vector<unsigned char> skipped(block->savedPosition - record->position);
    if (!skipped.empty() &&
        decode(rdb, vdb, record, skipped.data(), static_cast<uint32_t>(skipped.size()), &written,
               err) != 0) {
      sleep(block->handleId, err);
      return kReError;
    }
  }
  uint32_t written = 0;
  int32_t answer =
      decode(rdb, vdb, record, block->text, uint32_t{block->chunkSize} - 1, &written, err);
  sleep(block->handleId, err);
  if (answer != 0) return kReError;
  block->text[written] = 0;
  block->textLength = static_cast<uint16_t>(written);
  block->savedPosition = static_cast<uint16_t>(record->position);
  if (record->ended) {
    REErrSet(err, kReWarning, kWarnEntryEnded, kModGetDat);
    if (written == 0) return err->status;
  }
  return kReOk;
}

int32_t REgetstp(int16_t handle, RE_err_rec* err, uint16_t mode) {
  EngineGuard guard(engine_mutex());
  if (mode == 2) return scan_end(handle, err);
  if (mode != 1) {
    REErrSet(err, kReError, kErrBadMode, kModGetStp);
    return err->status;
  }
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (!wake(handle, &rdb, &vdb, err, kModGetStp)) return kReError;
  read_records().erase(handle);
  if (err->status != kReError && vdb->progress != nullptr) vdb->progress(0x7FFFFFFF, 0x7FFFFFFF);
  sleep(handle, err);
  return err->status;
}

int32_t lingu::reference::read_entry_beginning(const RE_rdb* rdb, RE_vdb* vdb, int32_t entry,
                                               unsigned char* out, uint32_t size,
                                               uint32_t* length, RE_err_rec* err) {
  EngineGuard guard(engine_mutex());
  *length = 0;
  if (size == 0) return kReError;
  out[0] = 0;
  if (entry < 1 || entry > rdb->entryCount || rdb->databaseType == 8) {
    REErrSet(err, kReError, kErrEntryNumber, kModDecode);
    return kReError;
  }
  ReadRecord record{};
  record.entry = entry;
  int32_t answer = decode(rdb, vdb, &record, out, size - 1, length, err) != 0 ? kReError : kReOk;
  out[*length] = 0;
  return answer;
}

int32_t lingu::reference::read_whole_entry(int16_t handle, int32_t entry, unsigned char* out,
                                           uint32_t size, uint32_t* length, RE_err_rec* err) {
  EngineGuard guard(engine_mutex());
  *length = 0;
  if (size == 0) return kReError;
  out[0] = 0;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (!wake(handle, &rdb, &vdb, err, kModDecode)) return kReError;
  int32_t answer = kReOk;
  if (entry < 1 || entry > rdb->entryCount || rdb->databaseType == 8) {
    REErrSet(err, kReError, kErrEntryNumber, kModDecode);
    answer = kReError;
  } else {
    ReadRecord record{};
    record.entry = entry;
    if (decode(rdb, vdb, &record, out, size - 1, length, err) != 0)
      answer = kReError;
    else if (!record.ended)
      answer = kReWarning;
    out[*length] = 0;
  }
  sleep(handle, err);
  return answer;
}
