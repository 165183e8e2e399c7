/*
 * Prints the meanings and synonyms of each requested word. run_thesaurus_lookup opens one session
 * and reuses one list block and one parser block for all the words. look_up converts a word, asks
 * REentlst for matching entries, hands those items to REetpar and prints the parsed result before
 * releasing it. Databases of type 8 can take a separate path that builds each heading from the
 * list item and a label name. Engine text stays in its 8-bit form until shown turns it into UTF-8.
 */
#include "tools/lingu/thesaurus_lookup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "reference/core/string_table.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/thesaurus_personal.h"
#include "tools/lingu/thesaurus_session.h"

namespace lingu::host {

namespace {

struct Language {
  const char* tag;
  const char* file;
};
// de-DE and de-CH share a file, so a file name does not tell which tag was asked for. The
// unknown-language message in ThesaurusSession::open spells out these tags, so a new row needs
// that text extended too.
constexpr Language kLanguages[] = {{"en-US", "01_thes.dat"},
                                   {"en-GB", "44_thes.dat"},
                                   {"de-DE", "49_thes.dat"},
                                   {"de-CH", "49_thes.dat"}};

std::string shown(const char* text) { return to_utf8(text ? text : ""); }

// The synonyms of a meaning as the thesaurus service shows them.
std::string synonym_line(const RE_mng_elmt* m) {
  std::string line;
  for (uint16_t i = 0; i < m->synonymCount; ++i) {
    const RE_syn_elmt* s = m->synonyms[i];
    if (!line.empty()) line += ", ";
    line += shown(s->word);
    // A label beginning with '*' is attached straight to the word, so "big" with "*" gives "big*";
    // another nonempty label goes in parentheses, so "big" with "x" gives "big (x)".
    if (s->label != nullptr && s->label[0] == '*')
      line += shown(s->label);
    else if (s->label != nullptr && s->label[0] != 0)
      line += " (" + shown(s->label) + ")";
  }
  return line;
}

void print_meanings(const RE_syn_hdr* parsed) {
  for (int16_t i = 0; parsed != nullptr && i < parsed->meaningCount; ++i) {
    const RE_mng_elmt* m = parsed->meanings[i];
    std::string text = shown(m->text);
    if (m->secondText != nullptr && m->secondText[0] != 0) text += " (" + shown(m->secondText) + ")";
    std::printf("  %s\n", text.c_str());
    std::string synonyms = synonym_line(m);
    if (!synonyms.empty()) std::printf("    %s\n", synonyms.c_str());
  }
}

// The database's name of a label code (its part of speech), or "".
std::string label_name(RE_db_blk* db, uint8_t label) {
  RE_strtab_blk* strings = nullptr;
  if (REmemory(reinterpret_cast<void**>(&strings), db, kReStrTabBlock, 470, 0) != 0) return "";
  lingu::reference::strtab_kind(strings) = 1;
  // Only the low six bits select the name, so a label byte of 0x43 asks for code 3.
  lingu::reference::strtab_code(strings) = static_cast<uint16_t>(label & 0x3F);
  lingu::reference::strtab_language(strings) = db->language;
  lingu::reference::strtab_mask(strings) = db->requestedMask;
  strings->handleId = db->handleId;
  std::string name;
  if (REstrtab(strings, 110, 470) == 0) name = reinterpret_cast<const char*>(strings->buffer);
  REmemory(reinterpret_cast<void**>(&strings), nullptr, kReStrTabBlock, 480, 0);
  return name;
}

// A ring database holds no meaning texts: its headwords ("large (2)", the
// number counting the word's rings of one label) become "large (adjective
// 2)", and the word's own member, which a ring of one shows as its only
// synonym, is left out of the synonyms.
void print_ring_meanings(RE_db_blk* db, const RE_entlst_blk* list, const RE_syn_hdr* parsed) {
  for (int16_t i = 0; parsed != nullptr && i < parsed->meaningCount; ++i) {
    const RE_mng_elmt* m = parsed->meanings[i];
    // Meaning i is paired with list item i, which holds because look_up comes here only when both
    // counts are equal.
    const RE_entlst_item& item = list->items[i];
    std::string word = reinterpret_cast<const char*>(item.headword), number;
    const size_t open = word.rfind(" (");
    // For "large (2)", open is 5 and the size is 9. The digits are searched from index 7 and the
    // first other character is the ')' at 8, the last index, so the number is "2" and the word
    // becomes "large". An empty "()" fails the size test and stays in the word; "large (2a)" fails
    // the digit test.
    if (open != std::string::npos && word.size() > open + 3 && word.back() == ')' &&
        word.find_first_not_of("0123456789", open + 2) == word.size() - 1) {
      number = word.substr(open + 2, word.size() - open - 3);
      word.erase(open);
    }
    std::string what = label_name(db, item.data[0]);
    if (!what.empty() && !number.empty()) what += " ";
    what += number;
    std::string text = shown(word.c_str());
    if (!what.empty()) text += " (" + shown(what.c_str()) + ")";
    std::printf("  %s\n", text.c_str());
    // The copy is shallow: only its synonym array and count are replaced, so the parser's own
    // meaning stays as it was. kept must outlive the synonym_line call because others points into
    // it.
    RE_mng_elmt others = *m;
    std::vector<RE_syn_elmt*> kept;
    // The comparison is in engine bytes and without the ring number, which is why the word was
    // shortened first.
    for (uint16_t k = 0; k < m->synonymCount; ++k)
      if (m->synonyms[k]->word == nullptr || word != m->synonyms[k]->word) kept.push_back(m->synonyms[k]);
    others.synonyms = kept.data();
    others.synonymCount = static_cast<uint16_t>(kept.size());
    std::string synonyms = synonym_line(&others);
    if (!synonyms.empty()) std::printf("    %s\n", synonyms.c_str());
  }
}

// 0 printed, 1 no meaning, 2 failure.
int look_up(RE_db_blk* db, RE_entlst_blk* list, RE_etpar_blk* parser, const std::string& word) {
  std::string engineWord;
  std::printf("%s\n", word.c_str());
  // The length is checked before the copy into the list block. A word that cannot be converted or
  // does not fit counts as having no meaning, not as a failure.
  if (!to_engine(word, &engineWord) || engineWord.empty() || engineWord.size() > list->wordSize) {
    std::printf("  (no meaning)\n");
    return 1;
  }
  memcpy(list->word, engineWord.c_str(), engineWord.size() + 1);
  int32_t answer = REentlst(list, 240, 470);
  if (answer == 8) {
    print_engine_codes("lingu thesaurus", word.c_str(), list->err);
    return 2;
  }
  if (list->count == 0) {
    std::printf("  (no meaning)\n");
    return 1;
  }
  parser->database = db;
  parser->listWord = list->second;
  parser->listItems = list->items;
  parser->itemCount = list->count;
  int meanings = 0;
  bool layout1 = (db->factFlags & 0x01) != 0;
  // One entry holds all meanings of a word in layout 1: each listed entry is
  // parsed on its own; in layout 2 one call parses every listed entry.
  for (uint16_t i = 0; i < (layout1 ? list->count : 1); ++i) {
    parser->entryIndex = static_cast<int16_t>(i);
    if (REetpar(parser, layout1 ? 510 : 500, 470) == 8) {
      print_engine_codes("lingu thesaurus", word.c_str(), parser->err);
      REetpar(parser, 500, 480);
      return 2;
    }
    const auto* parsed = static_cast<const RE_syn_hdr*>(parser->parsed);
    if (parsed != nullptr) meanings += parsed->meaningCount;
    // One meaning per listed ring, in the list's order.
    if (db->databaseType == 8 && !layout1 && parsed != nullptr && parsed->meaningCount == list->count)
      print_ring_meanings(db, list, parsed);
    else
      print_meanings(parsed);
    // The printing reads through pointers into the parsed entry, so the release has to come after
    // it.
    REetpar(parser, 500, 480);
  }
  if (meanings == 0) {
    std::printf("  (no meaning)\n");
    return 1;
  }
  return 0;
}

}  // namespace

const char* thesaurus_file_of(const std::string& lang) {
  for (const Language& l : kLanguages)
    if (lang == l.tag) return l.file;
  return nullptr;
}

int run_thesaurus_lookup(const std::string& lang, const std::string& dataDirectory,
                         const std::vector<std::string>& words, const std::string& personalFile) {
  ThesaurusSession session("lingu thesaurus");
  if (!session.open(lang, dataDirectory)) return 2;
  RE_db_blk* db = session.db();
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  int status = 0;
  // Both pointers start null and the second allocation is skipped if the first fails, so the
  // cleanup below releases just what was obtained.
  if (REmemory(reinterpret_cast<void**>(&list), db, kReEntLstBlock, 470, 0) != 0 ||
      REmemory(reinterpret_cast<void**>(&parser), db, kReEtParBlock, 470, 0) != 0) {
    std::fprintf(stderr, "lingu thesaurus: out of memory\n");
    status = 2;
  } else {
    list->handleId = db->handleId;
    RE_pd_blk* personal = nullptr;
    if (!personalFile.empty() && !open_personal(db, personalFile, 700, &personal)) status = 2;
    for (const std::string& word : words) {
      if (status == 2) break;
      int answer = look_up(db, list, parser, word);
      // The status only rises, so words answering 0, 1, 0 end with 1; a 2 stops the remaining
      // words.
      if (answer > status) status = answer;
      if (answer == 2) break;
    }
    close_personal(&personal);
  }
  if (parser) REmemory(reinterpret_cast<void**>(&parser), nullptr, kReEtParBlock, 480, 0);
  if (list) REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
  return status;
}

}  // namespace lingu::host
