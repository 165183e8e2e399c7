#include "tools/lingu-build/english_articles.h"

#include <string_view>

namespace lingu::build {
namespace {

bool starts(const std::string& w, std::string_view prefix) { return w.compare(0, prefix.size(), prefix) == 0; }

bool vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

}  // namespace

uint8_t english_article(const std::string& w, uint8_t caseCode) {
  if (w.empty() || caseCode == 2 || caseCode == 3) return kArticleEither;
  if (w.size() == 1) return kArticleEither;
  // A silent h: an hour, an honest man, an heir.
  for (std::string_view p : {"hour", "honest", "honor", "honour", "heir"})
    if (starts(w, p)) return kArticleAn;
  // An h that some speakers drop: a historic, an historic.
  for (std::string_view p : {"herb", "histor", "homage"})
    if (starts(w, p)) return kArticleEither;
  const char c = w[0];
  if (!vowel(c)) return kArticleA;
  // Vowel letters that sound as consonants: a unit, a user, a European, a one.
  if (starts(w, "eu") || starts(w, "ewe") || starts(w, "one") || starts(w, "once")) return kArticleA;
  if (c == 'u') {
    if (starts(w, "uni") && !starts(w, "unim") && !starts(w, "unin") && !starts(w, "unid"))
      return kArticleA;
    for (std::string_view p : {"use", "usu", "uti", "ute", "ura", "uri", "uro", "ubiq", "ukr", "ufo"})
      if (starts(w, p)) return kArticleA;
  }
  return kArticleAn;
}

}  // namespace lingu::build
