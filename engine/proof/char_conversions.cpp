/*
 * Turns single codes that stand for several characters into their spellings, and folds oe and ae
 * back into single codes. PRmultiChr holds the table of spellings; extra_per measures with it and
 * expand writes with it. The single-text and list conversions both measure first, allocate one
 * buffer, fill it and then swap it in, so a failed call leaves the caller's text as it was.
 * Failures go through pr_fail with a function id of their own for each routine.
 */
#include "engine/proof/char_conversions.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/call_blocks.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kOneFid = 840;
constexpr uint16_t kLigatureFid = 841;
constexpr uint16_t kListFid = 842;
constexpr uint8_t kSpanish = 8;
constexpr uint32_t kKeepCapital = 0x40000;
constexpr uint32_t kMaxListBuffer = 0xFFC0;

// Extra bytes one occurrence of the code needs when written out.
uint32_t extra_per(uint8_t code) {
  unsigned char a, b, c;
  // c is set only when PRmultiChr answers 1, so it must not be read before this test.
  if (!PRmultiChr(code, &a, &b, &c)) return 0;
  // c is the terminating NUL of a two-character spelling: 223 (ss) grows by 1, 133 (...) by 2.
  return c != 0 ? 2 : 1;
}

// Writes `length` bytes of `in` with the code written out; answers the bytes written.
uint32_t expand(const unsigned char* in, uint32_t length, uint8_t code, unsigned char* out) {
  unsigned char spelled[3] = {0, 0, 0};  // stays zero for a code with no spelled form
  PRmultiChr(code, &spelled[0], &spelled[1], &spelled[2]);
  // Both callers return early when extra_per is 0, so the width here matches a real spelling. The
  // output must already have the measured size: nothing is checked below and no NUL is written.
  const uint32_t width = spelled[2] != 0 ? 3 : 2;
  uint32_t at = 0;
  for (uint32_t k = 0; k < length; ++k) {
    if (in[k] == code) {
      std::memcpy(out + at, spelled, width);
      at += width;
    } else {
      out[at++] = in[k];
    }
  }
  return at;
}

}  // namespace

int32_t PRmultiChr(uint8_t code, unsigned char* a, unsigned char* b, unsigned char* c) {
  const char* spelling = nullptr;
  switch (code) {
    case 223: spelling = "ss"; break;
    case 151: spelling = "--"; break;
    case 133: spelling = "..."; break;
    case 247: spelling = "oe"; break;
    case 230: spelling = "ae"; break;
    // The outputs stay untouched here; a caller that reads them regardless must preset them, as
    // expand does.
    default: return 0;
  }
  *a = static_cast<unsigned char>(spelling[0]);
  *b = static_cast<unsigned char>(spelling[1]);
  *c = static_cast<unsigned char>(spelling[2]);
  return 1;
}

int32_t OneToMultiChrCnv(unsigned char** text, uint16_t* length, uint8_t code, PrAppElem* app) {
  if (text == nullptr || *text == nullptr || length == nullptr) return kPrDone;
  const uint32_t per = extra_per(code);
  if (per == 0) return kPrDone;
  uint32_t count = 0;
  for (uint32_t k = 0; k < *length; ++k)
    if ((*text)[k] == code) ++count;
  if (count == 0) return kPrDone;
  // Worked out in 32 bits, where the largest case, 65535 + 65535 * 2, still fits. Five bytes with
  // two codes 133 grow to 5 + 2 * 2 = 9.
  const uint32_t grown = *length + count * per;
  if (grown > 0xFFFF) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kOneFid);
  // The extra zeroed byte is the NUL, which expand leaves out.
  auto* out = static_cast<unsigned char*>(std::calloc(grown + 1, 1));
  if (out == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kOneFid);
  expand(*text, *length, code, out);
  // The old text must come from the malloc family, and is freed only after expand has read it.
  std::free(*text);
  *text = out;
  *length = static_cast<uint16_t>(grown);
  return kPrDone;
}

