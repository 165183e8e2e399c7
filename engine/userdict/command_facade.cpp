// ICpd: the proofing engine's commands on its user dictionaries, turned into
// the engine's own requests.
#include "engine/userdict/command_facade.h"

#include <cstring>

#include "engine/support/charset.h"
#include "engine/userdict/spell_context.h"
#include "engine/support/suggestions.h"
#include "engine/support/text.h"
#include "engine/support/word_shape.h"
#include "engine/userdict/applications.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/edit_requests.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/table.h"
#include "engine/userdict/change_count.h"

// Until the word layer supplies its records, commands that need them fail.
__attribute__((weak)) int32_t ICpdWordLayer(IcRequest* /*wordRequest*/, IcPdWordLayer* /*layer*/) {
  // A strong definition elsewhere replaces this one when the program is linked. With the default
  // in place, ICpd answers 8 for commands 1, 2, 4 to 8 and 10 and sets no status.
  return 8;
}

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// The word layer keeps a batch of 20 entries.
constexpr uint16_t kWordLayerBatch = 20;

// Replaces the whole status, so the last copy wins. An add relies on this: the lookup's status
// goes into the block first, and the edit's status then takes its place.
void copy_status(IcPdRequest* command, const PdStatus& status) { command->status = status; }

int32_t failed(IcPdRequest* command, uint16_t code) {
  pd_fail(command->status, code);
  return 8;
}

template <size_t N>
bool copy_name(char (&target)[N], const char* source, size_t sourceSize) {
  // A source with no NUL counts as sourceSize bytes, so nothing past the field is read. A name
  // that leaves no room for the NUL is refused with the target untouched, because a shortened name
  // could mean another file.
  const size_t n = strnlen(source, sourceSize);
  if (n >= N) return false;
  std::memcpy(target, source, n);
  target[n] = 0;
  return true;
}

// The word of commands 1 and 2, prepared for the edit request.
struct PreparedWord {
  // The letters without hyphens and in lower case. The capitals live on only in caseClass and
  // capitalMap, the hyphens only in mask.
  unsigned char word[kPdWordBufferSize];
  uint8_t caseClass;
  uint32_t capitalMap[2];
  HyphenMask mask;
};

// Answers 0, 4 or 8, which edit_word passes on unchanged. The steps build on each other: the
// punctuation goes first, then the hyphens, and only the bare letters are classed by case, so that
// capital positions count letters and not marks.
int32_t prepare_word(IcPdRequest* command, const IcPdWordLayer& layer,
                     const uint32_t* attributes, PreparedWord* out) {
  // A full field without a NUL is refused here, since the strlen below and the in-place strip need
  // the end mark.
  if (strnlen(reinterpret_cast<const char*>(command->word), sizeof command->word) ==
      sizeof command->word) {
    pd_fail(command->status, kPdBadWord);
    return 8;
  }
  unsigned char* text = command->word;
  unsigned char part[kPdWordBufferSize];
  if (layer.splitPunctuation) {
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t flags = 0;
    // The answer 4 comes back without a status being set, so a caller has to tell it from 8 by the
    // return value.
    if (SLpar(command->word, &first, &last, &flags, attributes) != 0) return 4;
    if (layer.wordFirst != nullptr) *layer.wordFirst = static_cast<int16_t>(first);
    if (layer.wordLast != nullptr) *layer.wordLast = static_cast<int16_t>(last);
    const size_t length = std::strlen(reinterpret_cast<const char*>(command->word));
    // Both positions are inclusive: first 1 and last 4 copy four bytes and put the NUL at part[4].
    // The order test comes first, as a last before first would make the copied length zero or
    // negative.
    if (last < first || last >= length || last - first + 1 > kPdMarkedWordLength) {
      pd_fail(command->status, kPdBadWord);
      return 8;
    }
    std::memcpy(part, command->word + first, static_cast<size_t>(last - first + 1));
    part[last - first + 1] = 0;
    text = part;
  }
  // The strip works in place. Without punctuation splitting, text is the caller's own
  // command->word, which loses its hyphens here; with splitting, only the copy in part changes.
  const int letters = ICpdHypStrip(text, &out->mask, command->hyphenChar);
  if (letters > kPdWordLength) {
    pd_fail(command->status, kPdBadWord);
    return 8;
  }
  // The last position is inclusive too, so a word of five letters is classed over positions 0 to
  // 4.
  out->caseClass = static_cast<uint8_t>(
      SLcap(text, 0, static_cast<int16_t>(letters - 1), out->capitalMap, attributes));
  for (int i = 0; i < letters; ++i) {
    const unsigned char c = text[i];
    // In the engine's character set a capital lies 32 below its small letter, as 'A' 65 and 'a'
    // 97. Only the copy is lowered; text keeps its capitals.
    out->word[i] = (attributes[c] & kAttrCapital) ? static_cast<unsigned char>(c + 32) : c;
  }
  out->word[letters] = 0;
  return 0;
}

