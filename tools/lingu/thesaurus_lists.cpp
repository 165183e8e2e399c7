/*
 * Runs one index-list request on the reference engine and prints the resulting words as UTF-8, one
 * to a line. run_thesaurus_list converts the word, turns the option into a function number, opens
 * the session and the personal dictionary if one is given, and fills a single list block. That
 * block carries the word in and the results out. Word forms go through print_forms, which calls
 * the engine once for each part of speech; the other requests make one call, and a wildcard may
 * continue over further pages.
 */
#include "tools/lingu/thesaurus_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "reference/core/calls.h"
#include "reference/services/word_lists.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/thesaurus_lookup.h"
#include "tools/lingu/thesaurus_personal.h"
#include "tools/lingu/thesaurus_session.h"

namespace lingu::host {

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: lingu thesaurus [--lang TAG] [--data DIR] [--personal FILE] --wildcard PATTERN |\n"
               "         --anagram WORD | --alternatives WORD | --forms WORD [--pos POS] |\n"
               "         --around WORD | --verify WORD\n");
  return 2;
}

// The results are zero-terminated words laid end to end: after "ab" the pointer moves on by 3
// bytes. strnlen is held to what is left of the result area.
void print_words(const RE_idxlst_blk* list) {
  const unsigned char* at = list->results;
  for (uint16_t i = 0; i < list->count; ++i) {
    size_t n = strnlen(reinterpret_cast<const char*>(at), list->resultSize - (at - list->results));
    std::printf("%s\n", to_utf8(std::string(reinterpret_cast<const char*>(at), n)).c_str());
    at += n + 1;
  }
}

void print_codes(const RE_err_rec* err);

// The part-of-speech bits (bit k in byte k / 8) of every form of a part of
// speech, and its category number (reference/FORMAT.md).
struct FormsOf {
  const char* name;
  uint32_t bits;
  uint8_t category;
};
constexpr FormsOf kForms[] = {
    {"noun", (1u << 8) | (1u << 11), 1},
    {"verb", (1u << 1) | (1u << 2) | (1u << 3) | (1u << 6), 11},
    {"adj", (1u << 13) | (1u << 14) | (1u << 15), 21},
    {"adv", (1u << 16) | (1u << 17) | (1u << 18), 31},
};

// Function 150 for each part of speech asked (all when `pos` is empty); the
// forms printed once each. 0, 1 none found, 2 a failure.
int print_forms(RE_idxlst_blk* list, const std::string& pos) {
  std::vector<std::string> printed;
  bool known = pos.empty();
  for (const FormsOf& f : kForms) {
    if (!pos.empty() && pos != f.name) continue;
    known = true;
    // The bits are spread lowest byte first. For nouns they are 0x900, so workArea[1] becomes 9
    // and the other three bytes 0.
    for (int b = 0; b < 4; ++b) list->workArea[b] = static_cast<uint8_t>(f.bits >> (8 * b));
    list->category = f.category;
    if (REidxlst(list, 150, 470) == 8) {
      // Code -350 counts as nothing found for this part of speech, so the next one is still tried;
      // any other failure ends the command.
      if (list->err->warningCode == -350 || list->err->callCode == -350) continue;
      print_codes(list->err);
      return 2;
    }
    // The forms are copied out because the next part of speech reuses the same block.
    std::vector<std::string> forms;
    const unsigned char* at = list->results;
    for (uint16_t i = 0; i < list->count; ++i) {
      forms.emplace_back(reinterpret_cast<const char*>(at),
                         strnlen(reinterpret_cast<const char*>(at), list->resultSize - (at - list->results)));
      at += forms.back().size() + 1;
    }
    // Without --pos, only the parts of speech the word itself has (in any
    // capitals).
    auto lowered = [](std::string w) {
      for (char& c : w) {
        // These ranges are the Latin-1 capitals, with 0xD7, the multiplication sign, left out.
        // Adding 32 gives the small letter: 0xC4 becomes 0xE4.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 32);
      }
      return w;
    };
    const std::string word = lowered(reinterpret_cast<const char*>(list->word));
    // An empty list is passed over here as well, since none_of holds for it.
    if (pos.empty() && std::none_of(forms.begin(), forms.end(),
                                    [&](const std::string& f) { return lowered(f) == word; }))
      continue;
    for (const std::string& w : forms) {
      // Duplicates are compared byte for byte, so forms differing in capitals are both printed.
      if (std::find(printed.begin(), printed.end(), w) != printed.end()) continue;
      printed.push_back(w);
      std::printf("%s\n", to_utf8(w).c_str());
    }
  }
  // Still false only when `pos` matched no row of the table, in which case the engine was not
  // called.
  if (!known) {
    std::fprintf(stderr, "lingu thesaurus: --pos takes noun, verb, adj or adv\n");
    return 2;
  }
  return printed.empty() ? 1 : 0;
}

