// Opening, saving and closing dictionaries, and the dictionary slots.
#include "engine/userdict/dictionaries.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/files.h"
#include "engine/support/stale_files.h"
#include "engine/userdict/compressed_seam.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/spell_records.h"
#include "engine/userdict/store_search.h"
#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"
#include "engine/userdict/change_count.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// This is the most PDfiletype looks at. It must stay at 432 or more, since the mark of a
// compressed dictionary lies in bytes 414 to 431.
constexpr uint32_t kDetectBytes = 2000;

// A hyphen character that keeps the text forms parseable.
bool usable_hyphen(uint8_t c) { return c != '#' && c != '\r' && c != '\n' && c != 0; }

// Reads up to `want` bytes; a short file is no error. 0 or 8.
int32_t read_up_to(int32_t handle, uint32_t want, unsigned char* bytes, uint32_t* got) {
  *got = 0;
  // One read may bring fewer bytes than asked, so the loop goes on until `want` is reached or a
  // read brings nothing, which is the end of the file. *got then tells the caller how much of the
  // buffer is filled.
  while (*got < want) {
    uint32_t n = 0;
    if (SLFRead(handle, want - *got, bytes + *got, &n) != 0) return 8;
    if (n == 0) break;
    *got += n;
  }
  return 0;
}

// Sets the status and gives the answer 8 in one step, so that an error path can return it
// directly. It releases nothing; the caller cleans up first.
int32_t failed(PdDbRequest* request, uint16_t code) {
  pd_fail(request->status, code);
  return 8;
}

// Closes and removes a text dictionary's replacement-text file.
void drop_replacement_file(DictionarySlot* slot) {
  // Needs both the slot and its store, so it has to run before PDfreedid. Handle and name are
  // reset as they are dealt with, which makes a second call harmless.
  RamStore* store = slot->ram;
  if (store == nullptr) return;
  if (store->tempHandle >= 0) SLClose(store->tempHandle);
  store->tempHandle = kPdNoHandle;
  if (store->tempName[0] != 0) SLremove(slot->tempDir, store->tempName);
  store->tempName[0] = 0;
}

// Makes the replacement-text file of a text dictionary; 0 or a status code.
uint16_t make_replacement_file(DictionarySlot* slot, const PdDbRequest* request,
                               uint16_t operation) {
  RamStore* store = slot->ram;
  store->tempName[0] = 0;
  remove_stale(slot->tempDir, is_engine_temp);
  if (make_engine_temp(slot->tempDir, store->tempName) != 0) {
    // With an empty name, drop_replacement_file will not try to remove a file that was never made.
    store->tempName[0] = 0;
    return kPdNoTempName;
  }
  int32_t handle = -1;
  // The file is created by one open, closed, and opened again below without the create and append
  // flags. From here on the name stays set even on failure, so that the caller's
  // drop_replacement_file removes what was created.
  if (SLOpen(slot->tempDir, store->tempName, &handle,
             kSlOpenReadWrite | kSlOpenAppend | kSlOpenCreate) != 0)
    return kPdOpenFailed;
  SLClose(handle);
  uint32_t flags = kSlOpenReadWrite;
  if (request->useHandle != 0) {
    // The lock bits are added only for a dictionary in the caller's own file, and they differ
    // between opening read-only and opening for editing.
    flags = operation == kPdDbOpenReadOnly ? (kSlOpenReadWrite | (1u << kSlLockShift))
                                           : (kSlOpenReadWrite | (2u << kSlLockShift));
  }
  if (SLOpen(slot->tempDir, store->tempName, &handle, flags) != 0) return kPdOpenFailed;
  hold_live(handle);
  store->tempHandle = handle;
  return 0;
}

