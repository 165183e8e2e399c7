// The rule profile file: "PRMDBPRF0000001", the engine language number, then
// three switch blocks of the language's switch block size. The current switch
// map always holds one block; a block buffer keeps the stored switches of that
// block and is written back when it changed.
#include "engine/proof/rule_profile.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/status.h"
#include "engine/support/files.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kInitFid = 720;
constexpr uint16_t kCreateFid = 721;
constexpr uint16_t kLoadFid = 721;
constexpr uint16_t kReadFid = 722;
constexpr uint16_t kWriteFid = 723;
constexpr uint16_t kCheckFid = 724;
constexpr uint32_t kCreateMode = kSlOpenReadWrite | kSlOpenCreate | kSlOpenTruncate;

// Blocks count from 1: with a size of 100, block 3 starts at 200, which is byte 216 of the
// profile. Block 0 maps to the start instead of wrapping below zero.
uint32_t block_offset(uint8_t block, uint16_t size) {
  return block == 0 ? 0 : uint32_t{block - 1u} * size;
}

// The language byte must match as well as the magic, since the switch positions belong to one
// language's tables. The file stays open whatever the result; closing it is the caller's job.
int32_t PRcheckProfile(PrAppElem* app, const PrDbElem* db, int32_t file) {
  unsigned char head[kPrProfileHeaderSize];
  const int32_t rc = data_read(file, 0, kPrProfileHeaderSize, head);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kCheckFid);
  if (std::memcmp(head, kPrProfileMagic, kPrProfileMagicSize) != 0 ||
      head[kPrProfileMagicSize] != db->language)
    return pr_fail(app, kPrErrNotAProfile, kPrResourceFailure, kCheckFid);
  return kPrDone;
}

// Builds the header and the three default blocks in memory and writes them in one call. The open
// truncates, so an existing file of that name loses its content. The handle is closed before the
// return, and a reader has to open the file anew.
int32_t PRcreateProfile(PrAppElem* app, PrDbElem* db, const PrProfile* record) {
  const PrLangTables* lt = db->tables;
  int32_t file = -1;
  if (SLOpen(record->dir, record->name, &file, kCreateMode) != 0)
    return pr_fail(app, kPrErrProfileCreate, kPrResourceFailure, kCreateFid);
  const uint32_t n = lt->switchSize;
  const uint32_t size = kPrProfileHeaderSize + 3 * n;
  auto* buffer = static_cast<unsigned char*>(std::malloc(size));
  int32_t rc = buffer == nullptr ? kPrErrMemory : 0;
  if (rc == 0) {
    std::memcpy(buffer, kPrProfileMagic, kPrProfileMagicSize);
    buffer[kPrProfileMagicSize] = db->language;
    rc = data_read(lt->file, uint64_t{lt->base} + lt->switchOffset, 3 * n,
                   buffer + kPrProfileHeaderSize);
  }
  if (rc == 0) {
    uint32_t written = 0;
    if (SLFWrite(file, size, buffer, &written) != 0 || written != size) rc = kPrErrWrite;
  }
  std::free(buffer);
  // The close runs after a failure too, but its error counts only when nothing failed before, so
  // the first cause is reported.
  if (SLClose(file) != 0 && rc == 0) rc = kPrErrClose;
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kCreateFid);
  return kPrDone;
}

// Reads switch block `block` into the block buffer (when there is one) and
// the current switch map, from the defaults or from the profile.
int32_t PRreadProfileBlock(PrAppElem* app, PrDbElem* db, PrProfile* record,
                           unsigned char* blockBuffer, unsigned char* currentMap, int32_t openFile,
                           uint8_t block, uint8_t fromDefaults) {
  PrLangTables* lt = db->tables;
  // This function takes over `openFile` and closes it on each way out, so the caller must not use
  // the handle again. A negative value makes it open the profile itself if needed.
  if ((lt->profileState & kPrProfileLocked) != 0) {
    if (openFile >= 0) SLClose(openFile);
    return pr_fail(app, kPrErrRuleGroup, kPrBadCall, kReadFid);
  }
  const uint32_t n = lt->switchSize;
  // Without a record or block buffer the defaults serve, whatever `fromDefaults` says. They come
  // from the language data file, whose handle stays open.
  const bool defaults = fromDefaults != 0 || blockBuffer == nullptr || record == nullptr;
  int32_t file = lt->file;
  uint64_t start = uint64_t{lt->base} + lt->switchOffset;
  if (defaults) {
    if (openFile >= 0) SLClose(openFile);
  } else {
    file = openFile;
    if (file < 0 && SLOpen(record->dir, record->name, &file, 0) != 0)
      return pr_fail(app, kPrErrOpen, kPrResourceFailure, kReadFid);
    const int32_t rc = PRcheckProfile(app, db, file);
    if (rc != kPrDone) {
      SLClose(file);
      return rc;
    }
    start = kPrProfileHeaderSize;
  }
  // With a block buffer, the current map is filled after a complete read, so a failed read leaves
  // the switches in force unchanged.
  unsigned char* target = blockBuffer != nullptr ? blockBuffer : currentMap;
  int32_t rc = data_read(file, start + block_offset(block, lt->switchSize), n, target);
  if (rc == 0 && blockBuffer != nullptr) std::memcpy(currentMap, blockBuffer, n);
  if (rc == 0) {
    lt->profileState = static_cast<uint8_t>((lt->profileState & ~kPrProfileBlockMask) | block);
    lt->currentBlock = block;
    // Defaults loaded over a profile block may differ from the file, so the block is marked
    // changed and the next PRwriteProfile stores them.
    if (defaults && blockBuffer != nullptr) lt->profileState |= kPrProfileChanged;
  }
  if (!defaults && SLClose(file) != 0 && rc == 0) rc = kPrErrClose;
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kReadFid);
  return kPrDone;
}

