// Building a message from its template: the placeholders "ALT", "FIL" and
// "REF" followed by a digit 1 to 9 take the error's alternatives, fillers and
// references; the text then follows the letter rules of the language variant
// and reaches the host in the host's code.
#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/char_conversions.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/string_list.h"
#include "engine/support/charset.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kGerman = 6;
constexpr uint8_t kFrench = 5;
constexpr uint8_t kSpanish = 8;
constexpr uint8_t kEnglish = 16;

bool has_entries(const PrStringList* list) { return list != nullptr && list->entries > 0; }

size_t length_of(const unsigned char* text) {
  return std::strlen(reinterpret_cast<const char*>(text));
}

// The variant sits in the high four bits of the options, so the low bits play no part in this
// test.
bool swiss_german(const PrDbElem* db) {
  return db->language == kGerman && (db->options & 0xF0) == 64;
}

// Source and destination are the same buffer. A text of 0x8000 bytes or more stays unconverted,
// because the length is passed as a signed 16-bit number and would turn negative.
void convert_in_place(unsigned char* text, uint8_t direction, uint8_t language) {
  const size_t length = length_of(text);
  if (length > 0 && length < 0x8000)
    SLchcnv(text, static_cast<int16_t>(length), text, direction, language);
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

// Missing input counts as done. The steps share one length, passed by address, because writing a
// letter as two makes the text longer and may move it; the caller must go on with the pointer left
// in *text.
int32_t apply_letter_rules(unsigned char** text, PrAppElem* app, const PrDbElem* db) {
  if (text == nullptr || *text == nullptr || db == nullptr) return kPrDone;
  uint16_t length = static_cast<uint16_t>(length_of(*text));
  if (swiss_german(db) && OneToMultiChrCnv(text, &length, 223, app) != kPrDone)
    return kPrResourceFailure;
  if (db->language == kFrench && (db->dialects & 16) != 0) {
    if (OneToMultiChrCnv(text, &length, 247, app) != kPrDone ||
        OneToMultiChrCnv(text, &length, 230, app) != kPrDone)
      return kPrResourceFailure;
  }
  // This comes last so that it covers the length left by the expansions above. It gets the length
  // by value and works in the existing buffer.
  if ((db->language == kFrench || db->language == kSpanish) && (db->dialects & 64) != 0)
    ToUpUnaccentedCnv(*text, static_cast<int16_t>(length), db->language, db->attributes);
  return kPrDone;
}

void text_to_host(unsigned char* text, const PrAppElem* app, uint8_t language) {
  if (text != nullptr && app != nullptr && app->conversionOn) convert_in_place(text, 0, language);
}

}  // namespace lingu::LINGU_INSTANCE_NS

// Each replacement keeps the text's length, so this can run on a text inside a string list's
// buffer without disturbing the slots behind it.
void ConvertString(unsigned char* text, const PrDbElem* db) {
  if (text == nullptr || db == nullptr) return;
  const uint16_t variant = db->options & 0xF0;
  for (size_t k = 0; text[k] != 0; ++k) {
    if (text[k] == 127) {
      text[k] = variant == 64 ? 's' : 'z';
    } else if (text[k] == 31) {
      if (variant != 128) {
        text[k] = '\'';
      } else if (text[k + 1] != 0) {
        // Variant 128 puts the quote after the letter instead of before it: 31 followed by "b"
        // becomes "b'". The extra step of k passes over the quote just written.
        text[k] = text[k + 1];
        text[k + 1] = '\'';
        ++k;
      }
    }
  }
}

void ConvertAlts(PrStringList* list, uint8_t direction, uint8_t language) {
  if (list == nullptr) return;
  for (uint16_t s = 0; s < list->slotCount; ++s) {
    const unsigned char* text = string_list_text(list, s);
    // The lookup returns a read-only pointer, so the writable address is formed from the buffer
    // and the slot's offset.
    if (text != nullptr) convert_in_place(list->buffer + list->slots[s], direction, language);
  }
}

// An answer of 0 means that no placeholder begins here and the caller must copy the character
// itself. The output gets no terminator; the caller adds it.
int32_t PRsubstPlaceholder(const PrStringList* list, const char* keyword,
                           const unsigned char* input, unsigned char* output,
                           uint16_t* outputLength, uint16_t outputSize) {
  const size_t keyLength = std::strlen(keyword);
  if (std::strncmp(reinterpret_cast<const char*>(input), keyword, keyLength) != 0) return 0;
  const unsigned char digit = input[keyLength];
  if (digit < '1' || digit > '9') return 0;
  const int32_t consumed = static_cast<int32_t>(keyLength) + 1;
  // Digits count from 1 and slots from 0, so "FIL3" takes slot 2.
  const unsigned char* text = string_list_text(list, static_cast<uint16_t>(digit - '1'));
  if (text == nullptr || text[0] == 0) {
    // The placeholder goes with one neighbouring blank.
    if (*outputLength > 0 && output[*outputLength - 1] == ' ') {
      // With an empty filler, "a FIL1 b" has "a " written already; dropping that blank leaves " b"
      // to follow, giving "a b". With no blank before it, as in "FIL1 b" at the start, the blank
      // after it is consumed instead, and the answer is 5.
      --*outputLength;
      return consumed;
    }
    return input[consumed] == ' ' ? consumed + 1 : consumed;
  }
  // Alternatives go into the message in braces, so "ALT1" with the text "their" gives "{their}";
  // fillers and references go in bare.
  const bool braces = std::strcmp(keyword, "ALT") == 0;
  auto put = [&](unsigned char ch) {
    // A full output cuts the inserted text short, yet the placeholder still counts as consumed.
    // The caller's loop then ends on its own length test.
    if (*outputLength >= outputSize) return false;
    output[(*outputLength)++] = ch;
    return true;
  };
  if (braces && !put('{')) return consumed;
  for (; *text != 0; ++text)
    if (!put(*text)) return consumed;
  if (braces) put('}');
  return consumed;
}

