// The language tables of a language data file and the message and
// explanation readers behind them, reached through a database open: the input
// is the tables block of a file whose main lexicon and rule section directory
// are well formed. Whatever the block holds, the open fails cleanly or the
// tables serve every look-up within their bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/rule_lookup.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace {

// Builds one well-formed language data file on first use and splits it where its language tables
// begin. For every input the fixed front part is written to disk followed by the input bytes, and
// the result is opened as a database. When the open succeeds, severity, rule and message look-ups
// run over the classes that the tables themselves list. Fixture holds the directory, the two
// halves of the file and the registered application for the life of the process, so inputs share
// them and must leave the halves unchanged. The seeds are the builder's own tables, once as built
// and once with a tree added.
const char kRules[] =
    "language 16\nname English\npermissions 128 64\n"
    "variant 16 128 US English\nvariant 16 64 British English\n"
    "class 1 Spelling\nseverity 1\n"
    "rule 1.1 Unknown word\n  message: Not ALT1 but REF1.\n  detail: FIL1 here.\n  note: A note.\n"
    "rule 1.3 Marked\n  message: Marked.\n"
    "class 3 Capitalisation\nrule 3.1 Capitals\n  message: Write ALT1.\n"
    "class 52 Punctuation\nrule 52.100 Punctuation\n  message: Check it.\n"
    "explanation 1\n  text 16 dialect 64: British.\n  text 16: Any.\n"
    "explanation 2\n  text 5: French.\n";

struct Fixture {
  std::string dir;
  std::string name = "01-spell.dat";
  _SLFSPEC spec{};
  _PR_APP_IO app{};
  std::vector<unsigned char> prefix;
  std::vector<unsigned char> tables;

  // The sample file is built in memory only; an input puts it on disk later. spec.name points into
  // the name member, so a Fixture must stay where it was constructed: a copy would still refer to
  // the first object's string. The directory string ends in '/' because the file name is appended
  // to it directly.
  Fixture() {
    char pattern[] = "/tmp/lingu-fuzz-tables-XXXXXX";
    dir = std::string(mkdtemp(pattern)) + "/";
    const uint32_t* attributes = SLLngToA(16);
    std::vector<lingu::build::LexiconEntry> entries;
    for (const char* word : {"colour", "hello"}) entries.push_back(lingu::build::make_entry(word, attributes));
    std::vector<lingu::build::AttributeRecord> records;
    lingu::build::finish_entries(entries, records, 16);
    lingu::build::LexiconOptions options;
    options.supportedOptions = 0xC0;
    lingu::build::RuleSource source;
    std::string error;
    lingu::build::parse_rule_source(kRules, &source, &error);
    const std::vector<unsigned char> file = lingu::build::merge_rule_sections(
        lingu::build::build_lexicon(entries, records, options).bytes, source);
    // Section positions are stored as big-endian 16-bit counts of 512-byte blocks, so a stored 3
    // means byte 1536. The value at byte 1000 leads to the rule section directory, and the one at
    // byte 754 of that directory leads to the language tables.
    const uint32_t directory = 512u * lingu::read_be16(file.data() + 1000);
    const uint32_t at = 512u * lingu::read_be16(file.data() + directory + 754);
    // The cut must fall exactly at the tables: all before it is reused for every input, and all
    // after it is what an input replaces.
    prefix.assign(file.begin(), file.begin() + at);
    tables.assign(file.begin() + at, file.end());
    spec.name = name.data();
    std::strcpy(spec.path, dir.c_str());
    app.flags = 1;
    PRapp(&app, 1, 0);
  }
  // The file goes before the directory, because rmdir removes only an empty one.
  ~Fixture() {
    PRapp(&app, 2, 0);
    unlink((dir + name).c_str());
    rmdir(dir.c_str());
  }
};