// Gives the slot an in-memory store and a replacement-text file, then reads the dictionary into it
// unless it is new. From the replacement file on, a failure undoes things in a fixed order: the
// temporary file first, then the slot with its store.
int32_t open_text(PdDbRequest* request, DictionarySlot* slot, uint16_t operation) {
  const uint16_t did = slot->did;
  slot->ram = static_cast<RamStore*>(std::calloc(1, sizeof(RamStore)));
  // calloc leaves 0 here, which drop_replacement_file would take for an open handle and close.
  if (slot->ram != nullptr) slot->ram->tempHandle = kPdNoHandle;
  if (slot->ram == nullptr || PDRDinit(slot) != 0) {
    PDdbfree(0, did);
    return failed(request, kPdNoMemory);
  }
  uint16_t code = 0;
  // Creating the file now makes an unusable directory or name fail at the open instead of at the
  // first save. A dictionary that is never saved, or that lives in the caller's file, needs no
  // such file.
  if (slot->type == kPdTypeNew && slot->saveForm != kPdSaveNever && request->useHandle == 0) {
    int32_t handle = -1;
    if (SLOpen(request->dir, request->name, &handle,
               kSlOpenReadWrite | kSlOpenAppend | kSlOpenCreate) != 0)
      code = kPdOpenFailed;
    else
      SLClose(handle);
  }
  slot->entryCount = 0;
  if (code == 0) code = make_replacement_file(slot, request, operation);
  if (code == 0 && slot->type != kPdTypeNew) {
    // A status class of 8 counts as a failure even when the reader answers 0.
    if (PDreadas(request) != 0 || request->status.statusClass == 8) {
      drop_replacement_file(slot);
      PDfreedid(did);
      // A code the reader has already set is kept; the general read error only fills the gap when
      // there is none.
      if (request->status.statusClass != 8) pd_fail(request->status, kPdReadFailed);
      return 8;
    }
    // Set only after the read, so that the caller gets the language the slot holds then, not the
    // one it passed in.
    request->language = slot->language;
  }
  if (code != 0) {
    drop_replacement_file(slot);
    PDfreedid(did);
    return failed(request, code);
  }
  request->negativeCount = slot->negativeCount;
  return 0;
}

// Takes a free number, hangs a slot on it, settles the type and then hands over to the opener for
// that type. Each failure path gives the number back, so a failed open uses up none of the
// kPdMaxDictionaries.
int32_t open_dictionary(PdDbRequest* request, uint16_t operation) {
  DictionaryTable* table = pMCPbuff;
  const uint16_t did = allocate_number(table->didCount, table->didMarks, kPdMaxDictionaries);
  if (did == 0) return failed(request, kPdNoFreeDid);
  request->did = did;
  // PDdballoc releases the number itself when it fails, so nothing is left to undo here.
  if (PDdballoc(did, request->application) != 0) return failed(request, kPdNoMemory);
  PDsetSlotNames(request);
  DictionarySlot* slot = table->slots[did];
  if (request->type == kPdTypeDetect && PDfiletype(request) != 0) {
    // No store or compressed state exists yet, so PDdbfree is enough.
    PDdbfree(0, did);
    return 8;
  }
  // Type and save form were copied by PDsetSlotNames already, but a detection has changed them in
  // the request since. A file beginning with "#HEADER START" came in as type 1 and is 4 by now.
  slot->type = static_cast<uint8_t>(request->type);
  slot->saveForm = static_cast<uint8_t>(request->saveForm);
  slot->baseOffset = request->offset;
  slot->dataLength = request->length;
  slot->readOnly = operation == kPdDbOpenReadOnly ? 1 : 0;
  // Remembered for the close, which must leave a handle owned by the caller open.
  slot->handleGiven = request->useHandle == 1 ? 1 : 0;
  slot->fileHandle = request->useHandle == 1 ? request->handle : kPdNoHandle;

  switch (request->type) {
    case kPdTypeNew:
    case kPdTypeWordList:
      // The header values of a dictionary without a header line must be
      // writable as one.
      if (!usable_hyphen(slot->hyphenChar) || slot->dataBytes > kPdDataBytes) {
        PDdbfree(0, did);
        return failed(request, kPdBadHeader);
      }
      return open_text(request, slot, operation);
    case kPdTypeText:
      return open_text(request, slot, operation);
    case kPdTypeCompressed:
    case kPdTypeOldCompressed: {
      const uint16_t code = compressed_open(slot, request);
      if (code != 0) {
        PDfreedid(did);
        return failed(request, code);
      }
      if constexpr (!kReferenceInstance) request->language = slot->language;
      request->negativeCount = slot->negativeCount;
      return 0;
    }
    // Type 1 cannot arrive here, because a successful detection has replaced it with 3, 4 or 5.
    default:
      PDdbfree(0, did);
      return failed(request, kPdBadType);
  }
}