// On success the caller owns *out, and *raw is null. A failure before the template is used up
// leaves *raw with the caller. Kind 1 brings in alternatives and references; other kinds take
// fillers only.
int32_t PRbldMsg(unsigned char** out, _PR_ERROR* error, unsigned char** raw, uint8_t kind,
                 uint8_t language, const uint32_t* attributes, PrAppElem* app, PrDbElem* db) {
  if (out == nullptr || raw == nullptr || *raw == nullptr || error == nullptr || db == nullptr)
    return kPrErrTextMissing;
  *out = nullptr;
  const bool converting = app != nullptr && app->conversionOn;
  PrStringList* alternatives = error->alternatives;
  PrStringList* fillers = error->texts != nullptr ? error->texts->fillers : nullptr;
  PrStringList* references = error->texts != nullptr ? error->texts->references : nullptr;
  if (kind == 1) {
    // This rewrites the error's own list, so the new letters remain there after the message is
    // built.
    if (db->language == kEnglish && alternatives != nullptr)
      for (uint16_t s = 0; s < alternatives->slotCount; ++s)
        if (string_list_text(alternatives, s) != nullptr)
          ConvertString(alternatives->buffer + alternatives->slots[s], db);
    // The template is expanded before anything is inserted, so the 247 and 230 of an inserted text
    // are not written out.
    if (db->language == kFrench && (db->dialects & 16) != 0) {
      uint16_t length = static_cast<uint16_t>(length_of(*raw));
      if (OneToMultiChrCnv(raw, &length, 247, app) != kPrDone ||
          OneToMultiChrCnv(raw, &length, 230, app) != kPrDone)
        return kPrErrMemory;
    }
    if (db->language == kFrench && (db->dialects & 64) != 0)
      ToUpUnaccentedCnv(*raw, static_cast<int16_t>(length_of(*raw)), kFrench, attributes);
  }
  // Template and alternatives must be in one code before they are joined. The conversion happens
  // in the error's list and has to be undone once the texts are copied.
  if (converting) ConvertAlts(alternatives, 1, language);

  const bool useAlternatives = kind == 1 && has_entries(alternatives);
  const bool useReferences = kind == 1 && has_entries(references);
  const bool useFillers = has_entries(fillers);
  unsigned char* result = nullptr;
  uint16_t length = 0;
  if (!useAlternatives && !useReferences && !useFillers) {
    // With nothing to insert, the template's own buffer becomes the result, without a copy and
    // without the cut at kPrMessageMax.
    result = *raw;
    *raw = nullptr;
    length = static_cast<uint16_t>(length_of(result));
  } else {
    unsigned char work[kPrMessageMax + 1];
    const unsigned char* in = *raw;
    // Only the template is scanned, so a placeholder name inside an inserted text is left alone. A
    // placeholder whose list is absent or empty is copied as plain characters, while one naming an
    // empty slot of a list in use disappears.
    while (*in != 0 && length < kPrMessageMax) {
      int32_t consumed = 0;
      if (useAlternatives)
        consumed = PRsubstPlaceholder(alternatives, "ALT", in, work, &length, kPrMessageMax);
      if (consumed == 0 && useFillers)
        consumed = PRsubstPlaceholder(fillers, "FIL", in, work, &length, kPrMessageMax);
      if (consumed == 0 && useReferences)
        consumed = PRsubstPlaceholder(references, "REF", in, work, &length, kPrMessageMax);
      if (consumed != 0) {
        in += consumed;
        continue;
      }
      work[length++] = *in++;
    }
    // The work buffer has one byte beyond kPrMessageMax, which leaves room for this terminator
    // even when the text is full.
    work[length] = 0;
    result = static_cast<unsigned char*>(std::malloc(uint32_t{length} + 1));
    if (result == nullptr) {
      if (converting) ConvertAlts(alternatives, 0, language);
      return kPrErrMemory;
    }
    std::memcpy(result, work, uint32_t{length} + 1);
    std::free(*raw);
    *raw = nullptr;
  }
  // Running after the insertion, this reaches inserted texts too. It can push a text of 640
  // characters past kPrMessageMax, and it may move the result.
  if (swiss_german(db) && OneToMultiChrCnv(&result, &length, 223, app) != kPrDone) {
    std::free(result);
    return kPrErrMemory;
  }
  if (db->language == kSpanish && (db->dialects & 64) != 0)
    ToUpUnaccentedCnv(result, static_cast<int16_t>(length), kSpanish, attributes);
  if (converting) {
    // The host's code comes last because the letter rules above look for engine codes such as 223.
    text_to_host(result, app, language);
    ConvertAlts(alternatives, 0, language);
  }
  *out = result;
  return 0;
}
