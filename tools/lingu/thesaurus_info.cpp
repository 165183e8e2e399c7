#include "tools/lingu/thesaurus_info.h"

#include <cstdio>

#include "reference/core/blocks.h"
#include "reference/core/calls.h"
#include "tools/lingu/thesaurus_format.h"
#include "tools/lingu/thesaurus_lookup.h"
#include "tools/lingu/thesaurus_lists.h"

#include "tools/lingu/thesaurus_search.h"

namespace lingu::host {

namespace {

struct Language {
  const char* tag;
  const char* file;
};
constexpr Language kLanguages[] = {
    {"en-US", "01_thes.dat"}, {"en-GB", "44_thes.dat"}, {"de-DE", "49_thes.dat"}};

void print_codes(const char* what, const RE_err_rec* err) {
  std::fprintf(stderr, "lingu thesaurus: %s: call-level code %d, internal code %d, module %u\n",
               what, err->callCode, err->internalCode, err->module);
}

}  // namespace

int run_thesaurus(const std::string& lang, const std::string& dataDirectory,
                  const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "--format") return run_thesaurus_format(lang, dataDirectory, args);
  if (is_thesaurus_search(args)) return run_thesaurus_search(lang, dataDirectory, args);
  bool info = args.size() == 1 && args[0] == "--info";
  // --personal FILE opens a personal dictionary read-only before the look-ups.
  std::string personal;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--personal" && i + 1 < args.size())
      personal = args[++i];
    else
      rest.push_back(args[i]);
  }
  if (rest.size() >= 2 && rest[0].rfind("--", 0) == 0)
    return run_thesaurus_list(lang, dataDirectory, rest, personal);
  bool words = !rest.empty();
  for (const std::string& a : rest)
    if (a.size() > 1 && a[0] == '-') words = false;
  if (words) return run_thesaurus_lookup(lang, dataDirectory, rest, personal);
  if (!info) {
    std::fprintf(stderr,
                 "usage: lingu thesaurus [--lang en-US|en-GB|de-DE|de-CH] [--data DIR] [--personal FILE] WORD...\n"
                 "       lingu thesaurus [--lang TAG] [--data DIR] [--personal FILE] --wildcard PATTERN |\n"
                 "         --anagram WORD | --alternatives WORD | --forms WORD | --around WORD | --verify WORD\n"
                 "       lingu thesaurus --format html|rtf [--lang TAG] [--mark TERM]... WORD\n"
                 "       lingu thesaurus --info [--lang en-US|en-GB|de-DE] [--data DIR]\n");
    return 2;
  }
  const Language* language = nullptr;
  for (const Language& l : kLanguages)
    if (lang == l.tag) language = &l;
  if (language == nullptr) {
    std::fprintf(stderr, "lingu thesaurus: unknown language %s (en-US, en-GB or de-DE)\n",
                 lang.c_str());
    return 2;
  }
  std::string directory = dataDirectory;
  if (!directory.empty() && directory.back() != '/') directory += '/';
  std::string fileName = language->file;

  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  int status = 0;
  if (REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0) != 0 ||
      REapp(app, 100, 470) != 0) {
    std::fprintf(stderr, "lingu thesaurus: the engine could not start\n");
    if (app) REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0);
    return 2;
  }
  RE_path_rec path{directory.data(), fileName.data()};
  if (REmemory(reinterpret_cast<void**>(&db), app, kReDbBlock, 470, 0) != 0) {
    status = 2;
  } else {
    db->path = &path;
    db->requestedMask = 128;
    if (REdb(db, 100, 470) != 0) {
      print_codes((directory + fileName).c_str(), db->err);
      status = 2;
    } else {
      std::printf("file                %s%s\n", directory.c_str(), fileName.c_str());
      std::printf("type                %u\n", db->databaseType);
      std::printf("language            %u\n", db->language);
      std::printf("identifier          %u\n", db->identifier);
      std::printf("entries             %d\n", db->entryCount);
      std::printf("longest index word  %u\n", db->longestIndexWord);
      std::printf("longest headword    %u\n", db->longestHeadword);
      std::printf("entry-list size     %u\n", db->entryListSize);
      std::printf("table bytes         %u\n", db->tableBytes);
      std::printf("selectable nodes    %u\n", db->selectableCount);
      std::printf("fact flags          0x%02X\n", db->factFlags);
      REdb(db, 100, 480);
    }
    REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, 480, 0);
  }
  REapp(app, 100, 480);
  REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0);
  return status;
}

}  // namespace lingu::host
