#include "tools/lingu-build/morph_polish_import.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <vector>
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
  // The forms of each lemma and part of speech.
  struct Group {
    bool nominal = false;
    std::vector<std::string> forms;
  };
  std::unordered_map<std::string, Group> groups;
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
    ++figures.forms;
    if (!morph_to_internal(MorphLanguage::kPolish, line.substr(0, a), internal) || internal.empty() ||
        internal.size() > 64 || internal.find(' ') != std::string::npos) {
      ++figures.skipped;
      continue;
    }
    const std::string tag = line.substr(b + 1);
    const std::string pos = tag.substr(0, tag.find_first_of(":+"));
    // One group per lemma and kind: the nominal forms of a verb (gerunds,
    // participles) form a paradigm of their own.
    const bool isNominal = nominal_tag(pos);
    Group& g = groups[line.substr(a + 1, b - a - 1) + (isNominal ? "\tN" : "\tV")];
    g.nominal = isNominal;
    g.forms.push_back(internal);
  }
  figures.lemmas = groups.size();
  // A paradigm is the set of endings after the forms' common beginning; the
  // most frequent ones get a class of their own (stem and ending classes
  // alike, one compatibility bit each), so that a stem takes exactly its
  // lemma's endings. The forms of the other lemmas are stored whole.
  struct Paradigm {
    bool nominal;
    std::vector<std::string> endings;  // sorted, "" when the stem is a form itself
  };
  auto key_of = [](const Paradigm& p) {
    std::string k(1, p.nominal ? 'N' : 'V');
    for (const std::string& e : p.endings) k += '\1' + e;
    return k;
  };
  std::unordered_map<std::string, uint64_t> weight;
  std::vector<std::pair<std::string, Paradigm>> stemmed;  // stem, paradigm, per group
  std::unordered_set<std::string> seen;
  for (auto& [name, g] : groups) {
    std::sort(g.forms.begin(), g.forms.end());
    g.forms.erase(std::unique(g.forms.begin(), g.forms.end()), g.forms.end());
    size_t n = g.forms.front().size();
    for (const std::string& f : g.forms) {
      size_t k = 0;
      while (k < n && k < f.size() && f[k] == g.forms.front()[k]) ++k;
      n = k;
    }
    Paradigm p{g.nominal, {}};
    for (const std::string& f : g.forms) p.endings.push_back(f.substr(n));
    std::sort(p.endings.begin(), p.endings.end());
    if (n >= 2 && g.forms.size() > 1) weight[key_of(p)] += g.forms.size();
    stemmed.push_back({g.forms.front().substr(0, n), std::move(p)});
  }
  // Classes: characters with no meaning in the Polish rules (no letters,
  // not '6').
  const std::string kClasses = "!#$%&()*+,./012345789:;<=>?@[]^_{|}~";
  std::vector<std::pair<uint64_t, std::string>> ranked;
  for (const auto& [k, w] : weight) ranked.push_back({w, k});
  std::sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
  std::unordered_map<std::string, std::pair<uint16_t, uint16_t>> rows;  // paradigm -> stem row, ending row
  for (size_t k = 0; k < ranked.size() && k < kClasses.size(); ++k) {
    const uint8_t cls = static_cast<uint8_t>(kClasses[k]);
    const bool isNominal = ranked[k].second[0] == 'N';
    const uint16_t stemRow = static_cast<uint16_t>(source.stemRows.size());
    source.stemRows.push_back({cls, static_cast<uint16_t>(isNominal ? 0x8002 : 0x0002)});
    const uint16_t endingRow = static_cast<uint16_t>(source.endingRows.size());
    source.endingRows.push_back({cls, static_cast<uint16_t>(isNominal ? 0x8000 : 0x0000), 0});
    source.match[isNominal ? 1 : 0].insert({cls, cls});
    rows[ranked[k].second] = {stemRow, endingRow};
    ++figures.paradigms;
  }
  std::unordered_set<std::string> endingsAdded;
  for (const auto& [stem, p] : stemmed) {
    const std::string k = key_of(p);
    auto it = stem.size() >= 2 ? rows.find(k) : rows.end();
    if (it == rows.end()) {
      for (const std::string& e : p.endings) {
        const std::string form = stem + e;
        if (!seen.insert(form + (p.nominal ? '\1' : '\2')).second) continue;
        add_morph_stem(source, form, p.nominal ? nominal : verbal);
        ++figures.wholeForms;
      }
      continue;
    }
    const auto [stemRow, endingRow] = it->second;
    add_morph_stem(source, stem, stemRow);
    ++figures.stems;
    for (const std::string& e : p.endings) {
      seen.insert(stem + e + (p.nominal ? '\1' : '\2'));
      if (e.empty()) {
        source.match[p.nominal ? 1 : 0].insert({source.stemRows[stemRow].cls, 'a'});
      } else if (endingsAdded.insert(e + '\0' + std::to_string(endingRow)).second) {
        add_morph_ending(source, e, endingRow);
      }
    }
  }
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