// Checks that the number names an open dictionary of this application before touching it, then
// closes or saves. A refused request leaves the dictionary open.
int32_t close_or_save(PdDbRequest* request, uint16_t operation) {
  DictionaryTable* table = pMCPbuff;
  const uint16_t did = request->did;
  // Tested before the number is used as an index into the table.
  if (did > table->didCount) return failed(request, kPdNumberTooHigh);
  DictionarySlot* slot = did == 0 ? nullptr : table->slots[did];
  if (did == 0 || table->didMarks[did] != kPdInUse || slot == nullptr || slot->did != did)
    return failed(request, kPdNotOpen);
  // Another application's dictionary is not open for this one.
  if (slot->application != request->application) return failed(request, kPdNotOpen);
  if (slot->listing == 1) return failed(request, kPdCloseListing);

  const bool save = operation == kPdDbSaveSorted || operation == kPdDbSaveStored;
  // Compressed dictionaries have nothing to write, so a save succeeds without doing anything and a
  // close only releases. The test on the save form works because PDsetSlotNames and PDfiletype set
  // it equal to the type for them.
  if (slot->saveForm == kPdTypeCompressed || slot->saveForm == kPdTypeOldCompressed ||
      slot->ram == nullptr) {
    if (save) return 0;
    if (!slot->handleGiven && slot->fileHandle >= 0) SLClose(slot->fileHandle);
    slot->fileHandle = kPdNoHandle;
    PDfreedid(did);
    return 0;
  }
  RamStore* store = slot->ram;
  // Clearing the mark lets the close below pass; a plain close with unsaved changes is refused
  // instead.
  if (operation == kPdDbCloseDrop || slot->saveForm == kPdSaveNever) store->changed = 0;
  if (operation == kPdDbClose && store->changed) return failed(request, kPdChanged);
  if (!save) {
    drop_replacement_file(slot);
    PDfreedid(did);
    return 0;
  }
  if (slot->readOnly) return failed(request, kPdReadOnly);
  if (request->saveForm != kPdSaveWordList && request->saveForm != kPdSaveText)
    return failed(request, kPdUnknownOperation);
  if (operation == kPdDbSaveSorted) {
    // This call with 1 is paired with the one with 0 after the write, which also runs when the
    // write has failed.
    if (PDsavsort(did, 1) != 0) return failed(request, kPdNoMemory);
    PDsort(slot);
  }
  // A save writes the language the caller names; a failed save leaves the
  // dictionary as it was.
  const uint8_t language = slot->language;
  slot->language = request->language;
  const int32_t written = PDwriteas(request);
  if (written != 0) slot->language = language;
  if (operation == kPdDbSaveSorted && PDsavsort(did, 0) != 0) return failed(request, kPdNoMemory);
  if (written != 0) return 8;
  return 0;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Operations 1 and 2 open, 3 to 6 work on a dictionary that is open already. A null request has no
// status to fill, so it gets the bare answer 8.
int32_t PDdb(PdDbRequest* request, uint16_t operation) {
  pd_note_change();
  if (request == nullptr) return 8;
  if (pMCPbuff == nullptr || !application_registered(request->application))
    return failed(request, kPdNotRegistered);
  if (request->useHandle == 1 && request->handle < 0) return failed(request, kPdOpenFailed);
  if (operation < kPdDbOpenReadOnly || operation > kPdDbSaveStored)
    return failed(request, kPdUnknownOperation);
  if (operation == kPdDbOpenReadOnly || operation == kPdDbOpenEdit)
    return open_dictionary(request, operation);
  return close_or_save(request, operation);
}

int32_t PDfiletype(PdDbRequest* request) {
  auto* bytes = static_cast<unsigned char*>(std::malloc(kDetectBytes));
  if (bytes == nullptr) return failed(request, kPdNoMemory);
  uint32_t want = kDetectBytes;
  // A length of 0 means up to the end of the file and so sets no limit. A dictionary of 500 bytes
  // inside a larger file is read for 500 bytes only, so that what follows it cannot influence the
  // result.
  if (request->length != 0 && request->length < want) want = request->length;
  uint32_t got = 0;
  uint16_t code = 0;
  if (request->useHandle != 0) {
    if (SLSeek(request->handle, request->offset, 0) != 0) code = kPdSeekFailed;
    else if (read_up_to(request->handle, want, bytes, &got) != 0) code = kPdReadFailed;
    // The caller's handle goes back to the start of the dictionary, as if nothing had been read.
    if (code == 0 && SLSeek(request->handle, request->offset, 0) != 0) code = kPdSeekFailed;
  } else {
    int32_t handle = -1;
    if (SLOpen(request->dir, request->name, &handle, kSlOpenReadOnly) != 0) {
      code = kPdOpenFailed;
    } else {
      if (read_up_to(handle, want, bytes, &got) != 0) code = kPdReadFailed;
      SLClose(handle);
    }
  }
  if (code != 0) {
    std::free(bytes);
    return failed(request, code);
  }
  int8_t type = kPdTypeWordList;
  // The marks are tested before the search for a zero byte, which would otherwise turn away a
  // compressed file containing one. The second test needs 414 + 18 = 432 bytes. Without a mark, a
  // zero byte in the sample rules out a word list; an empty file has none and counts as a word
  // list.
  if (got >= 13 && std::memcmp(bytes, "#HEADER START", 13) == 0) {
    type = kPdTypeText;
  } else if (got >= 432 && std::memcmp(bytes + 414, "#HEADER COMP START", 18) == 0) {
    type = kPdTypeCompressed;
  } else if (std::memchr(bytes, 0, got) != nullptr) {
    std::free(bytes);
    return failed(request, kPdNoDictionary);
  }
  std::free(bytes);
  request->type = type;
  request->saveForm = type;
  return 0;
}

// The slot enters the table only when it is complete, so a failure leaves no pointer behind. The
// zero fill matters: PDfreedid and close_or_save tell the kinds of dictionary apart by null
// pointers.
int32_t PDdballoc(uint16_t did, uint16_t application) {
  DictionaryTable* table = pMCPbuff;
  auto* slot = static_cast<DictionarySlot*>(std::calloc(1, sizeof(DictionarySlot)));
  if (slot == nullptr) {
    release_number(table->didCount, table->didMarks, did);
    return 8;
  }
  slot->did = did;
  slot->application = application;
  slot->fileHandle = kPdNoHandle;
  if (!make_spell_records(slot)) {
    std::free(slot);
    release_number(table->didCount, table->didMarks, did);
    return 8;
  }
  table->slots[did] = slot;
  return 0;
}

int32_t PDsetSlotNames(PdDbRequest* request) {
  DictionarySlot* slot = pMCPbuff->slots[request->did];
  copy_name(slot->tempDir, request->tempDir);
  copy_name(slot->dir, request->dir);
  copy_name(slot->name, request->name);
  // Changes the request as well: a compressed dictionary has no other save form than its type,
  // whatever the caller asked for.
  if (request->type == kPdTypeCompressed || request->type == kPdTypeOldCompressed)
    request->saveForm = request->type;
  slot->type = static_cast<uint8_t>(request->type);
  slot->saveForm = static_cast<uint8_t>(request->saveForm);
  slot->ramKilobytes = request->ramKilobytes;
  slot->language = request->language;
  slot->hyphenChar = request->hyphenChar;
  slot->application = request->application;
  slot->did = request->did;
  slot->listing = 0;
  slot->negativeCount = 0;
  slot->dataBytes = request->dataBytes;
  slot->headerByte3 = request->headerByte3;
  slot->headerSigned = request->headerSigned;
  slot->headerWord = request->headerWord;
  slot->dictionaryTag = request->dictionaryTag;
  return 0;
}

// Frees the slot and its spell records but not the store or compressed state hanging on it, which
// is PDfreedid's part. The stage is not read. The number is released even when it has no slot.
void PDdbfree(uint8_t /*stage*/, uint16_t did) {
  pd_note_change();
  DictionaryTable* table = pMCPbuff;
  if (table == nullptr || did == 0 || did > kPdMaxDictionaries) return;
  DictionarySlot* slot = table->slots[did];
  if (slot != nullptr) {
    free_spell_records(slot);
    std::free(slot);
  }
  table->slots[did] = nullptr;
  release_number(table->didCount, table->didMarks, did);
}

void PDfreedid(uint16_t did) {
  pd_note_change();
  DictionaryTable* table = pMCPbuff;
  if (table == nullptr || did == 0 || did > kPdMaxDictionaries) return;
  DictionarySlot* slot = table->slots[did];
  if (slot != nullptr) {
    // The dictionary state goes first, because it is reached through the slot that PDdbfree frees.
    if (slot->compressed != nullptr) compressed_release(slot);
    free_store(slot);
  }
  PDdbfree(0, did);
}
