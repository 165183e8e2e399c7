/*
 * Edits a personal dictionary and also opens one for look-ups. run_thesaurus_edit checks and
 * converts its arguments, opens the language database and then the dictionary on it, makes one
 * change through Edit, and saves only if that change succeeded. Work on an existing meaning first
 * goes through meanings_of, which turns the user's number into an engine entry. open_personal and
 * close_personal are a pair, and the dictionary is closed before the session holding the database
 * ends.
 */
#include "tools/lingu/thesaurus_personal.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "reference/services/personal_calls.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/thesaurus_lookup.h"
#include "tools/lingu/thesaurus_session.h"

namespace lingu::host {

namespace {

void print_codes(const char* what, const RE_err_rec* err) {
  print_engine_codes("lingu thesaurus-edit", what, err);
}

// One meaning of a word as `lingu thesaurus` numbers them.
struct Meaning {
  int32_t entry;
  std::string text;
  // How many meanings share the entry; a delete uses it to choose between dropping one group and
  // removing the whole entry.
  int16_t meaningsOfEntry;
};

// Fills out in list order, running across entries: if the first entry has two meanings and the
// second three, user number 4 is the second entry's second meaning. A word longer than the list
// accepts yields true with nothing added, so the caller reports a missing meaning, not an engine
// failure.
bool meanings_of(RE_db_blk* db, const std::string& word, std::vector<Meaning>* out) {
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  bool ok = REmemory(reinterpret_cast<void**>(&list), db, kReEntLstBlock, 470, 0) == 0 &&
            REmemory(reinterpret_cast<void**>(&parser), db, kReEtParBlock, 470, 0) == 0;
  if (ok && word.size() <= list->wordSize) {
    list->handleId = db->handleId;
    std::memcpy(list->word, word.c_str(), word.size() + 1);
    if (REentlst(list, 240, 470) == 8) {
      print_codes(word.c_str(), list->err);
      ok = false;
    }
    parser->database = db;
    parser->listWord = list->second;
    parser->listItems = list->items;
    parser->itemCount = list->count;
    for (uint16_t i = 0; ok && i < list->count; ++i) {
      parser->entryIndex = static_cast<int16_t>(i);
      if (REetpar(parser, 510, 470) == 8) {
        print_codes(word.c_str(), parser->err);
        ok = false;
      }
      const auto* parsed = static_cast<const RE_syn_hdr*>(parser->parsed);
      // Meaning owns a copy of the text, so it stays valid after the parsed entry is released at
      // the end of this pass.
      for (int16_t m = 0; ok && parsed != nullptr && m < parsed->meaningCount; ++m)
        out->push_back(Meaning{list->items[i].entry,
                               parsed->meanings[m]->text ? parsed->meanings[m]->text : "",
                               parsed->meaningCount});
      REetpar(parser, 510, 480);
    }
  }
  if (parser) REmemory(reinterpret_cast<void**>(&parser), nullptr, kReEtParBlock, 480, 0);
  if (list) REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
  return ok;
}

// Answers 0 for a part of speech it does not know, which the caller treats as wrong usage. Besides
// the names, a whole decimal number from 1 to 255 is taken as a code: "12" gives 12, while "12x"
// and "256" give 0.
uint16_t label_of(const std::string& pos) {
  if (pos == "noun" || pos == "n") return 1;
  if (pos == "verb" || pos == "v") return 2;
  if (pos == "adj" || pos == "adjective" || pos == "a") return 3;
  if (pos == "adv" || pos == "adverb" || pos == "r") return 4;
  char* end = nullptr;
  long n = std::strtol(pos.c_str(), &end, 10);
  return end != nullptr && *end == 0 && n > 0 && n < 256 ? static_cast<uint16_t>(n) : 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: lingu thesaurus-edit FILE [--lang TAG] [--data DIR] [--compile]\n"
               "         add WORD POS MEANING SYNONYM... | add-synonym WORD N SYNONYM |\n"
               "         remove-synonym WORD N SYNONYM | delete WORD N\n");
  return 2;
}

// Owns one edit block for its lifetime and borrows the database and dictionary blocks. Callers
// fill in the headword and label on the block themselves before calling run or change.
struct Edit {
  RE_pdedit_blk* block = nullptr;
  RE_db_blk* db;
  RE_pd_blk* pd;
  explicit Edit(RE_db_blk* d, RE_pd_blk* p) : db(d), pd(p) {
    REmemory(reinterpret_cast<void**>(&block), d, kRePdEditBlock, 470, 0);
  }
  ~Edit() { REmemory(reinterpret_cast<void**>(&block), nullptr, kRePdEditBlock, 480, 0); }
  bool run(uint16_t function, uint16_t command, const char* what) {
    block->pdHandle = pd->pdHandle;
    if (REPDedit(block, function, command) != 0) {
      print_codes(what, block->err);
      return false;
    }
    return true;
  }
  // Takes fields by value so that commandText can point at a private, writable buffer; the pointer
  // is cleared afterwards because the string dies with this call.
  bool change(int32_t entry, uint16_t command, std::string fields, const char* what) {
    block->entryNumber = entry;
    block->commandText = fields.data();
    bool ok = run(920, command, what);
    block->commandText = nullptr;
    return ok;
  }
};

}  // namespace

