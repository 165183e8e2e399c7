/*
 * Maps case, classifies text and converts language numbers for 8-bit Windows-1252 text. Lower and
 * the upper-case test both rest on lowerByte, so they agree on which bytes have a lower case. The
 * conversions between numbers and ISO names search one small table from the top, which makes the
 * order of its rows part of the result. GetSystemLanguage cuts a locale name into language and
 * country and feeds them to the name lookup, asking again without the country when the pair is
 * unknown.
 */
#include "host/tools/international.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

struct IsoRow {
  uint16_t language;
  const char* iso;
  const char* country;
};

// The languages of the proofing and thesaurus engines and Australian
// English; a language's main form stands first.
constexpr IsoRow kIsoRows[] = {
    {0x0407, "de", "DE"}, {0x0807, "de", "CH"}, {0x0409, "en", "US"}, {0x0809, "en", "GB"},
    {0x0C09, "en", "AU"}, {0x040C, "fr", "FR"}, {0x0410, "it", "IT"}, {0x040A, "es", "ES"},
    {0x0816, "pt", "PT"}, {0x0416, "pt", "BR"}, {0x0405, "cs", "CZ"}, {0x0408, "el", "GR"},
    {0x0419, "ru", "RU"}, {0x0406, "da", "DK"}, {0x0413, "nl", "NL"}, {0x041D, "sv", "SE"},
    {0x040B, "fi", "FI"}, {0x0414, "nb", "NO"}, {0x0814, "nn", "NO"}, {0x0436, "af", "ZA"},
    {0x0403, "ca", "ES"}, {0x040E, "hu", "HU"}, {0x0415, "pl", "PL"},
};

bool sameNoCase(const String& a, const char* b) {
  // Equal lengths are settled first, so b[i] below cannot run past the end of b.
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

unsigned char lowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // 0xD7 and its partner 0xF7 are the multiplication and division signs, not letters, so they stay
  // as they are.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 32);
  // These three lie 16 below their lower case (0x8A gives 0x9A), and 0x9F has its partner in the
  // other block, at 0xFF.
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

// A lower-case letter: the lower case of some other byte (0xDF and 0xFF
// have no upper case of their own in the table but are letters).
bool isLowerLetter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 0xDF && c != 0xF7) return true;
  return c == 0x9A || c == 0x9C || c == 0x9E;
}

// String type 0x16: letters, all of them upper case (other characters may
// stand between them).
bool isAllUpper(const String& text) {
  bool letter = false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (isLowerLetter(c)) return false;
    // A byte that lowerByte changes is an upper-case letter. Thus "A-1" passes, while "12" and the
    // empty text fail for want of a letter.
    if (lowerByte(c) != c) letter = true;
  }
  return letter;
}

}  // namespace

const char* const pDefWordDelim = " \t\n\r\f\v!\"#$%&()*+,-./:;<=>?@[\\]^_`{|}~";

String International::Lower(const String& text, int) const {
  String out = text;
  for (char& c : out) c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
  return out;
}

bool International::IsStringType(const String& text, int type, int) const {
  if (type == 0x16) return isAllUpper(text);
  if (type != 2 || text.empty()) return false;
  bool digit = false;
  for (char c : text) {
    // Separators may stand anywhere, so "-12" and "1.000,5" pass, but "-" alone fails because no
    // digit was seen.
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::strchr(".,-/:", c) == nullptr || c == 0) {
      return false;
    }
  }
  return digit;
}

bool ConvertLanguageToIsoNames(uint16_t language, String& isoLanguage, String& isoCountry) {
  isoLanguage.clear();
  isoCountry.clear();
  for (const IsoRow& row : kIsoRows) {
    if (row.language == language) {
      isoLanguage = row.iso;
      isoCountry = row.country;
      return true;
    }
  }
  return false;
}

uint16_t ConvertIsoNamesToLanguage(const String& isoLanguage, const String& isoCountry) {
  if (isoLanguage.empty()) return 0;
  for (const IsoRow& row : kIsoRows)
    if (sameNoCase(isoLanguage, row.iso) && sameNoCase(isoCountry, row.country)) return row.language;
  // Reached when no row has the exact pair. "de" with "CH" has already given 0x0807; "de" alone
  // gives 0x0407, the first "de" row. A country that is named but unknown gives 0.
  if (isoCountry.empty())
    for (const IsoRow& row : kIsoRows)
      if (sameNoCase(isoLanguage, row.iso)) return row.language;
  return 0;
}

uint16_t GetSystemLanguage(uint16_t) {
  constexpr uint16_t kFallback = 0x0409;
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides alone: with LC_ALL=C the fallback is
    // returned and LANG is not looked at.
    if (value == nullptr || value[0] == 0) continue;
    String text = value;
    // Drops the character set and modifier: "de_CH.UTF-8" becomes "de_CH", then "de" and "CH".
    text = text.substr(0, text.find_first_of(".@"));
    size_t cut = text.find('_');
    String iso = text.substr(0, cut);
    String country = cut == String::npos ? String() : text.substr(cut + 1);
    uint16_t language = ConvertIsoNamesToLanguage(iso, country);
    // "de_AT" has no row, so the language alone is tried and gives 0x0407.
    if (language == 0) language = ConvertIsoNamesToLanguage(iso, String());
    return language != 0 ? language : kFallback;
  }
  return kFallback;
}
