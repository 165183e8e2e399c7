// Language facts of the host tools library: case mapping and character
// types by language, the conversion between language numbers and ISO names,
// the system language and the default word delimiters.
#pragma once

#include <cstdint>

#include "host/tools/string.h"

class International {
 public:
  explicit International(uint16_t language = 0x0409) : language_(language) {}
  uint16_t GetLanguage() const { return language_; }
  // Lower case of 8-bit text (Windows-1252 letters included).
  String Lower(const String& text, int encoding = kEncodingCp1252) const;
  // String type 2: numeric, a text of digits with at most separators
  // ('.', ',', '-', '/', ':') between them. String type 0x16: all upper
  // case, at least one letter and no lower-case one.
  bool IsStringType(const String& text, int type, int encoding = kEncodingCp1252) const;

 private:
  uint16_t language_;
};

// ISO language and country of a language number; false (both empty) for an
// unknown number. 0 and 255 are unknown.
bool ConvertLanguageToIsoNames(uint16_t language, String& isoLanguage, String& isoCountry);
// The language number of an ISO pair; 0 when the pair is unknown. A
// language without a country gives the language's first row.
uint16_t ConvertIsoNamesToLanguage(const String& isoLanguage, const String& isoCountry);

// The system's language from the locale environment (LC_ALL, LC_MESSAGES,
// LANG); US English when it names no known language. The request word
// (0xFFFF: the system's own setting) is not otherwise used.
uint16_t GetSystemLanguage(uint16_t request);

// The characters that end a word in running text.
extern const char* const pDefWordDelim;
