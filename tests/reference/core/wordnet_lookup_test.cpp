// Meanings and synonyms of the English database that tools/build-data makes
// from WordNet, against WordNet's own `wn`: for a few hundred lemmas of every
// part of speech, the senses in WordNet's order and the members of every
// synset equal those `wn WORD -synsn -synsv -synsa -synsr` prints. Skipped when the
// database or `wn` is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "tests/reference/core/fixture.h"

namespace {

using Synset = std::set<std::string>;
using Senses = std::map<char, std::vector<Synset>>;  // by part of speech, in sense order

const char* kWordNet = "/usr/share/wordnet/";

std::string lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A member as wn prints it, without its "(vs. ...)" antonym and its
// adjective marker.
std::string member(std::string m) {
  size_t vs = m.find(" (vs. ");
  if (vs != std::string::npos) m.erase(vs);
  size_t marker = m.find('(');
  if (marker != std::string::npos && marker > 0 && m.back() == ')') m.erase(marker);
  while (!m.empty() && m.back() == ' ') m.pop_back();
  return lowered(m);
}

Senses wn_senses(const std::string& lemma) {
  Senses senses;
  std::string command = "wn '" + lemma + "' -synsn -synsv -synsa -synsr 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return senses;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  std::istringstream in(out);
  std::string line;
  char pos = 0;
  bool memberLine = false;
  std::map<char, size_t> blockStart;  // where the block of the current base begins
  while (std::getline(in, line)) {
    if (line.rfind("Synonyms", 0) == 0 || line.rfind("Similarity", 0) == 0) {
      if (line.find(" of noun ") != std::string::npos) pos = 'n';
      else if (line.find(" of verb ") != std::string::npos) pos = 'v';
      else if (line.find(" of adj ") != std::string::npos) pos = 'a';
      else if (line.find(" of adv ") != std::string::npos) pos = 'r';
      blockStart[pos] = senses[pos].size();
      continue;
    }
    if (line.rfind("Sense ", 0) == 0) {
      memberLine = true;
      continue;
    }
    if (memberLine && pos != 0) {
      Synset set;
      std::string item;
      std::istringstream items(line);
      while (std::getline(items, item, ',')) {
        size_t first = item.find_first_not_of(' ');
        if (first != std::string::npos) set.insert(member(item.substr(first)));
      }
      // A synset that two bases share ("good, well" of "better") is printed
      // under each; the list holds an entry once.
      bool earlier = false;
      for (size_t k = 0; k < blockStart[pos] && !earlier; ++k) earlier = senses[pos][k] == set;
      if (!earlier) senses[pos].push_back(set);
    }
    memberLine = false;
  }
  return senses;
}

char pos_of(const std::string& headword) {
  std::string prefix = headword.substr(0, headword.find(':'));
  if (prefix == "noun") return 'n';
  if (prefix == "verb") return 'v';
  if (prefix == "adverb" || prefix == "adv") return 'r';
  return 'a';
}

Senses our_senses(RE_db_blk* db, RE_entlst_blk* list, RE_etpar_blk* parser, const std::string& word,
                  std::string* listWordOut) {
  Senses senses;
  snprintf(reinterpret_cast<char*>(list->word), size_t{list->wordSize} + 1, "%s", word.c_str());
  if (REentlst(list, 240, 470) != 0 || list->count == 0) return senses;
  parser->database = db;
  parser->listWord = list->second;
  parser->listItems = list->items;
  parser->itemCount = list->count;
  parser->entryIndex = 0;
  EXPECT_NE(REetpar(parser, 500, 470), 8) << word;
  const auto* parsed = static_cast<const RE_syn_hdr*>(parser->parsed);
  std::string listWord = lowered(reinterpret_cast<const char*>(list->second));
  *listWordOut = listWord;
  for (int16_t m = 0; parsed != nullptr && m < parsed->meaningCount; ++m) {
    const RE_mng_elmt* meaning = parsed->meanings[m];
    Synset set{listWord};
    for (uint16_t s = 0; s < meaning->synonymCount; ++s)
      if (meaning->synonyms[s]->label == nullptr) set.insert(lowered(meaning->synonyms[s]->word));
    senses[pos_of(meaning->text)].push_back(set);
  }
  REetpar(parser, 500, 480);
  return senses;
}

// Every step-th lemma of each index file, up to `count` of each.
std::vector<std::string> sample_lemmas(size_t count) {
  std::vector<std::string> lemmas;
  for (const char* file : {"index.noun", "index.verb", "index.adj", "index.adv"}) {
    std::ifstream in(std::string(kWordNet) + file);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != ' ') all.push_back(line.substr(0, line.find(' ')));
    size_t step = std::max<size_t>(1, all.size() / count);
    for (size_t i = 0; i < all.size() && i / step < count; i += step) {
      std::string lemma = all[i];
      std::replace(lemma.begin(), lemma.end(), '_', ' ');
      if (lemma.find('\'') == std::string::npos) lemmas.push_back(lemma);
    }
  }
  return lemmas;
}

TEST(WordNetLookup, SensesAndMembersEqualThoseOfWn) {
  const std::string dir = std::string(LINGU_TEST_DATA) + "/";
  if (!std::ifstream(dir + "01_thes.dat") || !std::ifstream(std::string(kWordNet) + "index.noun"))
    GTEST_SKIP() << "no WordNet database built";
  if (system("command -v wn >/dev/null 2>&1") != 0) GTEST_SKIP() << "wn is not installed";
  lingu::test::OpenDatabase open(dir, "01_thes.dat");
  ASSERT_EQ(open.openAnswer, 0);
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), open.db, kReEntLstBlock, 470, 0), 0);
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&parser), open.db, kReEtParBlock, 470, 0), 0);
  list->handleId = open.db->handleId;
  size_t compared = 0, differing = 0;
  // The lemmas, and inflected forms that reach their bases as WordNet's
  // morphological processor finds them (a lemma with an irregular form keeps
  // its regular ones: "quits" reaches "quit" beside "quitted").
  std::vector<std::string> words = sample_lemmas(100);
  for (const char* form : {"quits", "houses", "mice", "faster", "glasses", "quitting", "uses",
                           "axes", "ran", "better"})
    words.push_back(form);
  for (const std::string& lemma : words) {
    Senses expected = wn_senses(lemma);
    if (expected.empty()) continue;
    std::string listWord;
    Senses ours = our_senses(open.db, list, parser, lemma, &listWord);
    // The parser leaves the list word out of its synonyms: it joins both
    // sides' sets.
    for (auto& [p, l] : expected) {
      for (Synset& set : l) set.insert(listWord);
    }
    ++compared;
    if (ours != expected) {
      ++differing;
      if (differing <= 10) {
        std::string text;
        for (const auto& [p, l] : expected)
          text += std::string(1, p) + ": wn " + std::to_string(l.size()) + ", ours " +
                  std::to_string(ours[p].size()) + "; ";
        ADD_FAILURE() << lemma << ": " << text;
      }
    }
  }
  EXPECT_GE(compared, 300u);
  EXPECT_EQ(differing, 0u) << "of " << compared;
  REmemory(reinterpret_cast<void**>(&parser), nullptr, kReEtParBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
}

}  // namespace
