/*
 * Turns words into the user-dictionary engine's request blocks and its answers back into PdFound
 * values. Look-up and listing let PDword fill local batches of 64 entries, and found_entry copies
 * each one out. An entry holds only the offset and length of its alternative text, so pd_read_text
 * fetches the text with a separate PDalt call. pd_edit writes the label and store number into the
 * same data bytes that found_entry reads. Nothing is kept between calls.
 */
#include "reference/services/personal_store.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/userdict/edit_requests.h"
#include "engine/userdict/replacements.h"
#include "reference/core/error_record.h"

namespace lingu::reference {

namespace {

constexpr uint16_t kBatch = 64;

// Covers A-Z and the accented capitals of Latin-1, 0xC0 to 0xDE, whose small forms lie 32 higher:
// 0xC9 becomes 0xE9. 0xD7 is the multiplication sign and has no small form.
unsigned char lowered(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

// A listed word as the services read it, in dictionary `did`.
PdFound found_entry(const PdWordEntry& e, uint16_t did) {
  PdFound f;
  // The length is bounded because a word that fills the field may have no NUL after it.
  f.word.assign(reinterpret_cast<const char*>(e.word), strnlen(reinterpret_cast<const char*>(e.word), kPdWordLength));
  f.did = did;
  f.negative = e.negative;
  f.caseClass = e.caseClass;
  f.capitalMap[0] = e.capitalMap[0];
  f.capitalMap[1] = e.capitalMap[1];
  f.hyphens = e.hyphenPoints;
  f.altOffset = e.altOffset;
  f.altLength = e.altLength;
  // Byte 0 is the label and bytes 1 to 4 are the store number, big-endian. pd_edit must keep the
  // same layout.
  f.label = e.data[0];
  f.store = static_cast<int32_t>(read_be32(e.data + 1));
  return f;
}

}  // namespace

bool pd_lookup(uint16_t app, uint16_t did, const std::string& word, uint8_t selection,
               std::vector<PdFound>* out) {
  // These cases count as nothing found, not as failure, and leave *out untouched.
  if (did == 0 || word.empty() || word.size() > kPdWordLength) return true;
  std::vector<PdWordEntry> entries(kBatch);
  std::vector<PdWordEntry*> batch(kBatch);
  for (uint16_t i = 0; i < kBatch; ++i) batch[i] = &entries[i];
  std::string copy = word;
  PdWordRequest request{};
  request.did = did;
  request.application = app;
  request.word = reinterpret_cast<unsigned char*>(copy.data());
  request.hyphenChar = '=';
  request.languageMask = 0xFFFF;
  request.selection = selection;
  request.capacity = kBatch;
  request.batch = batch.data();
  int32_t answer = PDword(&request, kPdKindLookup, kPdOpBegin);
  if (answer == kPdNothingFound) return true;
  if (answer != 0) return false;
  // One batch is all a look-up reads, so it yields at most 64 entries; the second bound keeps the
  // index inside the batch whatever count says.
  for (int16_t i = 0; i < request.count && i < kBatch; ++i) {
    const PdWordEntry& e = entries[static_cast<size_t>(i)];
    if (selection == kPdMarkers && !e.negative) continue;
    if (selection == kPdPositives && e.negative) continue;
    out->push_back(found_entry(e, e.did));
  }
  return true;
}

bool pd_list(uint16_t app, uint16_t did, std::vector<PdFound>* out, std::vector<std::string>* texts) {
  std::vector<PdWordEntry> entries(kBatch);
  std::vector<PdWordEntry*> batch(kBatch);
  for (uint16_t i = 0; i < kBatch; ++i) batch[i] = &entries[i];
  PdWordRequest request{};
  request.did = did;
  request.application = app;
  request.hyphenChar = '=';
  request.languageMask = 0xFFFF;
  request.capacity = kBatch;
  request.batch = batch.data();
  // A listing runs Begin, Next until the end, then End. If Begin fails there is nothing to close,
  // so this returns at once.
  if (PDword(&request, kPdKindSortedListing, kPdOpBegin) != 0) return false;
  bool ok = true;
  for (int guard = 0; guard < 1000000; ++guard) {
    request.count = 0;
    if (PDword(&request, kPdKindSortedListing, kPdOpNext) != 0) {
      ok = false;
      break;
    }
    // Entries are copied before the status code is tested, so words delivered together with an end
    // code are kept.
    for (int16_t i = 0; i < request.count && i < kBatch; ++i) {
      const PdWordEntry& e = entries[static_cast<size_t>(i)];
      out->push_back(found_entry(e, did));
    }
    const uint16_t code = request.status.statusCode;
    if (code == kPdListingEnd || code == kPdNothingFound || request.count == 0) break;
  }
  // End is sent after a failed Next as well, so that a listing once begun gets closed.
  PdWordRequest end = request;
  PDword(&end, kPdKindSortedListing, kPdOpEnd);
  if (!ok) return false;
  texts->clear();
  // Runs over all of *out, including entries it held before the call, so both vectors keep
  // matching indexes.
  for (const PdFound& f : *out) {
    std::string text;
    if (!pd_read_text(app, f, &text)) return false;
    texts->push_back(text);
  }
  return true;
}

uint16_t pd_edit(uint16_t app, uint16_t did, const PdEdit& edit, uint16_t operation, uint8_t* fill) {
  std::string word = edit.word;
  PdEditRequest request{};
  request.did = did;
  request.application = app;
  request.word = reinterpret_cast<unsigned char*>(word.data());
  request.hyphenChar = '=';
  request.negative = edit.negative ? 1 : 0;
  request.caseClass = edit.caseClass;
  request.capitalMap[0] = edit.capitalMap[0];
  request.capitalMap[1] = edit.capitalMap[1];
  if (edit.text != nullptr && !edit.text->empty()) {
    request.replacement = reinterpret_cast<const unsigned char*>(edit.text->data());
    request.replacementLength = static_cast<int16_t>(edit.text->size());
  }
  request.data[0] = edit.label;
  write_be32(request.data + 1, static_cast<uint32_t>(edit.store));
  int32_t answer = PDedit(&request, operation);
  // The level only rises: 30 percent free gives 70, which replaces 55 but not 80. A figure above
  // 100 is ignored, and a failed edit can raise the level too.
  if (fill != nullptr && request.freePercent <= 100) {
    uint8_t level = static_cast<uint8_t>(100 - request.freePercent);
    if (level > *fill) *fill = level;
  }
  // Zero means success to the caller, so a failure without a status code is reported as 1.
  if (answer != 0) return request.status.statusCode != 0 ? request.status.statusCode : uint16_t{1};
  return 0;
}

bool pd_read_text(uint16_t app, const PdFound& found, std::string* out) {
  out->clear();
  if (found.altLength == 0) return true;
  if (found.altLength > kPdReplacementLength) return false;
  std::vector<unsigned char> buffer(size_t{found.altLength} + 1);
  PdAltRequest request{};
  request.did = found.did;
  request.application = app;
  request.altOffset = found.altOffset;
  request.buffer = buffer.data();
  request.altLength = found.altLength;
  if (PDalt(&request) != 0) return false;
  out->assign(reinterpret_cast<const char*>(buffer.data()), found.altLength);
  // Cuts the text at its first NUL, so the result can be shorter than altLength.
  size_t nul = out->find('\0');
  if (nul != std::string::npos) out->resize(nul);
  return true;
}

std::string pd_lowered(const std::string& word, uint16_t language, uint8_t* caseClass,
                       uint32_t capitalMap[2]) {
  capitalMap[0] = capitalMap[1] = 0;
  *caseClass = 0;
  // An empty word would give a last position of -1; it keeps class 0 and the empty map set above.
  if (!word.empty()) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    *caseClass = static_cast<uint8_t>(SLcap(bytes, 0, static_cast<int16_t>(word.size() - 1),
                                            capitalMap, SLLngToA(static_cast<int16_t>(language))));
  }
  std::string low = word;
  for (char& c : low) c = static_cast<char>(lowered(static_cast<unsigned char>(c)));
  return low;
}

std::string pd_recap(const std::string& word, uint16_t language, uint8_t caseClass,
                     const uint32_t capitalMap[2]) {
  std::string out = word;
  if (out.empty() || caseClass == 0) return out;
  SLrecap(reinterpret_cast<unsigned char*>(out.data()), static_cast<int16_t>(out.size()), caseClass,
          capitalMap, 0, SLLngToA(static_cast<int16_t>(language)));
  return out;
}

std::string store_key(int32_t store) {
  char buffer[16];
  REitoa(static_cast<uint32_t>(store), buffer);
  return buffer;
}

// Entries from 0x100000 up are folded into 0x100000 to 0x1FFFFF: 0x300005 gives 0x100005. Entries
// a multiple of 0x100000 apart therefore share a store number.
int32_t PDmakeStoreNum(int32_t entry) {
  if (entry < 0x100000) return entry;
  return 0x100000 + entry % 0x100000;
}

}  // namespace lingu::reference
