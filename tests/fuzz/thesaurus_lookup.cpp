// REentlst 240 with any bytes as the word, then REetpar over what it lists,
// on a small German and a small English database the builder writes.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "tests/fuzz/thesaurus_kept_database.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace {

using Opened = lingu::fuzz::KeptDatabase;

// The block comes from new and is not freed here; both callers keep the pointer in a function
// static, so the database stays open for the whole run. They also share the tag "lookup", so the
// file names passed in must differ, or one database would be written over the other.
Opened* open_database(const lingu::build::ThesaurusData& data, const char* name) {
  auto* o = new Opened;
  lingu::fuzz::open_kept_database(o, data, "lookup", "unused", name);
  return o;
}

// Built on the first call and reused after that, so an input costs a look-up and not a database
// build. The lines go through the OpenThesaurus reader, which gives the index words with labels in
// parentheses, an optional word, an umlaut and a hyphen.
Opened* german() {
  static Opened* o = [] {
    lingu::build::ThesaurusData data;
    lingu::build::OpenThesaurusCounts counts;
    std::string error;
    lingu::build::read_openthesaurus(
        "Auto;Wagen (ugs.);Karre (ugs., abwertend)\nHaus;Gebäude;Bude (ugs.)\n"
        "schnell;rasch;(sehr) zügig\nE-Mail;Mail\n",
        {"ugs.", "abwertend"}, data, counts, error);
    return open_database(data, "de.dat");
  }();
  return o;
}

Opened* english() {
  static Opened* o = [] {
    lingu::build::ThesaurusData data;
    data.language = 16;
    data.layout2 = true;
    data.baseData = true;
    data.entries = {"<DS>noun: a rodent\n<SY>mouse<D1>rodent<UG>generic term</SY>\n",
                    "<DS>noun: frozen dessert\n<SY>ice cream<D1>icecream</SY>\n"};
    // Entry numbers count from 1 in the order of data.entries: 1 is the rodent entry and 2 the
    // dessert, so two words with the same number lead to one entry.
    auto add = [&](const char* w, uint32_t n) {
      lingu::build::ThesaurusIndexEntry e;
      e.word = w;
      e.entry = n;
      e.usage = 1;
      data.index.push_back(e);
    };
    add("mouse", 1);
    add("rodent", 1);
    add("ice cream", 2);
    add("icecream", 2);
    // An inflected form carries no entry number of its own. It names its base word, so "mice" has
    // to reach entry 1 through "mouse".
    lingu::build::ThesaurusIndexEntry form;
    form.word = "mice";
    form.hasBase = true;
    form.base = "mouse";
    form.baseCode = 1;
    form.pos = 1;
    data.index.push_back(form);
    return open_database(data, "en.dat");
  }();
  return o;
}

// The word, list and parser blocks belong to the kept database and are reused for every input, so
// each field the calls read is set again here.
void look_up(Opened* o, const std::string& word) {
  size_t n = word.size() < o->list->wordSize ? word.size() : o->list->wordSize;
  std::memcpy(o->list->word, word.data(), n);
  o->list->word[n] = 0;
  int32_t answer = REentlst(o->list, 240, 470);
  // An answer of 0 has to come with at least one item, and no answer may report more items than
  // the list can hold.
  if (answer == 0 && o->list->count == 0) std::abort();
  if (o->list->count > o->list->capacity) std::abort();
  // The parser borrows the list's word and items by pointer. It must therefore run before the next
  // REentlst on this list.
  o->parser->database = o->db;
  o->parser->listWord = o->list->second;
  o->parser->listItems = o->list->items;
  o->parser->itemCount = o->list->count;
  o->parser->entryIndex = 0;
  // The answers are not checked, since a word that lists nothing may fail here. The 480 call
  // follows every 470, whatever it answered.
  REetpar(o->parser, 500, 470);
  REetpar(o->parser, 500, 480);
}

}  // namespace

// Several seeds differ a little from the stored words: "ice-cream" and "E Mail" swap hyphen and
// space, "wagen" and "Mice" change case, and E4 is the single Latin-1 byte for the umlaut.
extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  for (const char* s : {"Auto", "wagen", "ice-cream", "mice", "Mice", "E Mail", "Geb\xE4ude", "-", " "})
    seeds->push_back(s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string word(reinterpret_cast<const char*>(data), size);
  // The word is handed over as a NUL-terminated string, so the input is cut at its first NUL:
  // "ab\0cd" looks up "ab".
  size_t nul = word.find('\0');
  if (nul != std::string::npos) word.resize(nul);
  look_up(german(), word);
  look_up(english(), word);
  return 0;
}
