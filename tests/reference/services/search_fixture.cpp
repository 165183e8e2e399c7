/*
 * Turns short text lines into an English database with a full-text index, writes and opens it in a
 * temporary directory, and runs Boolean searches on it to their end. Each line becomes one entry,
 * numbered from 1 in line order, and its members become index words that point back to that entry.
 * A search starts with 470 and goes on with 430 on the same block, and the hits of all pages are
 * gathered into one result.
 */
#include "tests/reference/services/search_fixture.h"

#include <cstring>

#include "reference/services/search/search_call.h"

namespace lingu::test {

lingu::build::ThesaurusData english_fulltext(const std::vector<std::string>& definitions) {
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.identifier = 1;
  data.layout2 = true;
  data.fullText = true;
  data.stopWords = {"the", "of", "and", "a", "about"};
  data.abbreviations = {"e.g.", "i.e."};
  uint32_t n = 0;
  for (const std::string& line : definitions) {
    ++n;
    std::size_t bar = line.find('|');
    std::string definition = line.substr(0, bar);
    std::string members = bar == std::string::npos ? "" : line.substr(bar + 1);
    std::string sy;
    std::size_t at = 0;
    // Members are split at commas: "cat,house cat" gives two index words and the list
    // "cat<D1>house cat". A line without members skips the loop and gets an empty list.
    while (at <= members.size() && !members.empty()) {
      std::size_t comma = members.find(',', at);
      std::string m = members.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (!sy.empty()) sy += "<D1>";
      sy += m;
      lingu::build::ThesaurusIndexEntry e;
      e.word = m;
      e.entry = n;
      e.usage = 1;
      data.index.push_back(e);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    data.entries.push_back("<DS>noun: " + definition + "\n<SY>" + sy + "</SY>\n");
  }
  return data;
}

SearchDatabase::SearchDatabase(const lingu::build::ThesaurusData& data) {
  auto bytes = lingu::build::write_thesaurus(data, nullptr);
  dir.write("01_thes.dat", std::string(bytes.begin(), bytes.end()));
  open = std::make_unique<OpenDatabase>(dir.path(), "01_thes.dat");
}

SearchResult run_search(RE_db_blk* db, const std::string& query, uint16_t function,
                        uint8_t caseMode, uint16_t nearWindow, uint16_t capacity) {
  SearchResult r;
  RE_search_blk* s = nullptr;
  if (REmemory(reinterpret_cast<void**>(&s), db, kReSearchBlock, 470, capacity) != 0) return r;
  std::size_t n = std::min<std::size_t>(query.size(), 1023);
  std::memcpy(s->query, query.data(), n);
  s->query[n] = 0;
  // A query of 1024 characters or more fills the field completely, to test how the search treats a
  // query without an end.
  if (query.size() >= 1024) std::memset(s->query, 'a', 1024);  // no NUL at all
  s->caseMode = caseMode;
  s->handleId = db->handleId;
  s->nearWindow = nearWindow;
  r.answer = REsearch(s, function, 470);
  // Hits are collected before the answer is examined, because the last page can carry hits along
  // with a nonzero answer. Answer 0 means that more follow.
  for (;;) {
    ++r.pages;
    for (uint16_t i = 0; i < s->count; ++i) {
      r.entries.push_back(s->hits[i].value);
      r.headwords.emplace_back(reinterpret_cast<const char*>(s->hits[i].text));
    }
    if (r.answer != 0 || r.pages > 100000) break;
    r.answer = REsearch(s, function, 430);
  }
  // The codes live in the block's error record, so they are copied before the block is released.
  r.callCode = s->err->callCode;
  r.internalCode = s->err->internalCode;
  r.warningCode = s->err->warningCode;
  REmemory(reinterpret_cast<void**>(&s), nullptr, kReSearchBlock, 480, 0);
  return r;
}

}  // namespace lingu::test
