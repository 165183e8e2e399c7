/*
 * Turns a compressed dictionary back into text lines by running a sorted listing through PDword
 * and rewriting its entries. StartWord, next_entry and StopWord drive the listing, and
 * written_word restores the spelling of an entry. PDDecompress lists a dictionary its caller has
 * opened and writes full lines with flags, data and replacement text. DecompOldSD opens its own
 * input through StartDb, writes bare word lines and copies the replacement section. In both, a
 * guard object ends the listing on whichever return is taken, and DecompOldSD's guard then closes
 * the dictionary.
 */
#include "engine/userdict/listing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/support/text.h"
#include "engine/userdict/compiler_files.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/formatted_text.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/replacements.h"
#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int kListingBatch = 20;

// Records the code and answers 8, so a caller can report and leave in one return statement.
int32_t fail(PdCompRequest* request, uint16_t code) {
  pd_fail(request->status, code);
  return 8;
}

// A failed request's status goes into the compiler's, the first error kept.
void take_status(PdCompRequest* request, const PdStatus& status) {
  if (status.statusCode != 0) pd_report(request->status, status.statusClass, status.statusCode);
}

// The listing request: 20 entry records, one delivered per fetch.
struct Listing {
  // StartWord stores the addresses of this object's own arrays in the request, so a started
  // Listing must not be copied or moved. Its users keep it on the heap for that reason's sake and
  // pass a pointer.
  PdWordRequest request{};
  unsigned char word[kPdWordLength + 1] = {};
  PdWordEntry records[kListingBatch] = {};
  PdWordEntry* pointers[kListingBatch] = {};
  bool running = false;
};

// Begins the listing of the dictionary; 0, or 8 with its status in the
// dictionary request's.
int32_t StartWord(Listing* listing, PdDbRequest* dictionary) {
  for (int k = 0; k < kListingBatch; ++k) listing->pointers[k] = &listing->records[k];
  PdWordRequest& r = listing->request;
  r.word = listing->word;
  r.batch = listing->pointers;
  r.did = dictionary->did;
  r.application = dictionary->application;
  r.languageMask = 0xFFFF;
  r.selection = 0;
  r.capacity = 1;
  // When the begin call fails, `running` stays false, so the guard's StopWord does not try to end
  // a listing that never started.
  if (PDword(&r, kPdKindSortedListing, kPdOpBegin) != 0) {
    if (r.status.statusCode != 0) pd_report(dictionary->status, r.status.statusClass, r.status.statusCode);
    return 8;
  }
  listing->running = true;
  return 0;
}

// Does nothing unless a listing is running, so the guards can call it after a failed start or
// after next_entry has already ended the listing.
void StopWord(Listing* listing) {
  if (!listing->running) return;
  PDword(&listing->request, kPdKindSortedListing, kPdOpEnd);
  listing->running = false;
}

// The next entry: 0 one came (in the first record), 5113 the listing is at
// its end (and has been ended), 8 failure.
int32_t next_entry(PdCompRequest* request, Listing* listing) {
  PdWordRequest& r = listing->request;
  // A failed fetch leaves `running` set; the listing is then ended by the guard of the calling
  // function.
  if (PDword(&r, kPdKindSortedListing, kPdOpNext) != 0) {
    take_status(request, r.status);
    return 8;
  }
  if (r.count > 0) return 0;
  // An empty fetch marks the end. The flag is cleared before the end call, so a failing end is not
  // tried a second time by StopWord.
  listing->running = false;
  if (PDword(&r, kPdKindSortedListing, kPdOpEnd) != 0) {
    take_status(request, r.status);
    return 8;
  }
  return kPdListingEnd;
}

// The entry's word as written: capitals back, the file's character set,
// '=' after each letter with a hyphenation point. 0 or 1120.
uint16_t written_word(const PdWordEntry& e, const uint32_t* attributes, unsigned char* word,
                      int* length) {
  int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(e.word), kPdWordLength));
  std::memcpy(word, e.word, static_cast<size_t>(n));
  word[n] = 0;
  // Capitals go back first, because the capital map refers to the stored letters, before
  // conversion changes their bytes.
  if (e.caseClass != 0)
    SLrecap(word, static_cast<int16_t>(n), e.caseClass, e.capitalMap, 0,
            attributes != nullptr ? attributes : attributes_of(e.language));
  if (n > 0 && SLchcnv(word, static_cast<int16_t>(n), word, 0, e.language) != 0)
    return kPdBadConversion;
  // The marks go in last: the mask counts letters, and an inserted '=' would shift the positions
  // that the earlier steps work on. The length grows with the marks, so the buffer has to satisfy
  // PDhypins.
  if (e.hyphenPoints.bits[0] != 0 || e.hyphenPoints.bits[1] != 0)
    n = PDhypins(word, &e.hyphenPoints, '=');
  *length = n;
  return 0;
}

}  // namespace

