// REmemory: makes, resets and frees the engine's control blocks. A block and
// its error record and buffers are zero-filled; sizes are worked out wide, so
// a database's 16-bit sizes never wrap a buffer.
#include <cstdlib>
#include <cstring>

#include "reference/core/blocks.h"
#include "reference/core/engine_lock.h"

using namespace lingu::reference;

namespace {

constexpr uint16_t kDefaultIdxCapacity = 20;
constexpr uint16_t kDefaultTokenCapacity = 1024;
constexpr uint16_t kDefaultHitCapacity = 50;
constexpr size_t kQueryBytes = 1024;
// One size for each of the five buffers of a concept block, in the order make_block fills them.
constexpr size_t kConceptSizes[5] = {4096, 2048, 2048, 4096, 4096};

// Allocates zeroed room for count objects. A count of 0 is raised to 1 because calloc may return
// null for an empty request, and callers here take null to mean that memory ran out.
template <typename T>
T* make_zero(size_t count = 1) {
  if (count == 0) count = 1;
  return static_cast<T*>(calloc(count, sizeof(T)));
}

// Accepts a database block as owner when its handleId is at least 1. Resetting a database block
// sets handleId to 0, so after that it is refused as an owner.
RE_db_blk* database_owner(void* owner) {
  RE_db_blk* db = static_cast<RE_db_blk*>(owner);
  return db != nullptr && db->handleId >= 1 ? db : nullptr;
}

// The extra byte leaves room for a terminating zero: a longest word of 31 gives slots of 32 bytes.
size_t word_size(const RE_db_blk* db) { return size_t{db->longestIndexWord} + 1; }
size_t headword_size(const RE_db_blk* db) { return size_t{db->longestHeadword} + 1; }

// Each block's buffers: made, released, and emptied.
bool make_idxlst_buffers(RE_idxlst_blk* b, const RE_db_blk* db, uint16_t capacity) {
  // The field is 16-bit while the buffer may need 65536 bytes, so the recorded size stops at
  // 65535. Unlike wordSize in the entry list block, this one counts the terminating byte.
  b->wordSize = static_cast<uint16_t>(word_size(db) > 0xFFFF ? 0xFFFF : word_size(db));
  // One slot per result: a capacity of 20 and a longest word of 31 give 20 * 32 = 640 bytes.
  size_t resultSize = size_t{capacity} * word_size(db);
  b->word = make_zero<unsigned char>(word_size(db));
  b->results = make_zero<unsigned char>(resultSize);
  // A failure can leave one of the two buffers allocated. The caller cleans up by passing the
  // block to free_block, which also copes with the null one.
  if (b->word == nullptr || b->results == nullptr) return false;
  b->capacity = capacity;
  b->resultSize = static_cast<uint32_t>(resultSize);
  b->stamp = db->stamp;
  return true;
}
void free_idxlst_buffers(RE_idxlst_blk* b) {
  free(b->word);
  free(b->results);
  // Nulled because free ignores null, so freeing the block afterwards does not release the same
  // buffers twice.
  b->word = b->results = nullptr;
}

bool make_entlst_buffers(RE_entlst_blk* b, const RE_db_blk* db, uint16_t capacity) {
  b->word = make_zero<unsigned char>(headword_size(db));
  b->second = make_zero<unsigned char>(word_size(db));
  b->items = make_zero<RE_entlst_item>(capacity);
  b->headwordText = make_zero<unsigned char>(size_t{capacity} * headword_size(db));
  if (!b->word || !b->second || !b->items || !b->headwordText) return false;
  // The headwords share one allocation and each item points at its own slot. With slots of 32
  // bytes, item 3 starts at byte 96. The item pointers are therefore not freed one by one.
  for (size_t i = 0; i < capacity; ++i) b->items[i].headword = b->headwordText + i * headword_size(db);
  b->capacity = capacity;
  b->stamp = db->stamp;
  // Both sizes are stored without the terminating byte, since reset_block compares them directly
  // with the database's values.
  b->wordSize = db->longestHeadword;
  b->secondSize = db->longestIndexWord;
  return true;
}
void free_entlst_buffers(RE_entlst_blk* b) {
  free(b->word);
  free(b->second);
  free(b->items);
  free(b->headwordText);
  b->word = b->second = b->headwordText = nullptr;
  b->items = nullptr;
}

bool make_ent_buffers(RE_ent_blk* b, const RE_db_blk* db, uint16_t size) {
  b->text = make_zero<unsigned char>(size);
  if (b->text == nullptr) return false;
  b->chunkSize = size;
  b->stamp = db->stamp;
  return true;
}
void free_ent_buffers(RE_ent_blk* b) {
  free(b->text);
  b->text = nullptr;
}

bool make_token_buffers(RE_token_blk* b, const RE_db_blk* db, uint16_t capacity) {
  b->tokens = make_zero<RE_token>(capacity);
  // The text area has 8 bytes per token, so the default capacity of 1024 gives 8192 bytes.
  b->textArea = make_zero<unsigned char>(size_t{capacity} * 8);
  if (!b->tokens || !b->textArea) return false;
  b->capacity = capacity;
  b->stamp = db->stamp;
  return true;
}
void free_token_buffers(RE_token_blk* b) {
  free(b->tokens);
  free(b->textArea);
  b->tokens = nullptr;
  b->textArea = nullptr;
}

bool make_search_buffers(RE_search_blk* b, const RE_db_blk* db, uint16_t capacity) {
  // The query buffer has a fixed size that does not depend on the database, so a reset keeps it
  // and this line allocates it just for a new block.
  if (b->query == nullptr) b->query = make_zero<unsigned char>(kQueryBytes);
  b->hits = make_zero<RE_search_hit>(capacity);
  b->hitText = make_zero<unsigned char>(size_t{capacity} * headword_size(db));
  if (!b->query || !b->hits || !b->hitText) return false;
  // As in the entry list, each hit points into the shared hitText allocation, which must be freed
  // as a whole.
  for (size_t i = 0; i < capacity; ++i) b->hits[i].text = b->hitText + i * headword_size(db);
  b->capacity = capacity;
  b->stamp = db->stamp;
  b->textSize = db->longestHeadword;
  return true;
}
// reset_block passes true to carry the query buffer over to the new buffers; free_block passes
// false.
void free_search_buffers(RE_search_blk* b, bool keepQuery) {
  if (!keepQuery) {
    free(b->query);
    b->query = nullptr;
  }
  free(b->hits);
  free(b->hitText);
  b->hits = nullptr;
  b->hitText = nullptr;
}

// A count of 0 asks for the default. Because open and reset both resolve it here, a reset with 0
// after an open with 0 finds the same capacity and can keep its buffers if the database has not
// changed.
uint16_t default_count(uint16_t id, uint16_t count, const RE_db_blk* db) {
  if (count != 0) return count;
  switch (id) {
    case kReIdxLstBlock: return kDefaultIdxCapacity;
    case kReEntLstBlock: return db->entryListSize;
    case kReEntBlock:
    case kReFormatBlock:
      // One byte more than the chunk size, held at 65535: a chunk of 2048 gives 2049, and 65535
      // stays 65535, where adding 1 would wrap to 0.
      return static_cast<uint16_t>(db->entryChunkSize == 0xFFFF ? 0xFFFF : db->entryChunkSize + 1);
    case kReTokenBlock: return kDefaultTokenCapacity;
    case kReSearchBlock: return kDefaultHitCapacity;
    case kReXrefBlock:
      return static_cast<uint16_t>(db->longestIndexWord == 0xFFFF ? 0xFFFF : db->longestIndexWord + 1);
    default: return 0;
  }
}

// Frees a block of `id` with everything it owns.
void free_block(uint16_t id, void* block) {
  // The id must be the one the block was made with, since it alone picks the cast. Partly built
  // blocks are accepted too: they start zeroed, so buffers that were not reached are null.
  if (block == nullptr) return;
  switch (id) {
    case kReAppBlock: free(static_cast<RE_app_blk*>(block)->err); break;
    case kReDbBlock: {
      auto* b = static_cast<RE_db_blk*>(block);
      free(b->err);
      free(b->secondPath);
      break;
    }
    case kReIdxLstBlock: {
      auto* b = static_cast<RE_idxlst_blk*>(block);
      free_idxlst_buffers(b);
      free(b->workArea);
      free(b->err);
      break;
    }
    case kReEntLstBlock: {
      auto* b = static_cast<RE_entlst_blk*>(block);
      free_entlst_buffers(b);
      free(b->err);
      break;
    }
    case kReEntBlock: {
      auto* b = static_cast<RE_ent_blk*>(block);
      free_ent_buffers(b);
      free(b->err);
      break;
    }
    case kReTokenBlock: {
      auto* b = static_cast<RE_token_blk*>(block);
      free_token_buffers(b);
      free(b->err);
      break;
    }
    case kReSearchBlock: {
      auto* b = static_cast<RE_search_blk*>(block);
      free_search_buffers(b, false);
      free(b->err);
      break;
    }
    case kReStrTabBlock: {
      auto* b = static_cast<RE_strtab_blk*>(block);
      free(b->buffer);
      free(b->err);
      break;
    }
    case kReSelectMap: free(static_cast<RE_select_map*>(block)->bitmap); break;
    case kReEtParBlock: {
      auto* b = static_cast<RE_etpar_blk*>(block);
      free(b->buffer);
      free(b->err);
      break;
    }
    case kReNavBlock: {
      auto* b = static_cast<RE_nav_blk*>(block);
      free(b->headword);
      free(b->err);
      break;
    }
    // The attached token block is not freed here; the format block merely refers to it and its
    // owner has to close it.
    case kReFormatBlock: {
      auto* b = static_cast<RE_format_blk*>(block);
      free(b->output);
      free(b->err);
      break;
    }
    case kReConceptBlock: {
      auto* b = static_cast<RE_concept_blk*>(block);
      for (unsigned char* buffer : b->buffers) free(buffer);
      free(b->err);
      break;
    }
    case kReXrefBlock: {
      auto* b = static_cast<RE_xref_blk*>(block);
      free(b->result);
      free(b->err);
      break;
    }
    case kRePdBlock: free(static_cast<RE_pd_blk*>(block)->err); break;
    case kRePdEditBlock: free(static_cast<RE_pdedit_blk*>(block)->err); break;
    // An unknown id returns before the final free, so the block itself is left alone.
    default: return;
  }
  free(block);
}

// REmemory checks this list before it dispatches. A new kind of block needs its id here as well as
// cases in make_block, free_block and reset_block.
bool known_id(uint16_t id) {
  switch (id) {
    case kReAppBlock: case kReDbBlock: case kReIdxLstBlock: case kReEntLstBlock:
    case kReEntBlock: case kReTokenBlock: case kReSearchBlock: case kReStrTabBlock:
    case kReSelectMap: case kReEtParBlock: case kReNavBlock: case kReFormatBlock:
    case kReConceptBlock: case kReXrefBlock: case kRePdBlock: case kRePdEditBlock:
      return true;
    default:
      return false;
  }
}

// Makes a block of `id` against `owner` (already checked); null when memory
// ran out (nothing stays allocated).
void* make_block(uint16_t id, void* owner, uint16_t count) {
  // The owner's type depends on the id: none for an application block, an application block for a
  // database block, and a database block for the rest.
  RE_db_blk* db = id == kReAppBlock || id == kReDbBlock ? nullptr : static_cast<RE_db_blk*>(owner);
  if (db != nullptr) count = default_count(id, count, db);
  void* made = nullptr;
  bool ok = false;
  switch (id) {
    case kReAppBlock: {
      auto* b = make_zero<RE_app_blk>();
      made = b;
      // Here and in the cases below, the && chain allocates from left to right and stops at the
      // first null, leaving ok false and the later pointers null for free_block.
      ok = b && (b->err = make_zero<RE_err_rec>());
      break;
    }
    case kReDbBlock: {
      auto* b = make_zero<RE_db_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) && (b->secondPath = make_zero<RE_path_rec>());
      if (ok) b->applicationId = static_cast<RE_app_blk*>(owner)->applicationId;
      break;
    }
    case kReIdxLstBlock: {
      auto* b = make_zero<RE_idxlst_blk>();
      made = b;
      // The work area is 4 bytes long, and reset_block clears exactly that many.
      ok = b && (b->err = make_zero<RE_err_rec>()) && (b->workArea = make_zero<uint8_t>(4)) &&
           make_idxlst_buffers(b, db, count);
      break;
    }
    case kReEntLstBlock: {
      auto* b = make_zero<RE_entlst_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) && make_entlst_buffers(b, db, count);
      break;
    }
    case kReEntBlock: {
      auto* b = make_zero<RE_ent_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) && make_ent_buffers(b, db, count);
      break;
    }
    case kReTokenBlock: {
      auto* b = make_zero<RE_token_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) && make_token_buffers(b, db, count);
      break;
    }
    case kReSearchBlock: {
      auto* b = make_zero<RE_search_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) && make_search_buffers(b, db, count);
      break;
    }
    case kReStrTabBlock: {
      auto* b = make_zero<RE_strtab_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) &&
           (b->buffer = make_zero<unsigned char>(size_t{db->stringTableSize} + 1));
      if (ok) {
        b->stamp = db->stamp;
        b->bufferSize = db->stringTableSize;
      }
      break;
    }
    case kReSelectMap: {
      auto* b = make_zero<RE_select_map>();
      made = b;
      // A negative entry count is taken as 0, since converting it to size_t would ask for an
      // enormous bitmap.
      size_t entries = db->entryCount < 0 ? 0 : static_cast<size_t>(db->entryCount);
      // The added byte gives room for bit numbers from 0 up to the entry count itself: 8 entries
      // give 2 bytes, and 1000 give 126.
      ok = b && (b->bitmap = make_zero<uint8_t>(entries / 8 + 1));
      if (ok) b->stamp = db->stamp;
      break;
    }
    case kReEtParBlock: {
      auto* b = make_zero<RE_etpar_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) &&
           (b->buffer = make_zero<unsigned char>(headword_size(db)));
      break;
    }
    case kReNavBlock: {
      auto* b = make_zero<RE_nav_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) &&
           (b->headword = make_zero<unsigned char>(headword_size(db)));
      if (ok) {
        b->stamp = db->stamp;
        b->bufferSize = db->longestHeadword;
      }
      break;
    }
    case kReFormatBlock: {
      // The tokens pointer starts out null, and reset_block refuses the block until a token block
      // has been attached to it.
      auto* b = make_zero<RE_format_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) && (b->output = make_zero<unsigned char>(count));
      if (ok) b->outputSize = count;
      break;
    }
    case kReConceptBlock: {
      auto* b = make_zero<RE_concept_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>());
      // The loop ends at the first failed buffer; those already made are released through
      // free_block below.
      for (int i = 0; ok && i < 5; ++i) ok = (b->buffers[i] = make_zero<unsigned char>(kConceptSizes[i]));
      break;
    }
    case kReXrefBlock: {
      auto* b = make_zero<RE_xref_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>()) && (b->result = make_zero<unsigned char>(count));
      if (ok) b->resultSize = count;
      break;
    }
    case kRePdBlock: {
      auto* b = make_zero<RE_pd_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>());
      if (ok) {
        // The ids are copied from the database at this moment, so they do not follow later changes
        // to its block.
        b->applicationId = db->applicationId;
        b->handleId = db->handleId;
      }
      break;
    }
    case kRePdEditBlock: {
      auto* b = make_zero<RE_pdedit_blk>();
      made = b;
      ok = b && (b->err = make_zero<RE_err_rec>());
      break;
    }
    default:
      break;
  }
  // Releases whatever was built, so a null result leaves nothing for the caller to free.
  if (!ok) {
    free_block(id, made);
    return nullptr;
  }
  return made;
}

