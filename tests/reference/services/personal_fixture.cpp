/*
 * Gives the personal dictionary tests a small thesaurus on disk and short calls for working on a
 * container beside it. SetUp writes the database to a temporary directory, opens it and allocates
 * one container block and one edit block, which the helpers share. The container has to be open
 * before an edit, because the edit helpers copy its handle from the container block on each call.
 * look_up goes the way of a reader instead: it lists the entries of a word and parses each one, so
 * tests see the database and the personal changes merged.
 */
#include "tests/reference/services/personal_fixture.h"

#include "reference/core/calls.h"

namespace lingu::test {

// Entry numbers follow the order of the lists, and tests use them directly: "house" is in entries
// 1 and 2, "silent" in 7. New senses in front would shift them. Entry 1 reads "<DS>noun: a
// dwelling that serves as living quarters", a newline, then "<SY>house<D1>home<D1>dwelling</SY>".
lingu::build::ThesaurusData small_english() {
  struct Sense {
    const char* definition;
    std::vector<const char*> words;
  };
  const std::vector<Sense> senses = {
      {"noun: a dwelling that serves as living quarters", {"house", "home", "dwelling"}},
      {"noun: a family including ancestors and descendants", {"house", "family", "dynasty"}},
      {"noun: small crude shelter", {"shack", "hut", "hovel"}},
      {"noun: a visual attribute of things", {"color", "colour", "hue"}},
      {"verb: join the military", {"enlist", "enrol"}},
      {"verb: hear with intention", {"listen", "hear"}},
      {"adjective: marked by absence of sound", {"silent", "quiet"}},
  };
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.layout2 = true;
  uint32_t n = 0;
  for (const Sense& s : senses) {
    ++n;
    std::string entry = std::string("<DS>") + s.definition + "\n<SY>";
    bool first = true;
    for (const char* w : s.words) {
      if (!first) entry += "<D1>";
      entry += w;
      first = false;
      lingu::build::ThesaurusIndexEntry e;
      e.word = w;
      e.entry = n;
      data.index.push_back(e);
    }
    entry += "</SY>\n";
    data.entries.push_back(entry);
  }
  // These continue the numbering, from "cab" as entry 8 to "inlets" as 16. The definition is the
  // word itself, which is also its sole synonym.
  for (const char* w : {"cab", "cad", "can", "cap", "car", "cat", "cay", "tinsel", "inlets"}) {
    ++n;
    data.entries.push_back(std::string("<DS>noun: ") + w + "\n<SY>" + w + "</SY>\n");
    lingu::build::ThesaurusIndexEntry e;
    e.word = w;
    e.entry = n;
    data.index.push_back(e);
  }
  data.identifier = 1;
  return data;
}

void PersonalTest::SetUp() {
  std::vector<unsigned char> bytes = database_bytes(database_data());
  dir.write("en.dat", std::string(bytes.begin(), bytes.end()));
  database = new OpenDatabase(dir.path(), "en.dat");
  ASSERT_EQ(database->openAnswer, 0);
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&block), database->db, kRePdBlock, 470, 0), 0);
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&edit), database->db, kRePdEditBlock, 470, 0), 0);
  std::strcpy(block->directory, dir.path().c_str());
}

// A container still open is ended first, through the block that holds its handle. The blocks are
// freed next and the database they were allocated with goes last.
void PersonalTest::TearDown() {
  if (block != nullptr && block->pdHandle != 0) REPDdb(block, 760, 100);
  REmemory(reinterpret_cast<void**>(&edit), nullptr, kRePdEditBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&block), nullptr, kRePdBlock, 480, 0);
  delete database;
}

int32_t PersonalTest::pd(uint16_t function) { return REPDdb(block, function, 100); }

// Just the file name changes between calls, since SetUp has already put the directory into the
// block.
int32_t PersonalTest::open(const std::string& name, uint16_t function) {
  std::strcpy(block->fileName, name.c_str());
  return pd(function);
}