void print_codes(const RE_err_rec* err) {
  std::fprintf(stderr, "lingu thesaurus: call-level code %d, internal code %d, module %u\n",
               err->callCode, err->internalCode, err->module);
}

}  // namespace

int run_thesaurus_list(const std::string& lang, const std::string& dataDirectory,
                       const std::vector<std::string>& args, const std::string& personalFile) {
  const std::string& option = args[0];
  std::string word;
  for (size_t at = 0; at < args[1].size();) {
    Decoded d = decode_one(args[1], at);
    // A character that decodes to byte 0 is refused, as a zero would also end the word early in
    // the engine's block.
    if (d.byte == 0) return usage();
    word.push_back(static_cast<char>(d.byte));
    at += static_cast<size_t>(d.size);
  }
  // Zero stands for an unknown option and is refused below. --pos is accepted only after --forms
  // and its word.
  uint16_t function = 0;
  if (option == "--wildcard") function = 250;
  else if (option == "--anagram") function = 120;
  else if (option == "--alternatives") function = 210;
  else if (option == "--forms") function = 150;
  else if (option == "--around") function = 180;
  else if (option == "--verify") function = 260;
  std::string pos;
  if (function == 150 && args.size() == 4 && args[2] == "--pos") pos = args[3];
  else if (function == 0 || args.size() != 2) return usage();
  ThesaurusSession session("lingu thesaurus");
  if (!session.open(lang, dataDirectory)) return 2;
  RE_db_blk* db = session.db();
  RE_idxlst_blk* list = nullptr;
  int status = 0;
  RE_pd_blk* personal = nullptr;
  if (status == 0 && !personalFile.empty() && !open_personal(db, personalFile, 700, &personal))
    status = 2;
  if (status == 0 &&
      REmemory(reinterpret_cast<void**>(&list), db, kReIdxLstBlock, 470, function == 210 || function == 150 ? 20 : 10) != 0)
    status = 2;
  if (status == 0) {
    list->handleId = db->handleId;
    // One byte is kept for the terminating zero, which the copy below includes.
    if (word.size() > list->wordSize - 1u) {
      std::fprintf(stderr, "lingu thesaurus: the word is too long\n");
      status = 2;
    } else {
      memcpy(list->word, word.c_str(), word.size() + 1);
      if (function == 150) status = print_forms(list, pos);
    }
    if (function != 150 && status == 0) {
      int32_t answer = REidxlst(list, function, 470);
      if (answer == 8) {
        print_codes(list->err);
        // Here too -350 means no result, status 1, though the codes are printed.
        status = list->err->callCode == -350 || list->err->warningCode == -350 ? 1 : 2;
      } else {
        print_words(list);
        if (list->count == 0) status = 1;
        // A wildcard list goes on page by page.
        while (function == 250 && answer != 8 && list->count == list->capacity) {
          answer = REidxlst(list, 250, 430);
          if (answer != 8) print_words(list);
        }
        if (function == 250) REidxlst(list, 250, 480);
        if (function == 260)
          std::printf("exact %u, phrase %u\n", list->exactFlag, list->phraseFlag);
      }
    }
  }
  // From the session's opening on, failures set `status` instead of returning, so that the block
  // and the personal dictionary are released here.
  if (list) REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
  close_personal(&personal);
  return status;
}

}  // namespace lingu::host
