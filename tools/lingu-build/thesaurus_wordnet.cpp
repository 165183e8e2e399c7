// WordNet 3.0's database files: data.{noun,verb,adj,adv} (one synset a
// line: offset, lexicographer file, type, words, pointers, gloss) and the
// exception lists *.exc (irregular forms and their bases). One entry per
// synset, in file order (nouns, verbs, adjectives, adverbs); the index holds
// every member word and the inflected forms of the single parts of speech.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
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

// Regular inflections of a lemma of one part of speech.
std::vector<std::string> regular_forms(const std::string& w, int pos) {
  std::vector<std::string> forms;
  if (w.empty()) return forms;
  auto ends = [&](const char* s) {
    std::size_t n = std::char_traits<char>::length(s);
    return w.size() > n && w.compare(w.size() - n, n, s) == 0;
  };
  auto vowel = [](char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; };
  bool consonantY = w.size() > 1 && w.back() == 'y' && !vowel(w[w.size() - 2]);
  bool sibilant = ends("s") || ends("x") || ends("z") || ends("ch") || ends("sh");
  std::string plural = consonantY ? w.substr(0, w.size() - 1) + "ies" : sibilant ? w + "es" : w + "s";
  if (pos == 0) {
    forms.push_back(plural);
  } else if (pos == 1) {
    forms.push_back(plural);
    if (w.back() == 'e') {
      forms.push_back(w + "d");
      forms.push_back(w.substr(0, w.size() - 1) + "ing");
    } else if (consonantY) {
      forms.push_back(w.substr(0, w.size() - 1) + "ied");
      forms.push_back(w + "ing");
    } else {
      forms.push_back(w + "ed");
      forms.push_back(w + "ing");
    }
  }
  return forms;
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
  // Entries: the headword (part of speech and definition, distinct), the
  // members, the antonyms and the generic terms, labelled.
  std::set<std::string> headwords;
  std::map<std::string, std::set<int>> lemmaPos;  // lowered lemma -> parts of speech
  for (std::size_t i = 0; i < synsets.size(); ++i) {
    const Synset& s = synsets[i];
    std::string head = std::string(kPos[s.pos].label) + ": " + engine_text(definition_of(s.gloss));
    if (head.size() > kMaxHeadword) head = head.substr(0, kMaxHeadword - 3) + "...";
    std::string unique = head;
    for (int n = 2; headwords.count(unique); ++n) unique = head + " (" + std::to_string(n) + ")";
    headwords.insert(unique);
    std::string entry = "<DS>" + unique + "\n<SY>";
    bool first = true;
    auto add = [&](const std::string& word, const char* label) {
      std::string w = engine_text(word);
      if (w.empty()) return;
      if (!first) entry += "<D1>";
      first = false;
      entry += w;
      if (label) entry += std::string("<UG>") + label;
    };
    for (const std::string& w : s.words) add(w, nullptr);
    for (const Pointer& p : s.pointers) {
      if (p.symbol != "!") continue;
      const Synset* t = find(p.pos, p.offset);
      if (t && p.target >= 1 && p.target <= t->words.size()) add(t->words[p.target - 1], "antonym");
    }
    for (const Pointer& p : s.pointers) {
      if (p.symbol != "@" && p.symbol != "@i") continue;
      const Synset* t = find(p.pos, p.offset);
      if (t && !t->words.empty()) add(t->words[0], "generic term");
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
      data.index.push_back(ie);
      lemmaPos[lowered].insert(s.pos);
    }
  }
  counts.lemmas = lemmaPos.size();
  // Inflected forms: the exception lists, then the regular endings of the
  // lemmas that have no exception of their part of speech.
  std::set<std::pair<std::string, int>> irregular;
  auto add_form = [&](const std::string& form, const std::string& base, int pos) {
    if (form.empty() || form.size() > kMaxIndexWord || form == base) return;
    ThesaurusIndexEntry ie;
    ie.word = form;
    ie.hasBase = true;
    ie.base = base;
    ie.baseCode = kPos[pos].code;
    ie.pos = kPos[pos].code;
    data.index.push_back(ie);
    ++counts.forms;
  };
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
      while (fields >> base) {
        std::string b = engine_text(word_of(base));
        auto it = lemmaPos.find(b);
        if (it == lemmaPos.end() || !it->second.count(p)) continue;
        add_form(f, b, p);
        irregular.insert({b, p});
        ++counts.exceptions;
      }
    }
  }
  for (const auto& [lemma, poses] : lemmaPos) {
    if (lemma.size() > kMaxIndexWord) continue;
    for (int p : poses) {
      if (irregular.count({lemma, p})) continue;
      for (const std::string& f : regular_forms(lemma, p)) add_form(f, lemma, p);
    }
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