// Whichever of the seed and input functions runs first builds the fixture, and its destructor runs
// at exit.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Makes an error by hand for one class and subtype and asks for its texts once per variant. The
// class comes from the tables under test, so it may be one that the rules above never name.
void explain(PrAppElem* app, PrDbElem* db, uint8_t ruleClass, uint8_t subtype, uint8_t dbId,
             uint8_t appId) {
  _PR_ERROR* error = nullptr;
  if (PRmkErr(app, db, &error, nullptr, 0, 0, 0) != 0) return;
  error->ruleClass = ruleClass;
  error->ruleSubtype = subtype;
  const uint8_t tags[3] = {1, 2, 3};
  // The literal holds two texts, the second ended by the literal's own NUL, so the count of 2 must
  // change with it.
  PRaddAlts(app, error, reinterpret_cast<const unsigned char*>("one\0two"), tags, 2, 0);
  PRaddFils(app, error, reinterpret_cast<const unsigned char*>("fill"), 1, 0);
  PRaddRefs(app, error, reinterpret_cast<const unsigned char*>("ref"), 1, 0);
  // These are the two variants that kRules declares for language 16.
  for (int16_t variant : {128, 64}) {
    _PR_ERR_IO io{};
    io.appId = appId;
    io.dbId = dbId;
    io.error = error;
    io.language = 16;
    io.variant = variant;
    io.wanted1 = 16 | 4 | 1;
    io.wanted2 = 16 | 4 | 1;
    PRerr(&io, 16, 1);
    PRerr(&io, 16, 2);
    PRerr(&io, 17, 0);
    // The calls before this one worked on the same io, so the request is set afresh for the last
    // call.
    io.wanted1 = 16 | 4 | 1;
    PRerr(&io, 18, 0);
  }
  PRfreeErr(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  std::vector<unsigned char> file = f.prefix;
  // An empty input gives a file that stops just where the tables should start.
  file.insert(file.end(), data, data + size);
  FILE* out = std::fopen((f.dir + f.name).c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  _PR_DB_IO io{};
  io.appId = f.app.appId;
  io.language = 16;
  io.optionsAsked = 128;
  io.dialectAsked = 128;
  io.lexicon = &f.spec;
  const int32_t rc = PRdb(&io, 1, 0);
  // Both 0 and 4 count as an opened database; with another code there is no database to look up,
  // so the input ends here.
  if (rc != 0 && rc != 4) return 0;
  PrAppElem* app = PRGetAppElem(f.app.appId);
  PrDbElem* db = PRGetDbElem(f.app.appId, io.dbId);
  const PrLangTables* tables = db->tables;
  app->checkLevel = 255;
  app->severityFilter = 1;
  // The number of classes comes from the input, so it is capped to bound the time. Eight classes
  // with four subtypes make at most 32 rounds, and each round asks PRerr up to eight times.
  for (uint32_t k = 0; k < tables->classes.size && k < 8; ++k) {
    const uint8_t ruleClass = tables->classes.data[k];
    // Subtypes 1, 3 and 100 occur in kRules, while 0 names no rule there.
    for (uint8_t subtype : {0, 1, 3, 100}) {
      // Inner functions fail through the status of the current call.
      app->status = &io.status;
      uint8_t severity = 0;
      PRgetSeverity(app, db, &severity, 0, ruleClass, subtype);
      PRliveRule(app, db, 0, ruleClass, subtype, 1, 0);
      explain(app, db, ruleClass, subtype, io.dbId, f.app.appId);
    }
  }
  // With an empty class list the loop sets no status pointer, so it is set here too.
  app->status = &io.status;
  // 64 is the other of the two option bits in the 0xC0 the lexicon was built with.
  io.optionsAsked = 64;
  PRdb(&io, 4, 128);
  PRdb(&io, 2, 0);
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const Fixture& f = fixture();
  seeds->emplace_back(f.tables.begin(), f.tables.end());
  // The same tables with a Huffman tree: the messages are then read as bit
  // streams.
  std::vector<unsigned char> huffman = f.tables;
  const unsigned char tree[] = {0, 2, 0, 3, 0, 0, 0, 0, 0, 'a', 0, 4, 0, 5, 0,
                                0, 0, 0, 0, '\n', 0, 0, 0, 0, 'b'};
  // The tree's offset is the old size, so it has to be taken before the insert. Appending at the
  // end moves none of the existing tables; only the tree's offset at byte 60 and its length at
  // byte 64 are then filled in.
  const uint32_t at = static_cast<uint32_t>(huffman.size());
  huffman.insert(huffman.end(), tree, tree + sizeof tree);
  lingu::write_be32(huffman.data() + 60, at);
  lingu::write_be16(huffman.data() + 64, sizeof tree);
  seeds->emplace_back(huffman.begin(), huffman.end());
}
