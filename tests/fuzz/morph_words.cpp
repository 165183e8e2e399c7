// The Hungarian module through the word call on the Hungarian data of data/
// (built once by the data builder's parts): any bytes as a word, verified
// (PRword 3), hyphenated (7) and corrected (8).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/word_call.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/morph_hungarian_source.h"
#include "tools/lingu-build/morph_hungarian_writer.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace {

// Puts arbitrary words through PRword against a Hungarian database that is opened once and then
// reused. Session compiles the morph, hyphenation and rule sources of the source tree into three
// data files, registers an application and opens the database over them. A failure in the rules,
// the registration or the open aborts, because no input could be blamed for it. Each input then
// becomes one word that goes through the three functions in turn, on the same word block.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A path that cannot be opened yields an empty string and no error.
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// The database and word blocks keep pointers to the specs, the name strings and the work block
// inside this object, so it must not be copied or moved; the static in the input function keeps it
// in place.
struct Session {
  _PR_APP_IO app{};
  _PR_DB_IO db{};
  _PR_WORD_IO word{};
  _SLFSPEC lexicon{}, morph{}, hyph{};
  std::string lexName = "36-spell.dat", morphName = "36-morph.dat", hyphName = "36-hyph.dat";
  unsigned char work[kPrWorkBlockSize] = {};
  bool ok = false;
  Session() {
    // Only the directory is wanted here; the three data files are written into it under their own
    // names.
    const lingu::fuzz::InputDirectory& dir = lingu::fuzz::input_directory("words", "unused");
    const std::string root = LINGU_SOURCE_DIR;
    lingu::build::MorphSource source;
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(root + "/data/morph/hungarian"))
      if (e.path().extension() == ".txt") files.push_back(e.path().string());
    // A directory is listed in no fixed order. Sorting has the files parsed in the same sequence
    // on every machine, so the data built from them does not vary.
    std::sort(files.begin(), files.end());
    // All files add to the same source, which is compiled once after the last of them.
    for (const std::string& f : files) lingu::build::parse_morph_source(read(f), f, source);
    write(std::string(dir.path) + morphName, lingu::build::build_morph_file(source, 512, nullptr));
    write(std::string(dir.path) + hyphName,
          lingu::build::build_morph_patterns(source.language, read(root + "/data/morph/hungarian/patterns.hyph")));
    lingu::build::RuleSource rules;
    std::string error;
    if (!lingu::build::parse_rule_source(read(root + "/data/rules/hungarian.rules"), &rules, &error)) std::abort();
    write(std::string(dir.path) + lexName, lingu::build::build_language_tables(rules));
    // The three specs share the directory and differ only in the name set below.
    for (_SLFSPEC* s : {&lexicon, &morph, &hyph}) std::snprintf(s->path, sizeof s->path, "%s", dir.path);
    lexicon.name = lexName.data();
    morph.name = morphName.data();
    hyph.name = hyphName.data();
    app.flags = 1;  // words in the engine's code page 4250
    if (PRapp(&app, 1, 0) != 0) std::abort();
    db.appId = app.appId;
    db.special[3] = 255;
    db.extraByte = 1;
    db.extraWord = 30;
    db.numberFormat = 6;
    db.language = 4;
    db.optionsAsked = 128;
    db.dialectAsked = 128;
    db.cacheBytes = 8192;
    db.lexicon = &lexicon;
    db.hungarianMorph = &morph;
    db.hyphenation = &hyph;
    db.request = 2;
    // Masking out 4 lets the results 0 and 4 pass; a 5 would leave 1 and abort.
    if ((PRdb(&db, 1, 0) & ~4) != 0) std::abort();
    word.appId = app.appId;
    word.dbId = db.dbId;
    word.splitPunctuation = 1;
    word.workBlock = work;
    ok = true;
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  // The escapes are single bytes and not UTF-8, to suit the code page that app.flags selects.
  for (const char* w : {"f\xE1jlok", "asszony", "5-tel", "tudja-e", "k\xE9t-h\xE1rom-n\xE9gy", "XIV", "%-os",
                        "meghi\xFAsult", "parancs\xE9rtelmez\xF5", "12345678901234567890-as"})
    seeds->push_back(w);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session session;
  // Longer inputs are cut to 70 bytes and not dropped.
  if (size > 70) size = 70;
  std::string text(reinterpret_cast<const char*>(data), size);
  // The call gets a pointer and no length, so a zero byte would end the word early; 'a' keeps its
  // full length.
  for (char& c : text)
    if (c == 0) c = 'a';
  for (int function : {3, 7, 8}) {
    // Each function gets its own copy, so a change one of them makes to the word does not reach
    // the next. An empty input still gives a valid empty string.
    std::string w = text;
    session.word.word = reinterpret_cast<unsigned char*>(w.data());
    PRword(&session.word, function, 0);
  }
  return 0;
}