// Resets a block; false when the block had to be released (or the reset is
// refused, `released` then false).
int32_t reset_block(void** slot, void* owner, uint16_t id, uint16_t count) {
  // The result is kReOk or kReError. After kReError a null *slot means the block was released or
  // was null to begin with; otherwise the old block is still there and was not changed.
  void* block = *slot;
  if (block == nullptr) return kReError;
  RE_db_blk* db = nullptr;
  // These kinds have sizes or stamps that come from the database, so they need a valid owner. The
  // count is resolved now because the cases below compare it with the current capacity.
  switch (id) {
    case kReIdxLstBlock: case kReEntLstBlock: case kReEntBlock: case kReTokenBlock:
    case kReSearchBlock: case kReStrTabBlock: case kReNavBlock: case kReFormatBlock:
      db = database_owner(owner);
      if (db == nullptr) return kReError;
      count = default_count(id, count, db);
      break;
    default:
      break;
  }
  // Used when new buffers could not be made after the old ones were freed. The error record goes
  // with the block, so the return value and the null slot are all that tell the caller.
  auto release = [&]() {
    free_block(id, block);
    *slot = nullptr;
    return kReError;
  };
  switch (id) {
    // These two kinds cannot be reset; the caller has to close the block and open another.
    case kReAppBlock:
    case kReXrefBlock:
      return kReError;
    // Accepted without doing anything: the contents stay as they are, including the bits of a
    // selection map.
    case kReSelectMap:
    case kRePdBlock:
    case kRePdEditBlock:
      return kReOk;
    case kReDbBlock: {
      auto* b = static_cast<RE_db_blk*>(block);
      // The path is dropped and not freed, because the block does not own it. applicationId and
      // the secondPath record are kept.
      b->path = nullptr;
      b->requestedMask = 0;
      b->databaseType = 0;
      b->factFlags = 0;
      b->language = 0;
      b->attributes = 0;
      b->stamp = 0;
      b->handleId = 0;
      b->entryCount = 0;
      b->entryChunkSize = b->longestIndexWord = b->longestHeadword = 0;
      b->entryListSize = b->stringTableSize = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReIdxLstBlock: {
      auto* b = static_cast<RE_idxlst_blk*>(block);
      // The buffers are reused while the stamp and capacity still match. A block opened with the
      // default of 20 keeps them on a reset with count 0 or 20, and gets new ones for 50.
      if (b->stamp != db->stamp || b->capacity != count) {
        free_idxlst_buffers(b);
        if (!make_idxlst_buffers(b, db, count)) return release();
      }
      b->state16[0] = b->state16[1] = 0;
      b->state32 = 0;
      b->count = 0;
      memset(b->workArea, 0, 4);
      // Zeroing the first byte makes the string empty; when the buffers are reused, older bytes
      // stay behind it.
      b->word[0] = 0;
      b->results[0] = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReEntLstBlock: {
      auto* b = static_cast<RE_entlst_blk*>(block);
      // The word sizes are compared too, because the spacing of the headword slots and the length
      // of the second word buffer depend on them.
      if (b->stamp != db->stamp || b->capacity != count || b->wordSize != db->longestHeadword ||
          b->secondSize != db->longestIndexWord) {
        free_entlst_buffers(b);
        if (!make_entlst_buffers(b, db, count)) return release();
      }
      b->stateA = b->stateC = 0;
      b->stateB = 0;
      b->stateD = 0;
      // The items themselves are not wiped when the buffers are reused; their headword pointers
      // must survive, as they are set just in make_entlst_buffers.
      b->count = 0;
      b->word[0] = 0;
      b->second[0] = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReEntBlock: {
      auto* b = static_cast<RE_ent_blk*>(block);
      if (b->stamp != db->stamp || b->chunkSize != count) {
        free_ent_buffers(b);
        if (!make_ent_buffers(b, db, count)) return release();
      }
      b->entry = 0;
      b->savedPosition = 0;
      b->positionFree = 0;
      b->state16[0] = b->state16[1] = b->state16[2] = 0;
      b->state32 = 0;
      b->textLength = 0;
      b->text[0] = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReTokenBlock: {
      auto* b = static_cast<RE_token_blk*>(block);
      if (b->stamp != db->stamp || b->capacity != count) {
        free_token_buffers(b);
        if (!make_token_buffers(b, db, count)) return release();
      }
      b->state16 = 0;
      b->state32 = 0;
      // Clears the first token alone; later ones keep their old contents if the array is reused.
      b->tokens[0] = RE_token{};
      REErrClear(b->err);
      return kReOk;
    }
    case kReSearchBlock: {
      auto* b = static_cast<RE_search_blk*>(block);
      if (b->stamp != db->stamp || b->capacity != count || b->textSize != db->longestHeadword) {
        // The query buffer survives this call, and make_search_buffers then finds it non-null and
        // leaves it in place.
        free_search_buffers(b, true);
        if (!make_search_buffers(b, db, count)) return release();
      }
      b->state8 = 0;
      b->state16 = 0;
      b->state32[0] = b->state32[1] = 0;
      b->count = 0;
      b->query[0] = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReStrTabBlock: {
      auto* b = static_cast<RE_strtab_blk*>(block);
      if (b->stamp != db->stamp || b->bufferSize != db->stringTableSize) {
        // The old buffer is freed before the new one is requested. If that request fails, buffer
        // holds null and release can free the rest of the block.
        free(b->buffer);
        b->buffer = make_zero<unsigned char>(size_t{db->stringTableSize} + 1);
        if (b->buffer == nullptr) return release();
        b->stamp = db->stamp;
        b->bufferSize = db->stringTableSize;
      }
      memset(b->state16, 0, sizeof b->state16);
      b->buffer[0] = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReNavBlock: {
      auto* b = static_cast<RE_nav_blk*>(block);
      if (b->stamp != db->stamp || b->bufferSize != db->longestHeadword) {
        free(b->headword);
        b->headword = make_zero<unsigned char>(headword_size(db));
        if (b->headword == nullptr) return release();
        b->stamp = db->stamp;
        b->bufferSize = db->longestHeadword;
      }
      // REnav rejects an entry number below 1, so a starting entry must be set again after a
      // reset.
      b->entry = 0;
      b->state32[0] = b->state32[1] = 0;
      b->flag = 0;
      b->headword[0] = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReEtParBlock: {
      auto* b = static_cast<RE_etpar_blk*>(block);
      // These pointers are borrowed, so they are cleared without being freed. The block keeps its
      // own buffer, which is why this case needs no owner.
      b->database = nullptr;
      b->listWord = nullptr;
      b->listItems = nullptr;
      b->itemCount = 0;
      b->entryIndex = 0;
      b->flag = 0;
      b->buffer[0] = 0;
      REErrClear(b->err);
      return kReOk;
    }
    case kReFormatBlock: {
      auto* b = static_cast<RE_format_blk*>(block);
      if (b->tokens == nullptr) return kReError;
      // The attached token block takes over the database's stamp without new buffers, as their
      // sizes depend on its capacity and not on the database.
      if (b->tokens->stamp != db->stamp) b->tokens->stamp = db->stamp;
      // The output buffer is replaced on every reset, even when its size stays the same.
      free(b->output);
      b->output = make_zero<unsigned char>(count);
      if (b->output == nullptr) return release();
      // The assignment below zeroes the whole block, so the pointers that must outlive it are
      // saved first. Losing output or err would leak them, and losing tokens would make the next
      // reset fail.
      RE_token_blk* tokens = b->tokens;
      RE_err_rec* err = b->err;
      unsigned char* output = b->output;
      *b = RE_format_blk{};
      b->output = output;
      b->outputSize = count;
      b->err = err;
      b->tokens = tokens;
      REErrClear(b->err);
      return kReOk;
    }
    case kReConceptBlock: {
      // A fresh block takes the place of the old one, which is released.
      void* fresh = make_block(id, owner, count);
      // The old block is released after the new one exists, so running out of memory leaves the
      // caller with the block it had. On success the address changes, and copies of the old
      // pointer become invalid.
      if (fresh == nullptr) return kReError;
      free_block(id, block);
      *slot = fresh;
      return kReOk;
    }
    default:
      return kReError;
  }
}

}  // namespace

// Entry point for the life of a block: open makes one and stores it in *slot, reset brings it back
// to its empty state, and close frees it. The engine lock is held for the whole call. Closing a
// database block does not close blocks made against it.
int32_t REmemory(void** slot, void* owner, uint16_t id, uint16_t command, uint16_t count) {
  EngineGuard guard(engine_mutex());
  if (slot == nullptr || !known_id(id)) return kReError;
  switch (command) {
    case kCmdOpen: {
      if (id == kReAppBlock) {
        // no owner
      } else if (id == kReDbBlock) {
        // An application block needs an applicationId of at least 1 before databases can be made
        // under it.
        auto* app = static_cast<RE_app_blk*>(owner);
        if (app == nullptr || app->applicationId < 1) return kReError;
      } else if (database_owner(owner) == nullptr) {
        return kReError;
      }
      // These blocks have no caller-chosen size, so a count other than 0 is refused.
      if ((id == kReSelectMap || id == kRePdBlock || id == kRePdEditBlock) && count != 0)
        return kReError;
      // *slot is written on success alone. Whatever it held before is overwritten and not freed,
      // so an earlier block must be closed first.
      void* block = make_block(id, owner, count);
      if (block == nullptr) return kReError;
      *slot = block;
      return kReOk;
    }
    case kCmdReset:
      return reset_block(slot, owner, id, count);
    case kCmdClose:
      // Closing an empty slot succeeds for these four kinds and is an error for the others.
      if (*slot == nullptr) {
        return id == kReSelectMap || id == kReXrefBlock || id == kRePdBlock || id == kRePdEditBlock
                   ? kReOk
                   : kReError;
      }
      free_block(id, *slot);
      // For the other ids *slot keeps the old address, which the caller must not use or close
      // again.
      if (id == kReXrefBlock) *slot = nullptr;
      return kReOk;
    default:
      return kReError;
  }
}
