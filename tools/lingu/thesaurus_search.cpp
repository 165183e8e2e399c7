/*
 * Runs one of three queries on a thesaurus database: a Boolean search printed page by page, the
 * resolution of a UNIQID reference, or a ranked question. run_thesaurus_search parses the
 * arguments into Options, opens a session and dispatches to search, xref or concept_query. Each of
 * these allocates its own engine blocks, prints the results from them and releases them before
 * returning its status, after which the session closes the database.
 */
#include "tools/lingu/thesaurus_search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reference/core/blocks.h"
#include "reference/core/calls.h"
#include "reference/core/entry_text.h"
#include "reference/services/search/search_call.h"
#include "reference/services/search/xref.h"
#include "reference/services/search/concept_query.h"
#include "reference/core/entry_list.h"
#include "tools/lingu/thesaurus_session.h"

namespace lingu::host {

namespace {

struct Options {
  std::string search;
  std::string xref;
  std::string question;
  bool substring = false;
  bool exactCase = false;
  int near = 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: lingu thesaurus --search QUERY [--substring] [--exact-case] [--near N]\n"
               "                       [--lang en-US|en-GB] [--data DIR]\n"
               "       lingu thesaurus --xref ID [--lang TAG] [--data DIR]\n"
               "       lingu thesaurus --concept TEXT [--lang TAG] [--data DIR]\n");
  return 2;
}

// Every page of the search: "entry<TAB>headword" lines.
int search(RE_db_blk* db, const Options& o) {
  RE_search_blk* s = nullptr;
  if (REmemory(reinterpret_cast<void**>(&s), db, kReSearchBlock, 470, 0) != 0) return 2;
  if (o.search.size() >= 1024) {
    std::fprintf(stderr, "lingu thesaurus: the query is longer than 1023 characters\n");
    REmemory(reinterpret_cast<void**>(&s), nullptr, kReSearchBlock, 480, 0);
    return 2;
  }
  std::memcpy(s->query, o.search.c_str(), o.search.size() + 1);
  s->caseMode = o.exactCase ? 2 : 1;
  s->handleId = db->handleId;
  s->nearWindow = static_cast<uint16_t>(o.near);
  const uint16_t function = o.substring ? 220 : 145;
  int status = 0;
  int32_t answer = REsearch(s, function, 470);
  // Each page is printed before the answer is tested, so hits that arrive with a nonzero answer
  // are still shown. 0 asks for the next page with 430, 8 is a failure, and another value ends the
  // list normally.
  for (;;) {
    for (uint16_t i = 0; i < s->count; ++i)
      std::printf("%u\t%s\n", s->hits[i].value, reinterpret_cast<const char*>(s->hits[i].text));
    if (answer != 0) break;
    answer = REsearch(s, function, 430);
  }
  if (answer == 8) {
    print_engine_codes("lingu thesaurus", "search", s->err);
    status = 2;
  }
  REmemory(reinterpret_cast<void**>(&s), nullptr, kReSearchBlock, 480, 0);
  return status;
}

// The entry whose text holds UNIQID=ID, with its text.
int xref(RE_app_blk* app, RE_path_rec* path, RE_db_blk* db, const std::string& id) {
  RE_xref_blk* x = nullptr;
  if (REmemory(reinterpret_cast<void**>(&x), db, kReXrefBlock, 470, 0) != 0) return 2;
  x->application = app;
  x->path = path;
  x->handleId = db->handleId;
  std::strncpy(x->reference, id.c_str(), sizeof x->reference - 1);
  int status = 0;
  if (RExref(x) != 0) {
    print_engine_codes("lingu thesaurus", "xref", x->err);
    status = 2;
  } else if (x->entry == 0) {
    // A missing reference is a normal result: the entry number is 0 and the status stays 0.
    std::printf("no entry holds UNIQID=%s\n", id.c_str());
  } else {
    std::printf("%u\t%s\n", x->entry, reinterpret_cast<const char*>(x->result));
    RE_ent_blk* e = nullptr;
    if (REmemory(reinterpret_cast<void**>(&e), db, kReEntBlock, 470, 0) == 0) {
      e->entry = static_cast<int32_t>(x->entry);
      e->handleId = db->handleId;
      int32_t answer = REentry(e, 145, 470);
      // The text comes in pieces under the same rule as the search pages: write, then continue
      // with 430 while the answer is 0. fwrite goes by textLength, so a piece needs no terminating
      // zero.
      while (answer != 8) {
        std::fwrite(e->text, 1, e->textLength, stdout);
        if (answer != 0) break;
        answer = REentry(e, 145, 430);
      }
      REmemory(reinterpret_cast<void**>(&e), nullptr, kReEntBlock, 480, 0);
    }
  }
  REmemory(reinterpret_cast<void**>(&x), nullptr, kReXrefBlock, 480, 0);
  return status;
}

// The entries that answer a question best, ranked.
int concept_query(RE_app_blk* app, RE_db_blk* db, const std::string& text) {
  RE_search_blk* s = nullptr;
  RE_concept_blk* c = nullptr;
  if (REmemory(reinterpret_cast<void**>(&s), db, kReSearchBlock, 470, 0) != 0) return 2;
  if (REmemory(reinterpret_cast<void**>(&c), db, kReConceptBlock, 470, 0) != 0) {
    REmemory(reinterpret_cast<void**>(&s), nullptr, kReSearchBlock, 480, 0);
    return 2;
  }
  // A question longer than 1023 bytes is cut rather than refused, unlike a search query; the limit
  // leaves room for the zero written next.
  std::size_t n = std::min<std::size_t>(text.size(), 1023);
  std::memcpy(s->query, text.data(), n);
  s->query[n] = 0;
  s->caseMode = 1;
  s->handleId = db->handleId;
  c->search = s;
  c->database = db;
  c->application = app;
  c->relatedWords = 1;
  // The related-words database beside the thesaurus ("01_rel.dat" for 01_thes.dat).
  std::string relatedName = std::string(db->path->fileName).substr(0, 2) + "_rel.dat";
  RE_path_rec related{db->path->directory, relatedName.data()};
  // The database block borrows the local related while the query runs, so the earlier pointer is
  // saved here and put back before returning.
  RE_path_rec* before = db->secondPath;
  db->secondPath = &related;
  int status = 0;
  if (REsrcsmt(c, 570, 470) != 0 || REsrcsmt(c, 580, 470) != 0) {
    print_engine_codes("lingu thesaurus", "concept", c->err);
    status = 2;
  } else {
    // One buffer is reused for the results, so the headword must be taken from an entry before the
    // next one is read.
    std::vector<unsigned char> buffer(70000);
    for (uint16_t i = 0; i < c->resultCount; ++i) {
      RE_err_rec err{};
      uint32_t length = 0;
      lingu::reference::read_whole_entry(db->handleId, static_cast<int32_t>(c->results[i]), buffer.data(),
                                         static_cast<uint32_t>(buffer.size()), &length, &err);
      // The headword is looked for in the first line alone. For a first line "abc" end stops at 3;
      // without a newline it stops at the entry's length, and with a length of 0 extractWord gets
      // an empty range.
      std::size_t end = 0;
      while (end < length && buffer[end] != '\n') ++end;
      unsigned char headword[256] = {};
      lingu::reference::extractWord(buffer.data(), end, headword, sizeof headword);
      std::printf("%u\t%s\n", c->results[i], reinterpret_cast<const char*>(headword));
    }
  }
  db->secondPath = before;
  REmemory(reinterpret_cast<void**>(&c), nullptr, kReConceptBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&s), nullptr, kReSearchBlock, 480, 0);
  return status;
}

}  // namespace

