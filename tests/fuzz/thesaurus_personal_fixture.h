// A small English database opened once for the personal-dictionary and word
// list harnesses, with the blocks they use.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "reference/services/personal_calls.h"
#include "tests/fuzz/thesaurus_kept_database.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace lingu::fuzz {

// Derives from KeptDatabase so that open_kept_database can fill the base part; the two added
// blocks are allocated afterwards, against the opened database.
struct PersonalFixture : KeptDatabase {
  RE_pd_blk* pd = nullptr;
  RE_pdedit_blk* edit = nullptr;
};

// The fixture is made on the first call and never freed. The tag counts on that call alone: later
// calls return the same fixture whatever tag they pass.
inline PersonalFixture* personal_fixture(const char* tag) {
  static PersonalFixture* f = [tag] {
    lingu::build::ThesaurusData data;
    data.language = 16;
    data.layout2 = true;
    // Each row holds a definition and two synonyms. "house" stands in two rows, so that one
    // look-up can list more than one entry.
    const char* senses[][3] = {{"noun: a dwelling", "house", "home"},
                               {"noun: a family line", "house", "dynasty"},
                               {"verb: hear with intention", "listen", "hear"},
                               {"adjective: without sound", "silent", "quiet"},
                               {"noun: a taxi", "cab", "taxi"},
                               {"noun: a feline", "cat", "kitty"}};
    uint32_t n = 0;
    for (auto& s : senses) {
      // Raised before use because entry numbers start at 1: the dynasty row is entry 2, and
      // "house" is indexed under both 1 and 2.
      ++n;
      data.entries.push_back(std::string("<DS>") + s[0] + "\n<SY>" + s[1] + "<D1>" + s[2] + "</SY>\n");
      // Starts at 1 to skip the definition, which is not an index word.
      for (int k = 1; k < 3; ++k) {
        lingu::build::ThesaurusIndexEntry e;
        e.word = s[k];
        e.entry = n;
        data.index.push_back(e);
      }
    }
    auto* o = new PersonalFixture;
    open_kept_database(o, data, tag, "p.pd", "en.dat");
    if (REmemory(reinterpret_cast<void**>(&o->pd), o->db, kRePdBlock, 470, 0) != 0 ||
        REmemory(reinterpret_cast<void**>(&o->edit), o->db, kRePdEditBlock, 470, 0) != 0)
      std::abort();
    std::snprintf(o->pd->directory, sizeof o->pd->directory, "%s", o->directory.c_str());
    std::snprintf(o->pd->fileName, sizeof o->pd->fileName, "%s", "p.pd");
    return o;
  }();
  return f;
}

// Looks `word` up and parses what it lists; aborts on an impossible answer.
inline void look_up(PersonalFixture* o, const std::string& word) {
  // Longer words are cut to the list's word size before the copy, and the terminator goes right
  // after the copied bytes.
  size_t n = word.size() < o->list->wordSize ? word.size() : o->list->wordSize;
  std::memcpy(o->list->word, word.data(), n);
  o->list->word[n] = 0;
  int32_t answer = REentlst(o->list, 240, 470);
  if (answer == 0 && o->list->count == 0) std::abort();
  if (o->list->count > o->list->capacity) std::abort();
  // These are borrowed pointers into the list block, so all parsing has to finish before the next
  // look-up refills it.
  o->parser->database = o->db;
  o->parser->listWord = o->list->second;
  o->parser->listItems = o->list->items;
  o->parser->itemCount = o->list->count;
  // Parses every listed entry, not just the first, with a 480 after each 470. An empty list skips
  // the loop, so a failed look-up needs no separate test.
  for (uint16_t i = 0; i < o->list->count; ++i) {
    o->parser->entryIndex = static_cast<int16_t>(i);
    REetpar(o->parser, 510, 470);
    REetpar(o->parser, 510, 480);
  }
}

// Opening with "wb" empties the file first, so a short input leaves no tail of a longer one before
// it. An empty input still creates the file, but skips fwrite because its data pointer may be
// null.
inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// A file that cannot be opened reads as an empty string, so callers cannot tell it from an empty
// file. Binary mode keeps the bytes exact for comparison; 5000 bytes arrive as a block of 4096 and
// one of 904.
inline std::string read_file(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
  std::fclose(f);
  return bytes;
}

}  // namespace lingu::fuzz