// True when the word request's hits hold the word with the same capitalisation.
bool already_present(const PdWordRequest* request, const PreparedWord& word) {
  // The count is brought into the range 0 to capacity because it indexes batch below.
  int hits = request->count < 0 ? 0 : request->count;
  if (hits > request->capacity) hits = request->capacity;
  for (int k = 0; k < hits; ++k) {
    const PdWordEntry* hit = request->batch[k];
    if (hit == nullptr) continue;
    // Class 3 is decided by the two capital map words, every other class by the class number
    // alone. A word stored with class 1 is therefore no duplicate of the same letters in class 2,
    // and both may stand in the dictionary.
    if (word.caseClass == 3) {
      if (hit->capitalMap[0] == word.capitalMap[0] && hit->capitalMap[1] == word.capitalMap[1])
        return true;
    } else if (hit->caseClass == word.caseClass) {
      return true;
    }
  }
  return false;
}

// An add first looks the word up in the target dictionary and gives way to an entry with the same
// capitals; a delete goes straight to PDedit. Both need the spell state's application, which ICpd
// sets beforehand.
int32_t edit_word(IcPdRequest* command, const IcPdWordLayer& layer, const uint32_t* attributes) {
  PreparedWord prepared{};
  const int32_t prepare = prepare_word(command, layer, attributes, &prepared);
  if (prepare != 0) return prepare;
  PdEditRequest edit{};
  edit.application = layer.spellState->userDictionaryApplication;
  edit.hyphenChar = command->hyphenChar;
  edit.hyphenPoints = prepared.mask;
  edit.caseClass = prepared.caseClass;
  edit.capitalMap[0] = prepared.capitalMap[0];
  edit.capitalMap[1] = prepared.capitalMap[1];
  // The request only points into prepared, which must therefore outlive the PDedit calls below.
  edit.word = prepared.word;
  edit.did = command->did;
  edit.negative = command->negative;
  if (command->replacementLength != 0) {
    edit.replacement = command->replacement;
    // A length over the limit becomes -1 instead of being narrowed, since a plain cast would give
    // an arbitrary value: 40000 would turn into -25536.
    edit.replacementLength = command->replacementLength > kPdReplacementLength
                                 ? static_cast<int16_t>(-1)
                                 : static_cast<int16_t>(command->replacementLength);
  }

  if (command->command == kIcPdAdd) {
    PdWordRequest* request = layer.wordRequest;
    request->capacity = kWordLayerBatch;
    request->did = command->did;
    request->application = edit.application;
    request->hyphenChar = command->hyphenChar;
    request->hyphenPoints = prepared.mask;
    request->caseClass = prepared.caseClass;
    request->capitalMap[0] = prepared.capitalMap[0];
    request->capitalMap[1] = prepared.capitalMap[1];
    // The request is shared with the acceptance test, which narrows it:
    // the duplicate test looks at every entry of the one dictionary.
    request->languageMask = 0xFFFFFFFFu;
    request->selection = 0;
    request->excludeBits1 = request->excludeBits2 = 0;
    request->wantByte3 = 0;
    request->wantWord = 0;
    request->minTag = 0;
    std::memcpy(request->word, prepared.word, std::strlen(reinterpret_cast<char*>(prepared.word)) + 1);
    // A word that is absent (5112) is what an add expects.
    if (PDword(request, kPdKindLookup, kPdOpBegin) == 8) {
      copy_status(command, request->status);
      return 8;
    }
    copy_status(command, request->status);
    if (already_present(request, prepared)) return failed(command, kPdDuplicate);
    if (PDedit(&edit, kPdEditAdd) != 0) {
      copy_status(command, edit.status);
      return 8;
    }
  } else if (PDedit(&edit, kPdEditDelete) != 0) {
    copy_status(command, edit.status);
    return 8;
  }
  copy_status(command, edit.status);
  // Recomputed after an add and after a delete, as the one may bring in the first negative entry
  // and the other take away the last. A failed edit returns earlier and leaves the flag alone.
  layer.spellState->negativesPresent = static_cast<uint8_t>(PDchknegs());
  return 0;
}