uint16_t CalExtBytesAfterCnv(const PrStringList* list, uint16_t* extra, uint8_t code) {
  uint32_t count = 0;
  if (list != nullptr)
    for (uint16_t s = 0; s < list->slotCount; ++s) {
      const unsigned char* text = string_list_text(list, s);
      if (text == nullptr) continue;
      for (; *text != 0; ++text)
        if (*text == code) ++count;
    }
  // An ellipsis adds two bytes per occurrence, the other spellings one; three of them give 6.
  if (code == 133) count *= 2;
  // Capped at 65535 instead of wrapping, since the result has 16 bits.
  const uint16_t value = static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
  if (extra != nullptr) *extra = value;
  return value;
}

int32_t AltOneToMultiChrCnv(PrStringList* list, uint8_t code, uint16_t /*extra*/,
                            PrAppElem* app) {
  if (list == nullptr) return kPrDone;
  const uint32_t per = extra_per(code);
  if (per == 0) return kPrDone;
  // Measured here, slot by slot: the texts need not lie in slot order, and
  // each keeps its own NUL.
  uint32_t size = 0;
  for (uint16_t s = 0; s < list->slotCount; ++s) {
    const unsigned char* text = string_list_text(list, s);
    if (text == nullptr) continue;
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    for (size_t k = 0; k < length; ++k) size += text[k] == code ? per : 0;
    size += static_cast<uint32_t>(length) + 1;
  }
  // The limit keeps the rounded capacity within 16 bits: the largest size let through, 0xFFBF,
  // rounds up to 0xFFC0.
  if (size >= kMaxListBuffer) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kListFid);
  // Rounds to the next multiple of 64 above the size, so 63 gives 64 and 64 gives 128.
  const uint32_t capacity = (size / 64 + 1) * 64;
  auto* out = static_cast<unsigned char*>(std::calloc(capacity, 1));
  if (out == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kListFid);
  uint32_t at = 0;
  for (uint16_t s = 0; s < list->slotCount; ++s) {
    const unsigned char* text = string_list_text(list, s);
    if (text == nullptr) continue;
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    // The text pointer was fetched before its slot is overwritten, and the old buffer stays
    // attached until all texts are copied.
    list->slots[s] = static_cast<uint16_t>(at);
    at += expand(text, static_cast<uint32_t>(length), code, out + at);
    out[at++] = 0;
  }
  string_list_replace_buffer(list, out, static_cast<uint16_t>(capacity));
  list->bytesUsed = static_cast<uint16_t>(at);
  return kPrDone;
}

void ToUpUnaccentedCnv(unsigned char* text, int16_t length, uint8_t language,
                       const uint32_t* attributes) {
  if (text == nullptr) return;
  for (int16_t k = 0; k < length; ++k) {
    const unsigned char b = text[k];
    if (b < 192 || b > 220) continue;
    if (language == kSpanish && attributes != nullptr && (attributes[b] & kKeepCapital) != 0)
      continue;
    // Codes in the range that no branch names, such as 195, 199, 209 and 213, stay as written.
    if (b == 192 || b == 193 || b == 194 || b == 196)
      text[k] = 'A';
    else if (b >= 200 && b <= 203)
      text[k] = 'E';
    else if (b >= 204 && b <= 207)
      text[k] = 'I';
    else if (b == 210 || b == 211 || b == 212 || b == 214)
      text[k] = 'O';
    else if (b >= 217)
      text[k] = 'U';
  }
}

int32_t PRmkLigature(const unsigned char* word, uint16_t length, unsigned char** out,
                     PrAppElem* app) {
  if (out == nullptr) return kPrBadCall;
  *out = nullptr;
  // Built in a buffer of this call: calls on other applications may run at
  // the same time.
  auto* result = static_cast<unsigned char*>(std::malloc(uint32_t{length} + 1));
  if (result == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kLigatureFid);
  uint32_t at = 0;
  for (uint32_t k = 0; k < length && word != nullptr; ++k) {
    // Pairs are taken from the left and their e is consumed, so "aee" becomes 230 and "e". The
    // result cannot outgrow the input, which is why length + 1 bytes are enough.
    if (k + 1 < length && word[k + 1] == 'e' && (word[k] == 'o' || word[k] == 'a')) {
      result[at++] = word[k] == 'o' ? 247 : 230;
      ++k;
    } else {
      result[at++] = word[k];
    }
  }
  result[at] = 0;
  *out = result;
  return kPrDone;
}
