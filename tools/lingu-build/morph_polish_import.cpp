#include "tools/lingu-build/morph_polish_import.h"

#include <fstream>
#include <stdexcept>
#include <unordered_set>

namespace lingu::build {
namespace {

uint16_t row_named(const MorphSource& source, const std::string& name) {
  auto it = source.stemRowNames.find(name);
  if (it == source.stemRowNames.end())
    throw std::runtime_error("the Polish sources name no stem row '" + name + "'");
  return it->second;
}

// Nouns, adjectives, numerals and pronouns are nominal; the rest is not.
bool nominal_tag(const std::string& tag) {
  static const char* const kNominal[] = {"subst", "adj", "num", "ppron", "siebie", "depr", "ger", "pact", "ppas"};
  for (const char* t : kNominal)
    if (tag.compare(0, std::char_traits<char>::length(t), t) == 0) return true;
  return false;
}

}  // namespace

PolishImportFigures import_polish_paradigms(const std::string& dumpPath, const std::string& wordListPath,
                                            MorphSource& source) {
  PolishImportFigures figures;
  const uint16_t nominal = row_named(source, "whole-nominal");
  const uint16_t verbal = row_named(source, "whole-verbal");
  std::unordered_set<std::string> seen;
  std::unordered_set<std::string> lemmas;
  std::ifstream dump(dumpPath);
  if (!dump) throw std::runtime_error("cannot read " + dumpPath);
  std::string line, internal;
  while (std::getline(dump, line)) {
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? std::string::npos : line.find('\t', a + 1);
    if (b == std::string::npos) {
      ++figures.skipped;
      continue;
    }
    const std::string form = line.substr(0, a);
    const std::string lemma = line.substr(a + 1, b - a - 1);
    const std::string tag = line.substr(b + 1);
    ++figures.forms;
    if (!morph_to_internal(MorphLanguage::kPolish, form, internal) || internal.empty() || internal.size() > 64 ||
        internal.find(' ') != std::string::npos) {
      ++figures.skipped;
      continue;
    }
    lemmas.insert(lemma);
    const bool isNominal = nominal_tag(tag);
    if (!seen.insert(internal + (isNominal ? '\1' : '\2')).second) continue;
    add_morph_stem(source, internal, isNominal ? nominal : verbal);
  }
  figures.lemmas = lemmas.size();
  if (!wordListPath.empty()) {
    std::ifstream words(wordListPath);
    if (!words) throw std::runtime_error("cannot read " + wordListPath);
    while (std::getline(words, line)) {
      if (!morph_to_internal(MorphLanguage::kPolish, line, internal) || internal.empty() || internal.size() > 64) {
        if (!line.empty()) ++figures.skipped;
        continue;
      }
      if (seen.count(internal + '\1') != 0 || seen.count(internal + '\2') != 0) continue;
      seen.insert(internal + '\1');
      add_morph_stem(source, internal, nominal);
      ++figures.whole;
    }
  }
  return figures;
}

}  // namespace lingu::build