// Starts or ends a listing on the word layer's shared request; next_batch does the fetching in
// between. The command's status is written only on failure.
int32_t list_command(IcPdRequest* command, const IcPdWordLayer& layer, uint16_t kind,
                     uint16_t operation) {
  PdWordRequest* request = layer.wordRequest;
  // Only the start sets the batch size, held to the 20 entries the word layer has room for: a
  // capacity of 50 becomes 20, while 7 stays 7.
  if (operation == kPdOpBegin)
    request->capacity = command->capacity < kWordLayerBatch ? command->capacity : kWordLayerBatch;
  request->did = command->did;
  request->application = command->application;
  if (PDword(request, kind, operation) != 0) {
    copy_status(command, request->status);
    return 8;
  }
  return 0;
}

int32_t next_batch(IcPdRequest* command, const IcPdWordLayer& layer,
                   const uint32_t* attributes) {
  PdWordRequest* request = layer.wordRequest;
  request->hyphenChar = command->hyphenChar;
  request->did = command->did;
  request->application = command->application;
  if (PDword(request, kPdKindSortedListing, kPdOpNext) != 0) {
    copy_status(command, request->status);
    return 8;
  }
  // Points the spell state's list at the word layer's suggestion buffers, with limits equal to
  // their sizes, 20 offsets and 240 bytes, and zeroes the counters so that suggestions for an
  // earlier word are no longer counted.
  SfState* state = layer.spellState;
  state->listText = layer.suggestionBuffer;
  state->listOffsets = layer.suggestionIndex;
  state->listMax = 20;
  state->listSize = 240;
  SFlstini(&state->listWords, &state->listUsed, state->listText, state->listOffsets);
  if (layer.suggestionCount != nullptr) *layer.suggestionCount = 0;
  if (layer.suggestionBytes != nullptr) *layer.suggestionBytes = 0;

  const int count = request->count < 0 ? 0 : request->count;
  // A null results array is accepted only for an empty batch. This failure sets no status.
  if (count > 0 && command->results == nullptr) return 8;
  for (int k = 0; k < count; ++k) {
    PdWordEntry* entry = request->batch[k];
    IcPdResult* result = command->results[k];
    // A word of full length may lack a NUL, so the scan stops at kPdWordLength. The result field
    // has 66 bytes and takes such a word with its end mark.
    const int16_t length = static_cast<int16_t>(strnlen(reinterpret_cast<char*>(entry->word), kPdWordLength));
    // Puts the capitals back in the batch entry itself, which is why it must run before the copy.
    SLrecap(entry->word, length, entry->caseClass, entry->capitalMap, 0, attributes);
    std::memcpy(result->word, entry->word, static_cast<size_t>(length));
    result->word[length] = 0;
    result->did = entry->did;
    result->negative = static_cast<int8_t>(entry->negative);
    result->hyphenMask = entry->hyphenPoints;
    result->replacement[0] = 0;
    if (entry->altLength > 0) {
      if (entry->altLength > kPdReplacementLength) return 8;
      // The text is read straight into the result, which holds any text whole.
      PdAltRequest* alt = layer.altRequest;
      // The request's own buffer is put back before the answer is tested. Otherwise a failed read
      // would leave the shared request pointing into the caller's result record.
      unsigned char* buffer = alt->buffer;
      alt->did = entry->did;
      alt->application = request->application;
      alt->altOffset = entry->altOffset;
      alt->altLength = entry->altLength;
      alt->buffer = result->replacement;
      const int32_t read = PDalt(alt);
      alt->buffer = buffer;
      if (read != 0) {
        copy_status(command, alt->status);
        return 8;
      }
      result->replacement[entry->altLength] = 0;
    }
  }
  // Set only once every entry is delivered. After a failure in the middle, the first records are
  // already filled but the count still holds its earlier value.
  command->resultCount = static_cast<uint16_t>(count);
  return 0;
}

