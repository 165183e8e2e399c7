/*
 * Chooses which thesaurus command handles the arguments, and prints the database facts itself for
 * --info. Formatting and searching are tested first and get the arguments untouched; for the rest,
 * --personal and its file are taken out before the choice between a list, a look-up and the facts.
 * What matches none of these gets the usage text and status 2.
 */
#include "tools/lingu/thesaurus_info.h"

#include <cstdio>

#include "reference/core/blocks.h"
#include "reference/core/calls.h"
#include "tools/lingu/thesaurus_format.h"
#include "tools/lingu/thesaurus_lookup.h"
#include "tools/lingu/thesaurus_lists.h"
#include "tools/lingu/thesaurus_search.h"
#include "tools/lingu/thesaurus_session.h"

namespace lingu::host {

int run_thesaurus(const std::string& lang, const std::string& dataDirectory,
                  const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "--format") return run_thesaurus_format(lang, dataDirectory, args);
  if (is_thesaurus_search(args)) return run_thesaurus_search(lang, dataDirectory, args);
  // This counts the original arguments, so --info together with --personal FILE ends in the usage
  // text.
  bool info = args.size() == 1 && args[0] == "--info";
  // --personal FILE opens a personal dictionary read-only before the look-ups.
  std::string personal;
  std::vector<std::string> rest;
  // The option may stand anywhere, and the last file given wins. A --personal with nothing after
  // it stays in `rest`.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--personal" && i + 1 < args.size())
      personal = args[++i];
    else
      rest.push_back(args[i]);
  }
  // An option followed by a value is a list request; the list command refuses options it does not
  // know.
  if (rest.size() >= 2 && rest[0].rfind("--", 0) == 0)
    return run_thesaurus_list(lang, dataDirectory, rest, personal);
  // A lone "-" still counts as a word, while "-x" does not.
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
                 "       lingu thesaurus --info [--lang en-US|en-GB|de-DE|de-CH] [--data DIR]\n");
    return 2;
  }
  ThesaurusSession session("lingu thesaurus");
  if (!session.open(lang, dataDirectory)) return 2;
  const RE_db_blk* db = session.db();
  std::printf("file                %s\n", session.file().c_str());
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
  return 0;
}

}  // namespace lingu::host