// Saves the block buffer, not the current map, so a switch edit must reach the buffer and set the
// changed mark to be kept. `lt->profile` must not be null; PRloadProfile tests it before the call.
int32_t PRwriteProfile(PrAppElem* app, PrDbElem* db) {
  PrLangTables* lt = db->tables;
  const PrProfile* record = lt->profile;
  if ((lt->profileState & kPrProfileLocked) != 0)
    return pr_fail(app, kPrErrRuleGroup, kPrBadCall, kWriteFid);
  const uint8_t block = lt->profileState & kPrProfileBlockMask;
  if ((lt->profileState & kPrProfileChanged) == 0 || block == 0) {
    lt->profileState &= static_cast<uint8_t>(~(kPrProfileBlockMask | kPrProfileChanged));
    return kPrDone;
  }
  int32_t file = -1;
  // Opened without truncation, so the header and the other two blocks survive.
  if (SLOpen(record->dir, record->name, &file, kSlOpenReadWrite) != 0)
    return pr_fail(app, kPrErrOpen, kPrResourceFailure, kWriteFid);
  int32_t rc = 0;
  if (SLSeek(file, kPrProfileHeaderSize + block_offset(block, lt->switchSize), 0) != 0) {
    rc = kPrErrSeek;
  } else {
    uint32_t written = 0;
    if (SLFWrite(file, lt->switchSize, record->block, &written) != 0 ||
        written != lt->switchSize)
      rc = kPrErrWrite;
  }
  // If the seek or write fails, the marks remain and a later call tries the same block again.
  if (rc == 0) lt->profileState &= static_cast<uint8_t>(~(kPrProfileBlockMask | kPrProfileChanged));
  if (SLClose(file) != 0 && rc == 0) rc = kPrErrClose;
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kWriteFid);
  return kPrDone;
}

PrProfile* PRallocProfile(PrAppElem* app, PrLangTables* lt, const char* directory,
                          const char* name) {
  // Zero-filled so that profile_free can release a half-built record and `dir` stays zeroed when
  // no directory is given.
  auto* record = static_cast<PrProfile*>(std::calloc(1, sizeof(PrProfile)));
  const size_t nameLength = std::strlen(name);
  if (record != nullptr) {
    // The extra byte keeps the request above zero, where a null result need not mean lack of
    // memory.
    record->block = static_cast<unsigned char*>(std::calloc(lt->switchSize + 1u, 1));
    record->name = static_cast<char*>(std::malloc(nameLength + 1));
  }
  if (record == nullptr || record->block == nullptr || record->name == nullptr ||
      (directory != nullptr && SLpthcpy(record->dir, directory) != 0)) {
    profile_free(record);
    pr_fail(app, kPrErrMemory, kPrResourceFailure, kWriteFid);
    return nullptr;
  }
  std::memcpy(record->name, name, nameLength + 1);
  return record;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

// Nulls the owner's pointer through the reference, so a second call does nothing.
void profile_free(PrProfile*& profile) {
  if (profile == nullptr) return;
  std::free(profile->block);
  std::free(profile->name);
  std::free(profile);
  profile = nullptr;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t PRinitProfile(PrAppElem* app, PrDbElem* db, uint8_t group, const char* directory,
                      const char* name) {
  if (group != 0) return pr_fail(app, kPrErrRuleGroup, kPrBadCall, kInitFid);
  PrLangTables* lt = db != nullptr ? db->tables : nullptr;
  if (lt == nullptr || lt->currentSwitch == nullptr) return kPrDone;
  // A lock left from before would make the block read below fail.
  lt->profileState = 0;
  if (name == nullptr || name[0] == 0)
    return PRreadProfileBlock(app, db, nullptr, nullptr, lt->currentSwitch, -1, 2, 1);
  // If the new record cannot be made, `lt->profile` stays null and a later PRloadProfile falls
  // back on the defaults.
  profile_free(lt->profile);
  lt->profile = PRallocProfile(app, lt, directory, name);
  if (lt->profile == nullptr) return kPrResourceFailure;
  int32_t file = -1;
  if (SLOpen(lt->profile->dir, lt->profile->name, &file, 0) != 0) {
    // The handle stays -1 after creation, which tells PRreadProfileBlock to open the new file
    // itself.
    file = -1;
    const int32_t rc = PRcreateProfile(app, db, lt->profile);
    if (rc != kPrDone) return rc;
  }
  return PRreadProfileBlock(app, db, lt->profile, lt->profile->block, lt->currentSwitch, file, 2, 0);
}

int32_t PRloadProfile(PrAppElem* app, PrDbElem* db, uint8_t group, uint8_t block,
                      uint8_t fromDefaults) {
  if (group != 0) return pr_fail(app, kPrErrRuleGroup, kPrBadCall, kLoadFid);
  PrLangTables* lt = db != nullptr ? db->tables : nullptr;
  if (lt == nullptr || lt->currentSwitch == nullptr) return kPrDone;
  // Saving comes first because the read overwrites the block buffer; a failed save stops the load,
  // so the unsaved switches are kept.
  if (lt->profile != nullptr) {
    const int32_t rc = PRwriteProfile(app, db);
    if (rc != kPrDone) return rc;
  }
  if (block == 0) return kPrDone;
  // Tested after the save, so a bad number does not hold back pending changes.
  if (block > 3) return pr_fail(app, kPrErrBadSubFunction, kPrBadCall, kLoadFid);
  PrProfile* record = lt->profile;
  return PRreadProfileBlock(app, db, record, record != nullptr ? record->block : nullptr,
                            lt->currentSwitch, -1, block, fromDefaults);
}
