/*
 * Writes each entry of one word to standard output as an HTML or RTF document. The arguments are
 * parsed first, then a session is opened, the word is converted to the engine's code and an
 * entry-list call finds its entry numbers. Each number goes to write_entry, which runs a formatter
 * over a token block and copies its output page by page. The database block from the session is
 * shared by all these calls through its handle id.
 */
#include "tools/lingu/thesaurus_format.h"

#include <cstdio>
#include <cstring>

#include "reference/core/blocks.h"
#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/token_stream.h"
#include "reference/services/format/format.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/thesaurus_session.h"

namespace lingu::host {
namespace {

int usage() {
  std::fprintf(stderr,
               "usage: lingu thesaurus --format html|rtf [--lang en-US|en-GB|de-DE|de-CH] "
               "[--data DIR] [--mark TERM]... WORD\n");
  return 2;
}

// Writes one entry's document: 0, or 2 on a failure.
int write_entry(RE_db_blk* db, int32_t entry, uint16_t function, std::vector<std::string>& terms) {
  // Both blocks start null, so a failed second allocation has just the token block to give back.
  RE_token_blk* tokens = nullptr;
  RE_format_blk* format = nullptr;
  if (REmemory(reinterpret_cast<void**>(&tokens), db, kReTokenBlock, 470, 0) != 0 ||
      REmemory(reinterpret_cast<void**>(&format), db, kReFormatBlock, 470, 0) != 0) {
    std::fprintf(stderr, "lingu thesaurus: out of memory\n");
    if (tokens) REmemory(reinterpret_cast<void**>(&tokens), nullptr, kReTokenBlock, 480, 0);
    return 2;
  }
  // These pointers lead into the strings of `terms`, which must not be changed or destroyed until
  // the formatter is closed.
  std::vector<unsigned char*> termTexts;
  for (std::string& t : terms) termTexts.push_back(reinterpret_cast<unsigned char*>(t.data()));
  tokens->entry = static_cast<uint32_t>(entry);
  tokens->handleId = db->handleId;
  tokens->terms = termTexts.empty() ? nullptr : termTexts.data();
  tokens->termCount = static_cast<uint8_t>(termTexts.size());
  tokens->matchFunction = 145;
  format->tokens = tokens;
  int status = 0;
  int32_t answer = REformat(format, function, 470);
  // Function code 470 makes the first page and 430 each later one. Answer 8 is a failure and its
  // output is not written; answer 4 ends the loop after its page has been written. The page count
  // bounds the loop if neither answer comes.
  for (int pages = 0; answer != 8; ++pages) {
    std::fwrite(format->output, 1, format->outputLength, stdout);
    if (answer == 4 || pages > 100000) break;
    answer = REformat(format, function, 430);
  }
  if (answer == 8) {
    print_engine_codes("lingu thesaurus", ("entry " + std::to_string(entry)).c_str(), format->err);
    status = 2;
  }
  // The closing call is made after a failure too, once the codes have been printed. The format
  // block points to the token block, so it is released first.
  REformat(format, function, 480);
  REmemory(reinterpret_cast<void**>(&format), nullptr, kReFormatBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&tokens), nullptr, kReTokenBlock, 480, 0);
  return status;
}

}  // namespace

int run_thesaurus_format(const std::string& lang, const std::string& dataDirectory,
                         const std::vector<std::string>& args) {
  // Zero means that no format has been chosen; the check after the loop refuses it.
  uint16_t function = 0;
  std::vector<std::string> terms;
  std::string word;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--format" && i + 1 < args.size()) {
      const std::string& f = args[++i];
      function = f == "html" ? lingu::reference::kFnFormatHtml
                             : f == "rtf" ? lingu::reference::kFnFormatRtf : 0;
      if (function == 0) return usage();
    } else if (args[i] == "--mark" && i + 1 < args.size()) {
      std::string t;
      if (!to_engine(args[++i], &t) || t.empty() || t.size() > 255) return usage();
      // At most eight terms are kept, so the count fits its one byte; later ones are still
      // checked.
      if (terms.size() < 8) terms.push_back(t);
    } else if (!args[i].empty() && args[i][0] != '-' && word.empty()) {
      word = args[i];
    } else {
      return usage();
    }
  }
  if (function == 0 || word.empty()) return usage();
  ThesaurusSession session("lingu thesaurus");
  if (!session.open(lang, dataDirectory)) return 2;
  RE_db_blk* db = session.db();
  std::string engineWord;
  RE_entlst_blk* list = nullptr;
  if (!to_engine(word, &engineWord)) {
    std::fprintf(stderr, "lingu thesaurus: %s: no entry\n", word.c_str());
    return 1;
  }
  if (REmemory(reinterpret_cast<void**>(&list), db, kReEntLstBlock, 470, 0) != 0) return 2;
  int status = 0;
  list->handleId = db->handleId;
  if (engineWord.empty() || engineWord.size() > list->wordSize) {
    status = 1;
  } else {
    memcpy(list->word, engineWord.c_str(), engineWord.size() + 1);
    if (REentlst(list, 240, 470) == 8) {
      session.print_codes(word.c_str(), list->err);
      status = 2;
    } else if (list->count == 0) {
      status = 1;
    } else {
      // The first failing entry ends the loop, but the documents before it are already written.
      for (uint16_t k = 0; k < list->count && status == 0; ++k)
        status = write_entry(db, list->items[k].entry, function, terms);
    }
  }
  if (status == 1) std::fprintf(stderr, "lingu thesaurus: %s: no entry\n", word.c_str());
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
  return status;
}

}  // namespace lingu::host