bool open_personal(RE_db_blk* db, const std::string& file, uint16_t function, RE_pd_blk** block) {
  *block = nullptr;
  if (REmemory(reinterpret_cast<void**>(block), db, kRePdBlock, 470, 0) != 0) return false;
  RE_pd_blk* b = *block;
  // Splits at the last slash, keeping it with the directory: "dict/my.dat" becomes "dict/" and
  // "my.dat", and a name without a slash gets an empty directory.
  size_t slash = file.rfind('/');
  std::string directory = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  // Using >= leaves room for the terminating zero in each fixed array, which the copies below
  // include.
  if (directory.size() >= sizeof b->directory || name.empty() || name.size() >= sizeof b->fileName) {
    std::fprintf(stderr, "lingu: %s: not a usable file name\n", file.c_str());
    close_personal(block);
    return false;
  }
  std::memcpy(b->directory, directory.c_str(), directory.size() + 1);
  std::memcpy(b->fileName, name.c_str(), name.size() + 1);
  if (REPDdb(b, function, 100) != 0) {
    std::fprintf(stderr, "lingu: %s: the personal dictionary could not be opened: code %d, internal %d\n",
                 file.c_str(), b->err->callCode, b->err->internalCode);
    close_personal(block);
    return false;
  }
  return true;
}

void close_personal(RE_pd_blk** block) {
  if (*block == nullptr) return;
  // A zero handle means there is no open dictionary, as after a rejected name, so just the block
  // is freed.
  if ((*block)->pdHandle != 0) REPDdb(*block, 760, 100);
  REmemory(reinterpret_cast<void**>(block), nullptr, kRePdBlock, 480, 0);
}

int run_thesaurus_edit(const std::string& lang, const std::string& dataDirectory,
                       const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  bool compile = false;
  for (const std::string& a : args) {
    if (a == "--compile")
      compile = true;
    else
      rest.push_back(a);
  }
  if (rest.size() < 3) return usage();
  const std::string file = rest[0];
  const std::string operation = rest[1];
  std::vector<std::string> words;
  for (size_t i = 2; i < rest.size(); ++i) {
    std::string w;
    // All words are converted before the engine or the dictionary is opened, so an unwritable
    // character leaves the file untouched.
    if (!to_engine(rest[i], &w) || w.empty()) {
      std::fprintf(stderr, "lingu thesaurus-edit: %s: not writable in the thesaurus's characters\n",
                   rest[i].c_str());
      return 2;
    }
    words.push_back(w);
  }
  const bool add = operation == "add" && words.size() >= 4;
  const bool synonym = (operation == "add-synonym" || operation == "remove-synonym") && words.size() == 3;
  const bool remove = operation == "delete" && words.size() == 2;
  if (!add && !synonym && !remove) return usage();

  ThesaurusSession engine("lingu thesaurus-edit");
  if (!engine.open(lang, dataDirectory)) return 2;
  struct stat st {};
  const bool exists = stat(file.c_str(), &st) == 0;
  RE_pd_blk* pd = nullptr;
  if (!open_personal(engine.db(), file, exists ? 710 : 720, &pd)) return 2;
  int status = 0;
  {
    Edit edit(engine.db(), pd);
    if (add) {
      uint16_t label = label_of(words[1]);
      if (label == 0) {
        close_personal(&pd);
        return usage();
      }
      std::snprintf(edit.block->headword, sizeof edit.block->headword, "%s", words[0].c_str());
      edit.block->labelCode = label;
      // Adding "big adj large huge" builds "<grp>large<syn>huge". The 900 call comes first because
      // the 1100 change takes its entry number from the block afterwards; if 900 fails, the change
      // is skipped.
      std::string fields = "<grp>" + words[2];
      for (size_t i = 3; i < words.size(); ++i) fields += "<syn>" + words[i];
      if (!edit.run(900, 100, words[0].c_str()) ||
          !edit.change(edit.block->entryNumber, 1100, fields, words[0].c_str()))
        status = 2;
    } else {
      std::vector<Meaning> meanings;
      char* end = nullptr;
      long n = std::strtol(words[1].c_str(), &end, 10);
      if (!meanings_of(engine.db(), words[0], &meanings)) {
        // Meaning numbers start at 1 and must be whole: "0", "2x" and a number past the last
        // meaning end with status 1.
        status = 2;
      } else if (end == nullptr || *end != 0 || n < 1 || static_cast<size_t>(n) > meanings.size()) {
        std::fprintf(stderr, "lingu thesaurus-edit: %s has no meaning %s\n", rest[2].c_str(),
                     rest[3].c_str());
        status = 1;
      } else {
        const Meaning& m = meanings[static_cast<size_t>(n - 1)];
        std::string group = "<grp>" + m.text;
        edit.block->labelCode = 1;
        if (synonym) {
          uint16_t command = operation == "add-synonym" ? 1120 : 1130;
          if (!edit.change(m.entry, command, group + "<syn>" + words[2], words[0].c_str())) status = 2;
        } else if (m.meaningsOfEntry > 1) {
          // Other meanings remain in the entry, so just this group is dropped; a sole meaning
          // takes its entry with it below.
          if (!edit.change(m.entry, 1110, group, words[0].c_str())) status = 2;
        } else {
          edit.block->entryNumber = m.entry;
          std::snprintf(edit.block->headword, sizeof edit.block->headword, "%s", words[0].c_str());
          edit.block->labelCode = 0;
          if (!edit.run(910, 100, words[0].c_str())) status = 2;
        }
      }
    }
  }
  // Nothing is saved after a failed change. With --compile the save uses function 730 in place of
  // 740.
  if (status == 0 && REPDdb(pd, compile ? 730 : 740, 100) != 0) {
    print_codes(file.c_str(), pd->err);
    status = 2;
  }
  close_personal(&pd);
  return status;
}

}  // namespace lingu::host
