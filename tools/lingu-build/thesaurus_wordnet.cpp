// WordNet 3.0's database files: data.{noun,verb,adj,adv} (one synset a
// line: offset, lexicographer file, type, words, pointers, gloss) and the
// exception lists *.exc (irregular forms and their bases). One entry per
// synset, in file order (nouns, verbs, adjectives, adverbs); the index holds
// every member word and the inflected forms of the single parts of speech.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "tools/lingu-build/thesaurus_sources.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {

namespace {

constexpr uint16_t kEnglish = 16;
constexpr std::size_t kMaxIndexWord = 64;
constexpr std::size_t kMaxHeadword = 240;
constexpr uint8_t kSelectable = 0x04;

struct PosFile {
  const char* name;   // data.<name>, <name>.exc
  char type;          // n v a r
  uint8_t code;       // part-of-speech code 1 to 4
  const char* label;  // in headwords
};
constexpr PosFile kPos[] = {
    {"noun", 'n', 1, "noun"}, {"verb", 'v', 2, "verb"}, {"adj", 'a', 3, "adjective"},
    {"adv", 'r', 4, "adverb"}};

struct Pointer {
  std::string symbol;
  uint32_t offset;
  char pos;
  unsigned source, target;
};

struct Synset {
  uint32_t offset = 0;
  unsigned lexFile = 0;
  int pos = 0;  // index into kPos
  std::vector<std::string> words;  // UTF-8 as in the file, '_' made blanks
  std::vector<Pointer> pointers;
  std::string gloss;
};

// A hexadecimal field of a data line; false when it is not one.
bool parse_hex(const std::string& text, unsigned& value) {
  if (text.empty() || text.size() > 4) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return true;
}

int pos_of(char c) {
  switch (c) {
    case 'n': return 0;
    case 'v': return 1;
    case 'a': case 's': return 2;
    case 'r': return 3;
    default: return -1;
  }
}

std::string word_of(std::string w) {
  std::size_t paren = w.find('(');
  if (paren != std::string::npos && !w.empty() && w.back() == ')') w.erase(paren);
  std::replace(w.begin(), w.end(), '_', ' ');
  return w;
}

bool read_data_file(const std::string& path, int pos, std::vector<Synset>& out, std::string& notice,
                    std::string& error) {
  std::string bytes;
  if (!read_whole_file(path, bytes, error)) return false;
  std::istringstream in(bytes);
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    if (line[0] == ' ') {
      if (pos == 0) {
        // The licence header: "  N text".
        std::size_t text = line.find_first_not_of(' ');
        text = line.find(' ', text);
        std::string t = text == std::string::npos ? "" : line.substr(text + 1);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        notice += t + "\n";
      }
      continue;
    }
    std::size_t bar = line.find(" | ");
    std::istringstream fields(line.substr(0, bar));
    Synset s;
    std::string type, count;
    if (!(fields >> s.offset >> s.lexFile >> type >> count) || type.empty() || s.lexFile >= 45) {
      error = path + ":" + std::to_string(number) + ": not a synset line";
      return false;
    }
    s.pos = pos;
    unsigned words = 0;
    if (!parse_hex(count, words)) {
      error = path + ":" + std::to_string(number) + ": not a synset line";
      return false;
    }
    for (unsigned i = 0; i < words; ++i) {
      std::string w, lexId;
      if (!(fields >> w >> lexId)) {
        error = path + ":" + std::to_string(number) + ": short word list";
        return false;
      }
      s.words.push_back(word_of(w));
    }
    unsigned pointers = 0;
    fields >> pointers;
    for (unsigned i = 0; i < pointers; ++i) {
      Pointer p;
      std::string st;
      std::string ps;
      if (!(fields >> p.symbol >> p.offset >> ps >> st) || ps.empty() || st.size() != 4 ||
          !parse_hex(st.substr(0, 2), p.source) || !parse_hex(st.substr(2, 2), p.target)) {
        error = path + ":" + std::to_string(number) + ": short pointer list";
        return false;
      }
      p.pos = ps[0];
      s.pointers.push_back(p);
    }
    if (bar != std::string::npos) {
      s.gloss = line.substr(bar + 3);
      while (!s.gloss.empty() && s.gloss.back() == ' ') s.gloss.pop_back();
    }
    out.push_back(std::move(s));
  }
  return true;
}