// Runs on a request of its own, so the block's fields change only after PDdb succeeds, apart from
// the status. A null layer means the operation does not touch the spell state.
int32_t dictionary_command(IcPdRequest* command, const IcPdWordLayer* layer, uint16_t operation) {
  PdDbRequest request{};
  if (!copy_name(request.name, command->name, sizeof command->name) ||
      !copy_name(request.dir, command->dir, sizeof command->dir) ||
      !copy_name(request.outName, command->outName, sizeof command->outName) ||
      !copy_name(request.outDir, command->outDir, sizeof command->outDir) ||
      !copy_name(request.tempDir, command->tempDir, sizeof command->tempDir))
    return failed(command, kPdOpenFailed);
  request.application = command->application;
  request.type = command->type;
  request.saveForm = command->saveForm;
  request.ramKilobytes = command->ramKilobytes;
  request.language = command->language;
  request.hyphenChar = command->hyphenChar;
  request.did = command->did;
  if (PDdb(&request, operation) != 0) {
    copy_status(command, request.status);
    return 8;
  }
  copy_status(command, request.status);
  if (operation == kPdDbOpenEdit) {
    command->did = request.did;
    // A newly opened dictionary may bring negative entries with it, so the spell state's flag is
    // refreshed at once.
    if (layer != nullptr) layer->spellState->negativesPresent = static_cast<uint8_t>(PDchknegs());
  }
  if (operation == kPdDbClose) command->did = 0;
  command->type = request.type;
  command->saveForm = request.saveForm;
  command->language = request.language;
  command->hyphenChar = request.hyphenChar;
  return 0;
}

// Registering sends application 0 and takes the new number from the answer; removing sends the
// block's number and leaves it there.
int32_t application_command(IcPdRequest* command) {
  PdAppRequest request{};
  uint16_t operation = kPdAppRegister;
  if (command->command == kIcPdRemove) {
    request.application = command->application;
    operation = kPdAppRemove;
  }
  if (PDapp(&request, operation) != 0) {
    copy_status(command, request.status);
    return 8;
  }
  if (operation == kPdAppRegister) command->application = request.application;
  return 0;
}

bool needs_word_layer(uint8_t command) {
  // The range test relies on codes 4 to 8 being consecutive. A command whose case in ICpd uses the
  // layer must be named here, or it would run on a zero-filled layer with null pointers.
  return command == kIcPdAdd || command == kIcPdDelete ||
         (command >= kIcPdListSorted && command <= kIcPdEndStored) || command == kIcPdOpen;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

uint8_t ICpdHypStrip(unsigned char* word, HyphenMask* mask, uint8_t hyphenChar) {
  return PDhypstrip(word, mask, hyphenChar);
}

int32_t ICpd(IcRequest* wordRequest, IcPdRequest* command) {
  // The count moves before the block is looked at, so saves, failed commands and even a null block
  // move it. That costs callers at most a needless renewal of their answers.
  pd_note_change();
  if (command == nullptr) return 8;
  const uint32_t* attributes = attributes_of(command->language);
  // The default is written into the block, so the caller sees '=' afterwards and every request
  // built below gets the same character.
  if (command->hyphenChar == 0) command->hyphenChar = '=';
  IcPdWordLayer layer{};
  const bool withLayer = needs_word_layer(command->command);
  if (withLayer) {
    // Covers the pointers the command functions use without a test; the optional ones, such as
    // suggestionCount, are tested where they are used. This failure sets no status.
    if (wordRequest == nullptr || ICpdWordLayer(wordRequest, &layer) != 0 ||
        layer.spellState == nullptr || layer.wordRequest == nullptr ||
        layer.wordRequest->word == nullptr || layer.wordRequest->batch == nullptr ||
        layer.altRequest == nullptr)
      return 8;
    // Must come before the switch, because edit_word takes its application from the spell state
    // and not from the block.
    layer.spellState->userDictionaryApplication = command->application;
  }
  switch (command->command) {
    case kIcPdAdd:
    case kIcPdDelete: return edit_word(command, layer, attributes);
    case kIcPdListSorted: return list_command(command, layer, kPdKindSortedListing, kPdOpBegin);
    case kIcPdListStored: return list_command(command, layer, kPdKindStorageListing, kPdOpBegin);
    case kIcPdNextBatch: return next_batch(command, layer, attributes);
    case kIcPdEndSorted: return list_command(command, layer, kPdKindSortedListing, kPdOpEnd);
    case kIcPdEndStored: return list_command(command, layer, kPdKindStorageListing, kPdOpEnd);
    case kIcPdOpen: return dictionary_command(command, &layer, kPdDbOpenEdit);
    case kIcPdSaveSorted: return dictionary_command(command, nullptr, kPdDbSaveSorted);
    case kIcPdSaveStored: return dictionary_command(command, nullptr, kPdDbSaveStored);
    case kIcPdClose: return dictionary_command(command, nullptr, kPdDbClose);
    case kIcPdCloseDrop: return dictionary_command(command, nullptr, kPdDbCloseDrop);
    case kIcPdRegister:
    case kIcPdRemove: return application_command(command);
    // Codes without a case, such as 3 and 9, count as done and leave the status as it was.
    default: return 0;
  }
}
