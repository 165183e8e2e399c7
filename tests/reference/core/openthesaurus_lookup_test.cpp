// Meanings of the German database that tools/build-data makes from
// OpenThesaurus, against the source: every line that holds a word appears
// once, with all its terms as synonyms (labels as "(ugs.)"). Skipped when the
// database or the source is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "tests/reference/core/fixture.h"

namespace {

const char* kSource = "/usr/share/openthesaurus-de/openthesaurus.txt";

std::string latin1_to_utf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A term's comparison key: without blanks, parentheses and commas, and
// without the "(Hauptform)" mark that chooses the headword.
std::string key(std::string term) {
  for (size_t mark; (mark = term.find("Hauptform")) != std::string::npos;) term.erase(mark, 9);
  std::string k;
  for (char c : term)
    if (c != ' ' && c != '(' && c != ')' && c != ',') k += c;
  return k;
}

// The word of a term: without its parenthesised groups, trimmed.
std::string bare(const std::string& term) {
  std::string out;
  int depth = 0;
  for (char c : term) {
    if (c == '(') ++depth;
    else if (c == ')') depth = std::max(0, depth - 1);
    else if (depth == 0) out += c;
  }
  size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
  return a == std::string::npos ? "" : out.substr(a, b - a + 1);
}

using Line = std::vector<std::string>;  // sorted keys

TEST(OpenThesaurusLookup, EveryLineHoldingTheWordAppearsOnce) {
  const std::string dir = std::string(LINGU_TEST_DATA) + "/";
  std::ifstream source(kSource);
  if (!std::ifstream(dir + "49_thes.dat") || !source) GTEST_SKIP() << "no German database built";
  std::vector<std::vector<std::string>> lines;  // terms
  std::map<std::string, std::vector<size_t>> linesOf;  // bare word -> lines
  std::string text;
  while (std::getline(source, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> terms;
    std::istringstream in(text);
    std::string term;
    while (std::getline(in, term, ';'))
      if (!term.empty()) terms.push_back(term);
    for (const std::string& t : terms) linesOf[bare(t)].push_back(lines.size());
    lines.push_back(terms);
  }
  lingu::test::OpenDatabase open(dir, "49_thes.dat");
  ASSERT_EQ(open.openAnswer, 0);
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), open.db, kReEntLstBlock, 470, 0), 0);
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&parser), open.db, kReEtParBlock, 470, 0), 0);
  list->handleId = open.db->handleId;
  size_t compared = 0;
  for (size_t n = 0; n < lines.size(); n += 97) {
    std::string word = bare(lines[n][0]);
    // Plain lower-case ASCII words: their lines are exactly those whose
    // term is the word (no capital or spelling variant joins others).
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      continue;
    std::vector<Line> expected;
    for (size_t l : linesOf[word]) {
      Line keys;
      for (const std::string& t : lines[l]) keys.push_back(key(t));
      std::sort(keys.begin(), keys.end());
      expected.push_back(keys);
    }
    // Capitalised spellings of the word are the same index word.
    std::string capital = word;
    capital[0] = static_cast<char>(capital[0] - 32);
    for (size_t l : linesOf[capital]) {
      Line keys;
      for (const std::string& t : lines[l]) keys.push_back(key(t));
      std::sort(keys.begin(), keys.end());
      expected.push_back(keys);
    }
    snprintf(reinterpret_cast<char*>(list->word), size_t{list->wordSize} + 1, "%s", word.c_str());
    ASSERT_EQ(REentlst(list, 240, 470), 0) << word;
    std::vector<Line> ours;
    parser->database = open.db;
    parser->listWord = list->second;
    parser->listItems = list->items;
    parser->itemCount = list->count;
    for (uint16_t i = 0; i < list->count; ++i) {
      parser->entryIndex = static_cast<int16_t>(i);
      ASSERT_EQ(REetpar(parser, 510, 470), 0) << word;
      const auto* parsed = static_cast<const RE_syn_hdr*>(parser->parsed);
      for (int16_t m = 0; m < parsed->meaningCount; ++m) {
        Line keys;
        const RE_mng_elmt* meaning = parsed->meanings[m];
        for (uint16_t s = 0; s < meaning->synonymCount; ++s) {
          std::string shown = meaning->synonyms[s]->word;
          if (meaning->synonyms[s]->label) shown += std::string("(") + meaning->synonyms[s]->label + ")";
          keys.push_back(key(latin1_to_utf8(shown)));
        }
        std::sort(keys.begin(), keys.end());
        ours.push_back(keys);
      }
      REetpar(parser, 510, 480);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(ours.begin(), ours.end());
    if (ours != expected) {
      std::string diff;
      for (const Line& l : ours)
        if (std::find(expected.begin(), expected.end(), l) == expected.end())
          for (const std::string& k : l) diff += " +" + k;
      for (const Line& l : expected)
        if (std::find(ours.begin(), ours.end(), l) == ours.end())
          for (const std::string& k : l) diff += " -" + k;
      ADD_FAILURE() << word << ":" << diff;
    }
    ++compared;
  }
  EXPECT_GE(compared, 50u);
  REmemory(reinterpret_cast<void**>(&parser), nullptr, kReEtParBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
}

}  // namespace