PdDbRequest* StartDb(PdCompRequest* request, uint8_t which) {
  // Any value of `which` other than 1 selects the second input. The request is allocated zeroed,
  // so fields not set below start at 0.
  const PdCompInput& input = which == 1 ? request->firstInput : request->secondInput;
  auto* db = static_cast<PdDbRequest*>(std::calloc(1, sizeof(PdDbRequest)));
  if (db == nullptr) {
    fail(request, kPdNoMemory);
    return nullptr;
  }
  copy_name(db->name, input.name);
  copy_name(db->outName, input.name);
  copy_name(db->dir, input.dir);
  copy_name(db->outDir, input.dir);
  copy_name(db->tempDir, input.dir);
  db->type = static_cast<int8_t>(input.type);
  db->saveForm = static_cast<int8_t>(input.type);
  db->offset = input.offset;
  db->length = input.length;
  db->application = request->application;
  db->language = request->language;
  db->hyphenChar = request->hyphenChar != 0 ? request->hyphenChar : '=';
  db->handle = kClosedFile;
  db->useHandle = 0;
  db->ramKilobytes = 0;
  const int32_t answer = PDdb(db, kPdDbOpenReadOnly);
  take_status(request, db->status);
  if (answer != 0) {
    // Guarantees a nonzero status code on failure even when the open call reported none of its
    // own.
    if (request->status.statusCode == 0) fail(request, kPdOpenFailed);
    std::free(db);
    return nullptr;
  }
  return db;
}

void StopDb(PdCompRequest* request, PdDbRequest* dictionary) {
  if (dictionary == nullptr) return;
  if (dictionary->did != 0) {
    // The close runs on a copy with a cleared status, so an error left in the dictionary's request
    // from earlier work is not mistaken for a failed close.
    PdDbRequest close = *dictionary;
    close.status = {};
    if (PDdb(&close, kPdDbClose) != 0) take_status(request, close.status);
  }
  std::free(dictionary);
}

