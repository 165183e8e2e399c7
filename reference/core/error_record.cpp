/*
 * Collects what went wrong in a call into one record, with separate codes for the public call and
 * for the layers below it, and converts unsigned numbers to and from decimal text. The first error
 * code of each kind stands until REErrClear, so a failure can be reported again on its way outward
 * without hiding its cause. REitoa writes its digits backwards and relies on REreverse to put them
 * in order.
 */
#include "reference/core/error_record.h"

#include <cstring>

using namespace lingu::reference;

void REErrClear(RE_err_rec* record) {
  if (record == nullptr) return;
  *record = RE_err_rec{};
}

void REErrSet(RE_err_rec* record, int32_t severity, int16_t code, uint16_t module) {
  if (record == nullptr) return;
  if (severity == kReError) {
    if (record->internalCode != 0) return;
    record->status = kReError;
    record->internalCode = code;
    record->module = module;
  } else if (severity == kReWarning) {
    if (record->status == kReOk) {
      record->status = kReWarning;
      record->warningCode = code;
      record->module = module;
    } else if (record->warningCode == 0) {
      record->warningCode = code;
    }
  }
}

void REErrAPI(RE_err_rec* record, int32_t severity, int16_t code, uint16_t module) {
  if (record == nullptr) return;
  if (severity == kReError) {
    if (record->callCode != 0) return;
    record->status = kReError;
    record->callCode = code;
    // A module set by an inner layer stays, as it names the deeper place.
    if (record->module == 0) record->module = module;
  } else if (severity == kReWarning) {
    if (record->status != kReError) {
      record->status = kReWarning;
      record->warningCode = code;
      record->module = module;
    } else if (record->warningCode == 0) {
      record->warningCode = code;
    }
  }
}

int32_t REreverse(char* text) {
  if (text == nullptr) return 0;
  size_t length = strnlen(text, 255);
  int32_t exchanges = 0;
  // The test for length 0 comes first because length - 1 would wrap. For "abc" only i = 0 passes
  // (0 < 2), giving one exchange.
  for (size_t i = 0; length > 0 && i < length - 1 - i; ++i) {
    char c = text[i];
    text[i] = text[length - 1 - i];
    text[length - 1 - i] = c;
    ++exchanges;
  }
  return exchanges;
}

int32_t REitoa(uint32_t value, char* buffer) {
  int n = 0;
  do {
    buffer[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  buffer[n] = '\0';
  return REreverse(buffer);
}

int16_t REatoi(const char* text) {
  if (text == nullptr) return 0;
  uint16_t value = 0;
  // A sign is no digit, so "-5" gives 0; "65535" fills the 16 bits and comes back as -1.
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p)
    value = static_cast<uint16_t>(value * 10 + (*p - '0'));
  return static_cast<int16_t>(value);
}