// Checks just for the option's presence. A lone "--search" without a value still answers true, and
// run_thesaurus_search then prints the usage.
bool is_thesaurus_search(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--search" || a == "--xref" || a == "--concept") return true;
  return false;
}

int run_thesaurus_search(const std::string& lang, const std::string& dataDirectory,
                         const std::vector<std::string>& args) {
  Options o;
  // Tracks the option itself, so an empty search text still runs as a search, whereas an empty
  // --xref or --concept value counts as not given.
  bool haveSearch = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value but is the last argument matches no branch and ends in usage.
    // The value is taken as it stands, even if it starts with dashes.
    if (a == "--search" && i + 1 < args.size()) {
      o.search = args[++i];
      haveSearch = true;
    } else if (a == "--concept" && i + 1 < args.size()) {
      o.question = args[++i];
    } else if (a == "--xref" && i + 1 < args.size()) {
      o.xref = args[++i];
    } else if (a == "--substring") {
      o.substring = true;
    } else if (a == "--exact-case") {
      o.exactCase = true;
    } else if (a == "--near" && i + 1 < args.size()) {
      char* end = nullptr;
      long n = std::strtol(args[++i].c_str(), &end, 10);
      // The upper bound matches the 16-bit field that search casts the number into.
      if (end == nullptr || *end != 0 || n < 0 || n > 65535) return usage();
      o.near = static_cast<int>(n);
    } else {
      return usage();
    }
  }
  if (!haveSearch && o.xref.empty() && o.question.empty()) return usage();
  ThesaurusSession session("lingu thesaurus");
  if (!session.open(lang, dataDirectory)) return 2;
  // If several were given, the search wins, then the concept query, then the reference.
  if (haveSearch) return search(session.db(), o);
  if (!o.question.empty()) return concept_query(session.app(), session.db(), o.question);
  return xref(session.app(), session.path(), session.db(), o.xref);
}

}  // namespace lingu::host