// The handle is copied on each call because reopening a container can change it. *entry is filled
// even when the answer reports a failure, so check the answer first.
int32_t PersonalTest::add_entry(const std::string& headword, uint16_t label, int32_t* entry) {
  edit->pdHandle = block->pdHandle;
  std::snprintf(edit->headword, sizeof edit->headword, "%s", headword.c_str());
  edit->labelCode = label;
  int32_t answer = REPDedit(edit, 900, 100);
  if (entry != nullptr) *entry = edit->entryNumber;
  return answer;
}

int32_t PersonalTest::change(int32_t entry, uint16_t command, const std::string& fields) {
  edit->pdHandle = block->pdHandle;
  edit->entryNumber = entry;
  edit->labelCode = 1;
  // commandText needs a writable buffer, hence the copy. The pointer is cleared afterwards so that
  // the shared edit block does not keep the address of a local string.
  std::string copy = fields;
  edit->commandText = copy.data();
  int32_t answer = REPDedit(edit, 920, command);
  edit->commandText = nullptr;
  return answer;
}

int32_t PersonalTest::remove(int32_t entry, const std::string& headword) {
  edit->pdHandle = block->pdHandle;
  edit->entryNumber = entry;
  edit->labelCode = 0;
  std::snprintf(edit->headword, sizeof edit->headword, "%s", headword.c_str());
  return REPDedit(edit, 910, 100);
}

// A failed listing is recorded as a test failure and gives an empty result.
std::vector<ShownMeaning> PersonalTest::look_up(const std::string& word) {
  std::vector<ShownMeaning> out;
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  REmemory(reinterpret_cast<void**>(&list), database->db, kReEntLstBlock, 470, 0);
  REmemory(reinterpret_cast<void**>(&parser), database->db, kReEtParBlock, 470, 0);
  list->handleId = database->db->handleId;
  // A word longer than wordSize is cut to fit, with the extra byte for the terminating zero.
  std::snprintf(reinterpret_cast<char*>(list->word), list->wordSize + 1u, "%s", word.c_str());
  int32_t answer = REentlst(list, 240, 470);
  EXPECT_NE(answer, 8) << "call " << list->err->callCode << " internal " << list->err->internalCode;
  parser->database = database->db;
  parser->listWord = list->second;
  parser->listItems = list->items;
  parser->itemCount = list->count;
  for (uint16_t i = 0; answer != 8 && i < list->count; ++i) {
    parser->entryIndex = static_cast<int16_t>(i);
    EXPECT_NE(REetpar(parser, 510, 470), 8);
    const auto* parsed = static_cast<const RE_syn_hdr*>(parser->parsed);
    // An entry without a parsed result adds nothing, which is how a deleted entry comes out empty.
    // A meaning without text gets an empty string.
    for (int16_t m = 0; parsed != nullptr && m < parsed->meaningCount; ++m) {
      ShownMeaning shown{list->items[i].entry, parsed->meanings[m]->text ? parsed->meanings[m]->text : "", {}};
      for (uint16_t s = 0; s < parsed->meanings[m]->synonymCount; ++s)
        shown.synonyms.push_back(parsed->meanings[m]->synonyms[s]->word);
      out.push_back(shown);
    }
    // Gives back this entry's parsed result before the next is parsed. The strings have been
    // copied into out by then.
    REetpar(parser, 510, 480);
  }
  // The parser block points into the list's items, so it is freed before the list.
  REmemory(reinterpret_cast<void**>(&parser), nullptr, kReEtParBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
  return out;
}

// The spelling must match exactly, including case, but it may be in whichever meaning.
bool PersonalTest::has_synonym(const std::vector<ShownMeaning>& meanings, const std::string& synonym) {
  for (const ShownMeaning& m : meanings)
    for (const std::string& s : m.synonyms)
      if (s == synonym) return true;
  return false;
}

}  // namespace lingu::test