// A synset's identifier: its part of speech's letter (n, v, a, r) and its
// offset in the data file, eight digits as WordNet writes it (n02084071).
std::string synset_id(int pos, uint32_t offset) {
  char id[16];
  std::snprintf(id, sizeof id, "%c%08u", kPos[pos].type, static_cast<unsigned>(offset));
  return id;
}

std::string engine_text(const std::string& utf8) {
  std::string engine;
  std::size_t mapped = 0, dropped = 0;
  if (!thesaurus_text(utf8, kEnglish, engine, mapped, dropped)) return {};
  return engine;
}

// The definition part of a gloss: up to the first example ("; \"").
std::string definition_of(const std::string& gloss) {
  std::size_t example = gloss.find("; \"");
  std::string d = gloss.substr(0, example);
  if (d.size() > 2 && d.front() == '"') d.clear();
  return d;
}

// WordNet's detachment rules (its morphological processor, morphy): an
// inflected form ending in `suffix` has the base with `ending` in its place.
struct Detachment {
  const char* suffix;
  const char* ending;
};
constexpr Detachment kNounRules[] = {{"s", ""},     {"ses", "s"},   {"xes", "x"}, {"zes", "z"},
                                     {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
constexpr Detachment kVerbRules[] = {{"s", ""},  {"ies", "y"}, {"es", "e"},  {"es", ""},
                                     {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
constexpr Detachment kAdjectiveRules[] = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};

struct RuleSet {
  const Detachment* rules;
  std::size_t count;
};
RuleSet rules_of(int pos) {
  switch (pos) {
    case 0: return {kNounRules, std::size(kNounRules)};
    case 1: return {kVerbRules, std::size(kVerbRules)};
    case 2: return {kAdjectiveRules, std::size(kAdjectiveRules)};
    default: return {nullptr, 0};  // adverbs have exceptions only
  }
}

bool ends_with(const std::string& w, const std::string& tail) {
  return w.size() >= tail.size() && w.compare(w.size() - tail.size(), tail.size(), tail) == 0;
}

// The forms that the rule `rule` of a part of speech detaches to `lemma`.
// Nouns ending in "ss" and words of two letters or fewer are never detached.
bool form_of(const std::string& lemma, int pos, const Detachment& rule, std::string* form) {
  const std::string ending = rule.ending;
  if (!ends_with(lemma, ending)) return false;
  *form = lemma.substr(0, lemma.size() - ending.size()) + rule.suffix;
  if (*form == lemma) return false;
  if (pos == 0 && (ends_with(*form, "ss") || form->size() <= 2)) return false;
  return true;
}

}  // namespace

bool read_wordnet(const std::string& directory, ThesaurusData& data, WordNetCounts& counts,
                  std::string& error) {
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  data.language = kEnglish;
  data.layout2 = true;
  data.baseData = true;
  std::vector<Synset> synsets;
  std::string notice;
  for (int p = 0; p < 4; ++p)
    if (!read_data_file(dir + "data." + kPos[p].name, p, synsets, notice, error)) return false;
  data.notice = "The entries of this database are made from WordNet 3.0.\n" + notice;
  counts.synsets = synsets.size();
  // Entry numbers in file order.
  std::map<std::pair<int, uint32_t>, uint32_t> entryOf;
  for (std::size_t i = 0; i < synsets.size(); ++i)
    entryOf[{synsets[i].pos, synsets[i].offset}] = static_cast<uint32_t>(i + 1);
  auto find = [&](char pos, uint32_t offset) -> const Synset* {
    auto it = entryOf.find({pos_of(pos), offset});
    return it == entryOf.end() ? nullptr : &synsets[it->second - 1];
  };
  // The sense order of every lemma (index.<pos> lists a lemma's synsets
  // from its most frequent sense on): a word's entries follow it, the parts
  // of speech in the order noun, verb, adjective, adverb.
  std::map<std::pair<std::string, uint32_t>, uint32_t> senseRank;
  for (int p = 0; p < 4; ++p) {
    std::string bytes;
    if (!read_whole_file(dir + "index." + kPos[p].name, bytes, error)) return false;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == ' ') continue;  // the licence lines
      std::istringstream fields(line);
      std::string lemma, type, symbol;
      unsigned synsetCount = 0, pointerCount = 0, senseCount = 0, tagged = 0;
      if (!(fields >> lemma >> type >> synsetCount >> pointerCount)) continue;
      for (unsigned k = 0; k < pointerCount && fields >> symbol; ++k) {
      }
      if (!(fields >> senseCount >> tagged)) continue;
      const std::string lowered = thesaurus_lower(engine_text(word_of(lemma)), kEnglish);
      std::string offsetText;
      for (unsigned k = 0; k < synsetCount && fields >> offsetText; ++k) {
        unsigned long offset = std::strtoul(offsetText.c_str(), nullptr, 10);
        auto it = entryOf.find({p, static_cast<uint32_t>(offset)});
        if (it != entryOf.end()) senseRank[{lowered, it->second}] = static_cast<uint32_t>(p * 100000 + k);
      }
    }
  }
  // Entries: the headword (part of speech and definition, distinct), the
  // members, the antonyms and the generic terms, labelled.
  std::set<std::string> headwords;
  std::map<std::string, std::set<int>> lemmaPos;  // lowered lemma -> parts of speech
  std::set<std::string> smallLemmas;  // lemmas written in small letters somewhere (not only Paris)
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    const Synset& s = synsets[i];
    std::string head = std::string(kPos[s.pos].label) + ": " + engine_text(definition_of(s.gloss));
    if (head.size() > kMaxHeadword) head = head.substr(0, kMaxHeadword - 3) + "...";
    std::string unique = head;
    for (int n = 2; headwords.count(unique); ++n) unique = head + " (" + std::to_string(n) + ")";
    headwords.insert(unique);
    // The synset's identifier is the entry's anchor; an antonym or a generic
    // term refers to the entry of its own synset after its label.
    std::string entry = "<DS>" + unique + "\n<ID UNIQID=" + synset_id(s.pos, s.offset) + "><SY>";
    bool first = true;
    auto add = [&](const std::string& word, const char* label, const Synset* target) {
      std::string w = engine_text(word);
      if (w.empty()) return;
      if (!first) entry += "<D1>";
      first = false;
      entry += w;
      if (label) entry += std::string("<UG>") + label;
      if (target) entry += "<ID IDREF=" + synset_id(target->pos, target->offset) + ">";
    };
    for (const std::string& w : s.words) add(w, nullptr, nullptr);
    for (const Pointer& p : s.pointers) {
      if (p.symbol != "!") continue;
      const Synset* t = find(p.pos, p.offset);
      if (t && p.target >= 1 && p.target <= t->words.size()) add(t->words[p.target - 1], "antonym", t);
    }
    for (const Pointer& p : s.pointers) {
      if (p.symbol != "@" && p.symbol != "@i") continue;
      const Synset* t = find(p.pos, p.offset);
      if (t && !t->words.empty()) add(t->words[0], "generic term", t);
    }
    entry += "</SY>\n";
    data.entries.push_back(entry);
    for (const std::string& w : s.words) {
      std::string e = engine_text(w);
      std::string lowered = thesaurus_lower(e, kEnglish);
      if (e.size() > kMaxIndexWord) {
        if (lemmaPos.count(lowered) == 0) ++counts.longLemmas;
        lemmaPos[lowered];
        continue;
      }
      ThesaurusIndexEntry ie;
      ie.word = e;
      ie.entry = static_cast<uint32_t>(i + 1);
      ie.usage = kPos[s.pos].code;
      auto rank = senseRank.find({lowered, ie.entry});
      ie.rank = rank != senseRank.end() ? rank->second : static_cast<uint32_t>(s.pos * 100000 + 99999);
      data.index.push_back(ie);
      lemmaPos[lowered].insert(s.pos);
      if (e == lowered) smallLemmas.insert(lowered);
    }
  }
  counts.lemmas = lemmaPos.size();
  // Inflected forms, as WordNet's morphological processor finds their bases:
  // a form in the exception list of a part of speech has the bases listed
  // there; any other form has the base of the first detachment rule that
  // gives a lemma of that part of speech.
  // The part-of-speech byte of a form is its bit among the word lists'
  // inflected forms (reference/FORMAT.md): a noun's plural 11; a verb's
  // third person 6, present participle 3, past tense or participle 2; an
  // adjective's comparative 14 and superlative 15, an adverb's 17 and 18.
  auto form_bit = [&](const std::string& form, int pos) -> uint8_t {
    switch (pos) {
      case 0: return 11;
      case 1: return ends_with(form, "ing") ? 3 : (ends_with(form, "s") ? 6 : 2);
      case 2: return ends_with(form, "st") ? 15 : 14;
      default: return ends_with(form, "st") ? 18 : 17;
    }
  };
  // The regular inflections of a lemma: the rules above also reach forms
  // that no one writes (houseed), which stay in the index for look-ups but
  // carry no bit of their own (0), so that no list offers them.
  auto regular = [&](const std::string& lemma, int pos, const std::string& form) {
    auto vowel = [](char c) { return std::strchr("aeiou", c) != nullptr; };
    const bool consonantY = lemma.size() >= 2 && lemma.back() == 'y' && !vowel(lemma[lemma.size() - 2]);
    const std::string stem = consonantY ? lemma.substr(0, lemma.size() - 1) : lemma;
    const bool sibilant = ends_with(lemma, "s") || ends_with(lemma, "x") || ends_with(lemma, "z") ||
                          ends_with(lemma, "ch") || ends_with(lemma, "sh");
    const std::string third = consonantY ? stem + "ies" : (sibilant ? lemma + "es" : lemma + "s");
    const bool finalE = ends_with(lemma, "e");
    switch (pos) {
      case 0: return form == third;
      case 1: {
        const std::string ed = consonantY ? stem + "ied" : (finalE ? lemma + "d" : lemma + "ed");
        const bool keepE = ends_with(lemma, "ee") || ends_with(lemma, "ye") || ends_with(lemma, "oe");
        const std::string ing = finalE && !keepE ? lemma.substr(0, lemma.size() - 1) + "ing" : lemma + "ing";
        return form == third || form == ed || form == ing;
      }
      case 2:
        return form == (consonantY ? stem + "ier" : (finalE ? lemma + "r" : lemma + "er")) ||
               form == (consonantY ? stem + "iest" : (finalE ? lemma + "st" : lemma + "est"));
      default: return false;
    }
  };
  auto add_form = [&](const std::string& form, const std::string& base, int pos, bool listed = true) {
    if (form.empty() || form.size() > kMaxIndexWord || form == base) return;
    ThesaurusIndexEntry ie;
    ie.word = form;
    ie.hasBase = true;
    ie.base = base;
    ie.baseCode = kPos[pos].code;
    ie.pos = listed ? form_bit(form, pos) : 0;
    data.index.push_back(ie);
    ++counts.forms;
  };
  auto is_lemma = [&](const std::string& w, int pos) {
    auto it = lemmaPos.find(w);
    return it != lemmaPos.end() && it->second.count(pos) != 0;
  };
  std::set<std::pair<std::string, int>> listed;  // forms with an exception of their own
  std::map<std::pair<std::string, int>, std::vector<std::array<unsigned char, 5>>> itemGroupsOf;
  std::set<std::tuple<std::string, int, uint8_t>> exceptionBits;  // lemmas' irregular forms
  for (int p = 0; p < 4; ++p) {
    std::string bytes;
    if (!read_whole_file(dir + kPos[p].name + ".exc", bytes, error)) return false;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string form, base;
      if (!(fields >> form)) continue;
      std::string f = engine_text(word_of(form));
      bool other = false;
      std::vector<std::string> bases;
      while (fields >> base) {
        std::string b = engine_text(word_of(base));
        if (b != f) other = true;
        if (is_lemma(b, p)) bases.push_back(b);
      }
      // An exception naming the form itself leaves it to the rules.
      if (!other) continue;
      listed.insert({f, p});
      for (const std::string& b : bases) {
        exceptionBits.insert({b, p, form_bit(f, p)});
        add_form(f, b, p);
        ++counts.exceptions;
        // A form that does not begin with the base's first letters (at most
        // four), as mice and mouse, lies elsewhere in the index: the base
        // names its place.
        const std::size_t prefix = std::min<std::size_t>(b.size(), 4);
        if (f.size() <= kMaxIndexWord && f.compare(0, prefix, b, 0, prefix) != 0) {
          std::array<unsigned char, 5> group{};
          group[0] = form_bit(f, p);
          std::memcpy(group.data() + 1, f.data(), std::min<std::size_t>(f.size(), 4));
          auto& groups = itemGroupsOf[{b, p}];
          std::set<std::string> keys;
          for (const auto& g : groups) keys.insert(std::string(g.begin() + 1, g.end()));
          const bool newKey = !keys.count(std::string(group.begin() + 1, group.end()));
          // The word lists follow four places of a word at most.
          if (std::find(groups.begin(), groups.end(), group) == groups.end() &&
              (!newKey || keys.size() < 4))
            groups.push_back(group);
        }
      }
    }
  }
  for (int p = 0; p < 3; ++p) {
    RuleSet set = rules_of(p);
    // Per form, the first rule that reaches a lemma.
    std::map<std::string, std::pair<std::size_t, std::string>> found;
    for (const auto& [lemma, poses] : lemmaPos) {
      if (!poses.count(p) || lemma.size() > kMaxIndexWord) continue;
      for (std::size_t r = 0; r < set.count; ++r) {
        std::string f;
        if (!form_of(lemma, p, set.rules[r], &f) || listed.count({f, p})) continue;
        auto it = found.find(f);
        if (it == found.end() || r < it->second.first) found[f] = {r, lemma};
      }
    }
    for (const auto& [form, rule] : found) add_form(form, rule.second, p,
                                                   regular(rule.second, p, form) &&
                                                       smallLemmas.count(rule.second) != 0 &&
                                                       !exceptionBits.count({rule.second, p, form_bit(form, p)}));
  }
  // The item groups of a base form ride on an entry of its own, after the
  // word's forms: its base data name the word itself, so a look-up finds
  // only the word's own entries through it, and no list offers it (bit 0).
  for (const auto& [key, groups] : itemGroupsOf) {
    ThesaurusIndexEntry ie;
    ie.word = key.first;
    ie.hasBase = true;
    ie.base = key.first;
    ie.baseCode = kPos[key.second].code;
    ie.pos = 0;
    ie.rank = UINT32_MAX;
    ie.itemGroups = groups;
    data.index.push_back(ie);
  }
  data.strings = {{0, 0, "WordNet 3.0"}, {1, 1, "noun"}, {1, 2, "verb"}, {1, 3, "adjective"},
                  {1, 4, "adverb"}, {2, 1, "synonyms"}};
  // Table of contents: the parts of speech, each with its lexicographer files.
  ThesaurusTocNode root;
  root.id = 0;
  root.level = 0;
  root.flags = 0;
  root.first = 1;
  root.last = static_cast<uint32_t>(synsets.size());
  data.toc.push_back(root);
  uint16_t id = 1;
  for (int p = 0; p < 4; ++p) {
    ThesaurusTocNode node;
    node.id = id++;
    node.level = 1;
    node.flags = kSelectable;
    node.first = UINT32_MAX;
    node.last = 0;
    std::map<unsigned, std::vector<uint32_t>> byFile;
    for (std::size_t i = 0; i < synsets.size(); ++i) {
      if (synsets[i].pos != p) continue;
      uint32_t e = static_cast<uint32_t>(i + 1);
      node.first = std::min(node.first, e);
      node.last = std::max(node.last, e);
      byFile[synsets[i].lexFile].push_back(e);
    }
    if (node.last == 0) continue;
    data.toc.push_back(node);
    std::vector<ThesaurusTocNode> files;
    for (auto& [file, entries] : byFile) {
      ThesaurusTocNode f;
      f.level = 2;
      f.flags = kSelectable;
      f.first = entries.front();
      f.last = entries.back();
      f.entries = entries;
      (void)file;
      files.push_back(f);
    }
    std::sort(files.begin(), files.end(),
              [](const ThesaurusTocNode& a, const ThesaurusTocNode& b) { return a.first < b.first; });
    for (ThesaurusTocNode& f : files) {
      f.id = id++;
      data.toc.push_back(f);
    }
  }
  return true;
}

}  // namespace lingu::build
