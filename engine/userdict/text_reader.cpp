// Reading a text dictionary (word list or header form) into its store.
//
// A dictionary is read whole or not at all: a line that the reader could not
// take whole (too long, a word of more than 64 letters, a field out of bounds,
// binary bytes) fails the open, so the file is never saved back in a form
// that lost part of it.
#include <cstdlib>
#include <cstring>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/support/text.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Working buffers of one read.
struct ReadBuffers {
  // A line holds up to kPdMaxLine bytes; the extra byte is for the NUL that finish_line puts at
  // its end.
  char line[kPdMaxLine + 1];
  unsigned char word[kPdWordBufferSize];
  unsigned char replacement[kPdReplacementLength + 1];
  char data[2 * kPdDataBytes + 1];
  unsigned char piece[kPdReadPiece];
};

// The digits above 9 are capitals, as the writer puts them out: 'A' is 65 and gives 65 - 55 = 10,
// 'F' gives 15.
unsigned char hex_value(char c) {
  return static_cast<unsigned char>(c >= '0' && c <= '9' ? c - '0' : c - 55);
}

// Gathers bytes into lines and adds each entry line to the slot's store. The line so far lives in
// the buffers and in length_, so a line may straddle two calls of feed. Feed the pieces in order,
// then call finish once. After a false answer the status already holds the code and the read is
// over.
class TextReader {
 public:
  TextReader(PdDbRequest* request, DictionarySlot* slot, ReadBuffers* buffers)
      : request_(request), slot_(slot), b_(buffers) {}