int32_t DecompOldSD(PdCompRequest* request, int32_t handle, uint8_t which, uint32_t* headerLength,
                    HeaderValues* values) {
  PdDbRequest* db = StartDb(request, which);
  if (db == nullptr) return 8;
  auto listing = std::make_unique<Listing>();
  // Declared after `listing`, so it is destroyed first, while the Listing still exists. The
  // listing is ended before the dictionary it reads from is closed.
  struct Guard {
    PdCompRequest* request;
    PdDbRequest* db;
    Listing* listing;
    ~Guard() {
      StopWord(listing);
      StopDb(request, db);
    }
  } guard{request, db, listing.get()};
  if (StartWord(listing.get(), db) != 0) {
    take_status(request, db->status);
    return 8;
  }
  HeaderLineRecord head{};
  head.language = db->language;
  head.hyphenChar = '=';
  head.handle = handle;
  uint8_t length = 0;
  if (SLSeek(handle, 0, 0) != 0 || PDWriteOldRDHead(&head, &length) != 0)
    return fail(request, kPdStepFailed);
  *headerLength = length;
  *values = HeaderValues{};
  values->hyphenChar = '=';
  values->language = db->language;

  std::vector<char> line;
  unsigned char word[kPdWordBufferSize];
  for (;;) {
    const int32_t got = next_entry(request, listing.get());
    if (got == 8) return 8;
    if (got == kPdListingEnd) break;
    const PdWordEntry& e = *listing->request.batch[0];
    int n = 0;
    const uint16_t code = written_word(e, attributes_of(e.language), word, &n);
    if (code != 0) return fail(request, code);
    // The older form has no flag, data or replacement fields: the word "ab" with a point after its
    // first letter becomes "#a=b" and a line end.
    line.assign(1, '#');
    line.insert(line.end(), word, word + n);
    line.push_back('\r');
    line.push_back('\n');
    if (!write_all(handle, line.data(), static_cast<uint32_t>(line.size())))
      return fail(request, kPdWriteFailed);
  }
  // The lines of the replacement section follow the entries.
  const DictionarySlot* slot = open_slot(db->did);
  const CompressedState* cs = slot != nullptr ? slot->compressed : nullptr;
  if (cs != nullptr && cs->replacementOffset != 0 && cs->replacementSize > 0 &&
      slot->fileHandle >= 0) {
    // The section's offset counts from the start of the dictionary, which may itself lie inside a
    // larger file, so the base offset is added.
    const uint32_t start = slot->baseOffset + cs->replacementOffset;
    std::vector<unsigned char> section(cs->replacementSize);
    uint32_t got = 0;
    if (SLSeek(slot->fileHandle, start, 0) != 0 ||
        SLHRead(slot->fileHandle, cs->replacementSize, section.data(), &got) != 0 ||
        got != cs->replacementSize)
      return fail(request, kPdReadFailed);
    if (!write_all(handle, section.data(), got)) return fail(request, kPdWriteFailed);
    // The section is copied unchanged; a line end is added if its last byte is not one, so that
    // the output closes with a complete line.
    if (got > 0 && section[got - 1] != '\n' && section[got - 1] != '\r' &&
        !write_all(handle, "\r\n", 2))
      return fail(request, kPdWriteFailed);
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Writes the entry lines to a work file while counting negative entries, then writes the header to
// `handle` and copies the lines behind it. A null `attributes` makes written_word use the table of
// the entry's language.
int32_t PDDecompress(PdCompRequest* request, PdDbRequest* dictionary, int32_t handle,
                     const uint32_t* attributes, const HeaderValues* values) {
  if (request == nullptr || dictionary == nullptr || values == nullptr) return 8;
  auto listing = std::make_unique<Listing>();
  std::vector<unsigned char> text(kPdReplacementLength + 1);
  struct Guard {
    Listing* listing;
    ~Guard() { StopWord(listing); }
  } guard{listing.get()};

  HeaderLineRecord head{};
  head.language = request->language;
  head.hyphenChar = '=';
  head.dataBytes = values->dataBytes;
  head.negativeCount = values->negativeCount;
  head.headerByte1 = values->headerByte1;
  head.headerByte2 = values->headerByte2;
  head.headerWord = values->headerWord;
  head.headerSigned = values->headerSigned;
  head.headerByte3 = values->headerByte3;
  head.handle = handle;
  // The entry lines go to a work file first: the header line states the
  // negative entries as they are counted.
  WorkFiles work(request->outDir);
  std::string bodyName;
  int32_t body = kClosedFile;
  const uint16_t made = work.make_temporary(&bodyName, &body);
  if (made != 0) return fail(request, made);
  uint32_t negatives = 0;
  if (StartWord(listing.get(), dictionary) != 0) {
    take_status(request, dictionary->status);
    return 8;
  }
  // Limits the loop below to the bytes an entry record holds.
  const uint8_t dataBytes = values->dataBytes > kPdDataBytes ? kPdDataBytes : values->dataBytes;
  std::vector<char> out;
  std::string line;
  unsigned char word[kPdWordBufferSize];
  for (;;) {
    const int32_t got = next_entry(request, listing.get());
    if (got == 8) return 8;
    if (got == kPdListingEnd) break;
    const PdWordEntry& e = *listing->request.batch[0];
    int n = 0;
    const uint16_t code = written_word(e, attributes, word, &n);
    if (code != 0) return fail(request, code);
    // Fields are separated by '#'. The word "ab", negative, with data bytes 0x0A and 0xFF and
    // replacement "cd", gives "#ab#1#0AFF#cd" and a line end. The data field is left out when
    // there are no data bytes, and the replacement field when the entry has none.
    line.assign(1, '#');
    line.append(reinterpret_cast<const char*>(word), static_cast<size_t>(n));
    line.push_back('#');
    line.push_back(e.negative ? '1' : '0');
    if (dataBytes > 0) {
      line.push_back('#');
      char digits[3];
      for (int k = 0; k < dataBytes; ++k) {
        std::snprintf(digits, sizeof digits, "%02X", e.data[k]);
        line.append(digits, 2);
      }
    }
    if (n > 0 && e.altLength != 0) {
      PdAltRequest alt{};
      alt.did = listing->request.did;
      alt.application = listing->request.application;
      alt.altOffset = e.altOffset;
      // `text` holds kPdReplacementLength bytes and a terminator, so a longer stored length is cut
      // before the fetch.
      alt.altLength = e.altLength > kPdReplacementLength ? kPdReplacementLength : e.altLength;
      alt.buffer = text.data();
      if (PDalt(&alt) != 0) {
        take_status(request, alt.status);
        return 8;
      }
      text[alt.altLength] = 0;
      if (SLchcnv(text.data(), static_cast<int16_t>(alt.altLength), text.data(), 0, e.language) != 0)
        return fail(request, kPdBadConversion);
      line.push_back('#');
      line.append(reinterpret_cast<const char*>(text.data()), alt.altLength);
    }
    line.append("\r\n");
    if (e.negative) ++negatives;
    out.insert(out.end(), line.begin(), line.end());
    // Lines are gathered and written in blocks of at least 65536 bytes, which avoids one write per
    // entry; the remainder goes out after the loop.
    if (out.size() >= 65536) {
      if (!write_all(body, out.data(), static_cast<uint32_t>(out.size())))
        return fail(request, kPdWriteFailed);
      out.clear();
    }
  }
  if (!write_all(body, out.data(), static_cast<uint32_t>(out.size())))
    return fail(request, kPdWriteFailed);
  // The header field has 16 bits, so the count stops at 65535 instead of wrapping; 70000 entries
  // would otherwise read as 4464.
  head.negativeCount = static_cast<uint16_t>(negatives > 0xFFFF ? 0xFFFF : negatives);
  if (SLSeek(handle, 0, 0) != 0 || PDWriteRDHead(&head) != 0) return fail(request, kPdWriteFailed);
  // The work file stands at its end after the writes and must be rewound before copying. `handle`
  // stays just behind the header, where the entry lines belong.
  if (SLSeek(body, 0, 0) != 0) return fail(request, kPdReadFailed);
  const uint16_t copied = copy_rest(body, handle);
  if (copied != 0) return fail(request, copied);
  if (SLSeek(handle, 0, 0) != 0) return fail(request, kPdWriteFailed);
  return 0;
}