  // Feeds bytes of the file; false once the read has ended with an error.
  bool feed(const unsigned char* bytes, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      unsigned char c = bytes[i];
      // A line end swallows one more CR or LF right after it, so CR LF ends one line even when the
      // pair is split between two pieces. Two LF bytes also collapse, which loses nothing because
      // blank lines are skipped.
      if (pendingEnd_) {
        pendingEnd_ = false;
        if (c == '\r' || c == '\n') continue;
      }
      if (c == '\r' || c == '\n') {
        pendingEnd_ = true;
        if (!finish_line()) return false;
        continue;
      }
      // The test comes before the store, so length_ never passes kPdMaxLine. A line of exactly
      // kPdMaxLine bytes is still taken if its line end or the end of the file comes next.
      if (length_ == kPdMaxLine) return fail(kPdLongLine);
      // A NUL would cut the line short for the string functions, so it is remembered here and the
      // line is refused in finish_line.
      if (c == 0) binary_ = true;
      b_->line[length_++] = static_cast<char>(c);
    }
    return true;
  }

  // Ends the file: the last line needs no line end.
  bool finish() {
    // A file that ends with a line end leaves length_ at 0, and nothing is added twice. An empty
    // word list passes, but an empty file of type kPdTypeText fails for want of a header.
    if (!finish_line()) return false;
    if (slot_->type == kPdTypeText && !headerSeen_) return fail(kPdBadHeader);
    return true;
  }

  uint16_t warning() const { return warning_; }

 private:
  bool fail(uint16_t code) {
    pd_fail(request_->status, code);
    return false;
  }
  void note(uint16_t code) {
    // The first warning in the order 5152, 5158, 5156 is reported.
    static constexpr uint16_t kOrder[] = {kPdStoreLow, kPdReplacementDropped, kPdStoreGrew};
    // A lower rank wins. The starting value 0 is not in the list and ranks 3, so the first warning
    // replaces it. After kPdStoreGrew (2), kPdStoreLow (0) takes over, but not the other way
    // round.
    auto rank = [](uint16_t w) {
      for (int i = 0; i < 3; ++i)
        if (kOrder[i] == w) return i;
      return 3;
    };
    if (rank(code) < rank(warning_)) warning_ = code;
  }

  bool finish_line() {
    // The line state is copied and reset before any return, so the next line starts clean.
    const int length = length_;
    length_ = 0;
    const bool binary = binary_;
    binary_ = false;
    if (length == 0) return true;
    b_->line[length] = 0;
    if (slot_->type == kPdTypeText && !headerSeen_) {
      // 303 is the success answer of PDashead. It fills the slot's language, hyphen character and
      // data size, which entry_line needs, so the first line that is not blank must be the header.
      if (binary || PDashead(b_->line, request_) != 303) return fail(kPdBadHeader);
      headerSeen_ = true;
      return true;
    }
    if (binary) return fail(kPdBadEntryLine);
    return entry_line(length);
  }

  // Turns one line into a store entry: split the fields, convert the characters, strip the hyphen
  // marks, note the capitals, fold them, add. Each step works in place on the word left by the one
  // before, so the order matters.
  bool entry_line(int length) {
    uint8_t hasReplacement = 0;
    uint8_t negative = 0;
    uint16_t replacementLength = 0;
    unsigned char data[kPdDataBytes] = {};
    if (slot_->type == kPdTypeText) {
      if (PDasparse(b_->line, b_->word, &hasReplacement, &negative, b_->replacement,
                    &replacementLength, slot_->dataBytes, b_->data) != 0)
        return fail(kPdBadEntryLine);
      // Two digits make one byte, and a missing last digit counts as 0: with two data bytes, "4A7"
      // gives 0x4A and 0x70. An absent field leaves the text empty, so the bytes keep their zeros.
      for (int i = 0; i < slot_->dataBytes && b_->data[2 * i] != 0; ++i) {
        unsigned char high = hex_value(b_->data[2 * i]);
        unsigned char low = b_->data[2 * i + 1] != 0 ? hex_value(b_->data[2 * i + 1]) : 0;
        data[i] = static_cast<unsigned char>(high * 16 + low);
      }
    } else {
      // This limit counts the hyphen marks too and guards the copy below, which also takes the
      // NUL. The limit on letters alone comes after PDhypstrip.
      if (length > kPdMarkedWordLength) return fail(kPdBadEntryLine);
      std::memcpy(b_->word, b_->line, static_cast<size_t>(length) + 1);
    }

    const int16_t wordBytes = static_cast<int16_t>(std::strlen(reinterpret_cast<char*>(b_->word)));
    if (wordBytes > 0 && SLchcnv(b_->word, wordBytes, b_->word, 1, slot_->language) != 0)
      return fail(kPdNoConversion);
    const int letters = PDhypstrip(b_->word, &slot_->hyphenMask, slot_->hyphenChar);
    if (letters > kPdWordLength) return fail(kPdBadEntryLine);
    // An entry without letters is passed over without an error and is not counted. It must leave
    // here, because SLcap below is given letters - 1 as its last index.
    if (letters == 0) return true;
    const uint32_t* attributes = attributes_of(slot_->language);
    uint32_t capitalMap[2];
    // The capitals must be recorded before the loop below turns them into small letters, or the
    // word's own spelling would be lost.
    const uint8_t capitalClass = static_cast<uint8_t>(
        SLcap(b_->word, 0, static_cast<int16_t>(letters - 1), capitalMap, attributes));
    for (int i = 0; i < letters; ++i) {
      if (attributes[b_->word[i]] & kAttrCapital) b_->word[i] = static_cast<unsigned char>(b_->word[i] + 32);
    }
    slot_->ram->changed = 0;
    const int32_t answer =
        PDadd(slot_, b_->word, static_cast<int8_t>(negative), static_cast<int8_t>(hasReplacement),
              b_->replacement, static_cast<int16_t>(replacementLength), &slot_->hyphenMask,
              capitalMap, capitalClass, slot_->did, data);
    // The three warnings let the read go on and the entry is counted. Any other answer but 0 ends
    // the read and becomes its failure code.
    switch (answer) {
      case 0: break;
      case kPdStoreLow:
      case kPdStoreGrew:
      case kPdReplacementDropped: note(static_cast<uint16_t>(answer)); break;
      default: return fail(static_cast<uint16_t>(answer));
    }
    ++slot_->entryCount;
    return true;
  }

  PdDbRequest* request_;
  DictionarySlot* slot_;
  ReadBuffers* b_;
  int length_ = 0;
  bool pendingEnd_ = false;
  bool binary_ = false;
  bool headerSeen_ = false;
  uint16_t warning_ = 0;
};

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Answers 0, or 8 when nothing could be read or a line failed. Entries added before a failing line
// are not taken out here.
int32_t PDreadas(PdDbRequest* request) {
  DictionarySlot* slot = open_slot(request->did);
  if (slot == nullptr || slot->ram == nullptr ||
      (slot->type != kPdTypeWordList && slot->type != kPdTypeText))
    return 8;
  int32_t handle = -1;
  // A caller's handle is moved to the offset but never closed here; a handle opened here is closed
  // on every path.
  const bool callers = request->useHandle != 0;
  if (callers) {
    handle = request->handle;
    if (SLSeek(handle, request->offset, 0) != 0) {
      pd_fail(request->status, kPdSeekFailed);
      return 8;
    }
  } else if (SLOpen(request->dir, request->name, &handle, kSlOpenReadOnly) != 0) {
    pd_fail(request->status, kPdOpenFailed);
    return 8;
  }
  auto* buffers = static_cast<ReadBuffers*>(std::malloc(sizeof(ReadBuffers)));
  if (buffers == nullptr) {
    if (!callers) SLClose(handle);
    pd_fail(request->status, kPdNoMemory);
    return 8;
  }

  TextReader reader(request, slot, buffers);
  bool ok = true;
  uint32_t remaining = request->length;
  // A request length of 0 reads to the end of the file; otherwise at most that many bytes are
  // taken. A file that ends sooner is no error.
  for (;;) {
    uint32_t want = kPdReadPiece;
    if (request->length != 0) {
      if (remaining == 0) break;
      if (remaining < want) want = remaining;
    }
    uint32_t got = 0;
    if (SLFRead(handle, want, buffers->piece, &got) != 0) {
      pd_fail(request->status, kPdReadFailed);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!reader.feed(buffers->piece, got)) {
      ok = false;
      break;
    }
    // Counts what came, not what was asked for, so a short read is followed by another for the
    // rest.
    if (request->length != 0) remaining -= got;
  }
  if (ok) ok = reader.finish();
  if (!callers) SLClose(handle);
  std::free(buffers);
  if (!ok) return 8;
  // The store now matches the file, so the adds made by the read do not count as changes.
  slot->ram->changed = 0;
  if (reader.warning() != 0) pd_warn(request->status, reader.warning());
  return 0;
}
