// Entry text through REentry, the string table, the markup tokenizer, the
// headword list and the entry parser, over databases the builder wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "reference/core/entry_text.h"
#include "reference/core/markup.h"
#include "reference/core/navigation.h"
#include "reference/core/registries.h"
#include "reference/core/scan_state.h"
#include "reference/core/string_table.h"
#include "tests/reference/core/fixture.h"

namespace {

using namespace lingu::reference;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;

template <typename T>
T* make(RE_db_blk* db, uint16_t id, uint16_t count = 0) {
  T* block = nullptr;
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&block), db, id, 470, count), 0);
  return block;
}

template <typename T>
void release(T** block, uint16_t id) {
  REmemory(reinterpret_cast<void**>(block), nullptr, id, 480, 0);
}

// The whole entry through REentry in chunks of chunkSize - 1 characters;
// the last answer in *answer.
std::string read_entry(RE_db_blk* db, int32_t entry, uint16_t chunkSize, int32_t* answer) {
  auto* ent = make<RE_ent_blk>(db, kReEntBlock, chunkSize);
  ent->entry = entry;
  ent->handleId = db->handleId;
  std::string text;
  int32_t a = REentry(ent, 145, 470);
  for (int guard = 0; a != 8 && guard < 100000; ++guard) {
    text.append(reinterpret_cast<const char*>(ent->text), ent->textLength);
    EXPECT_LE(ent->textLength, chunkSize - 1);
    if (ent->err->warningCode == kWarnEntryEnded) break;
    a = REentry(ent, 145, 430);
  }
  *answer = a;
  release(&ent, kReEntBlock);
  return text;
}

class EntryTextTest : public ::testing::Test {
 protected:
  void open(const lingu::build::ThesaurusData& source) {
    data = source;
    std::vector<unsigned char> bytes = lingu::test::database_bytes(data);
    dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
    db = std::make_unique<OpenDatabase>(dir.path(), "t.dat");
    ASSERT_EQ(db->openAnswer, 0) << db->db->err->internalCode;
  }
  lingu::build::ThesaurusData data;
  TempDir dir;
  std::unique_ptr<OpenDatabase> db;
};

// The full-text scan state: refused on a database without full-text data,
// made with its buffers and the query (cut at 1023 characters) on one that
// has it, and freed again.
TEST_F(EntryTextTest, FullTextScanStateBeginsAndEnds) {
  open(lingu::test::thesaurus_with_toc(300));
  const int16_t handle = db->db->handleId;
  RE_err_rec err{};
  EXPECT_EQ(REgetini(handle, 0, 100, "house", 1, 2, &err, 2), 8);
  EXPECT_EQ(err.internalCode, kErrNoFullText);
  err = RE_err_rec{};
  EXPECT_EQ(REgetini(handle, 1, 100, nullptr, 0, 0, &err, 3), 8);
  EXPECT_EQ(err.internalCode, kErrBadMode);
  err = RE_err_rec{};
  EXPECT_EQ(REgetstp(handle, &err, 7), 8);
  EXPECT_EQ(err.internalCode, kErrBadMode);
  // The same database as if it carried a search index.
  RE_rdb* rdb = nullptr;
  err = RE_err_rec{};
  ASSERT_EQ(REWakeDatabase(handle, kModeScan, &rdb, nullptr, &err), 0);
  rdb->searchIndex = true;
  RESleepDatabase(handle, 0, &err);
  const std::string query(2000, 'q');
  EXPECT_EQ(REgetini(handle, 0, 100, query.c_str(), 1, 2, &err, 2), 0);
  ScanState* state = scan_state_of(handle, rdb);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->counter, 1u);
  EXPECT_EQ(std::strlen(state->query), 1023u);
  EXPECT_EQ(state->option1, 1);
  EXPECT_EQ(state->option2, 2);
  EXPECT_EQ(state->groupMarks.size(), rdb->groupCount);
  EXPECT_EQ(state->codeMarks.size(), size_t{1} << rdb->codeWidth);
  EXPECT_EQ(state->text.size(), 100u);
  EXPECT_EQ(state->headword.size(), size_t{rdb->longestHeadword} + 1);
  // Beginning again keeps the state and takes the new query.
  EXPECT_EQ(REgetini(handle, 0, 100, "Haus", 0, 0, &err, 2), 0);
  EXPECT_EQ(scan_state_of(handle, rdb), state);
  EXPECT_STREQ(state->query, "Haus");
  EXPECT_EQ(REgetstp(handle, &err, 2), 0);
  EXPECT_EQ(scan_state_of(handle, rdb), nullptr);
  // The handle is free for other calls.
  int32_t answer = -1;
  EXPECT_EQ(read_entry(db->db, 1, 100, &answer), data.entries[0]);
  ASSERT_EQ(REWakeDatabase(handle, kModeScan, &rdb, nullptr, &err), 0);
  rdb->searchIndex = false;
  RESleepDatabase(handle, 0, &err);
}

TEST_F(EntryTextTest, EveryEntryReadsBackInChunksOfAnySize) {
  open(lingu::test::thesaurus_with_toc(300));
  for (uint16_t chunk : {2, 3, 8, 1024}) {
    for (size_t n = 1; n <= data.entries.size(); n += (chunk == 1024 ? 1 : 37)) {
      int32_t answer = -1;
      std::string text = read_entry(db->db, static_cast<int32_t>(n), chunk, &answer);
      EXPECT_EQ(text, data.entries[n - 1]) << n << " chunk " << chunk;
      EXPECT_EQ(answer, 4) << n;  // the last chunk carries "entry ended"
    }
  }
  // Entries out of range fail cleanly.
  for (int32_t bad : {0, -1, 301, 0x0FFFFF}) {
    int32_t answer = -1;
    EXPECT_EQ(read_entry(db->db, bad, 100, &answer), "");
    EXPECT_EQ(answer, 8) << bad;
  }
}

TEST_F(EntryTextTest, NextChunkFromTheBlocksOwnPosition) {
  open(lingu::test::small_thesaurus());
  // Two blocks read through one handle take the read record over from each
  // other; command 490 notices it and goes on at the block's own position.
  auto* a = make<RE_ent_blk>(db->db, kReEntBlock, 6);
  auto* b = make<RE_ent_blk>(db->db, kReEntBlock, 6);
  a->handleId = b->handleId = db->db->handleId;
  a->entry = 2;
  b->entry = 3;
  std::string ta, tb;
  ASSERT_NE(REentry(a, 145, 490), 8);
  ta += reinterpret_cast<const char*>(a->text);
  ASSERT_NE(REentry(b, 145, 490), 8);
  tb += reinterpret_cast<const char*>(b->text);
  for (int i = 0; i < 200 && !(a->err->warningCode == kWarnEntryEnded && a->textLength == 0); ++i) {
    ASSERT_NE(REentry(a, 145, 490), 8);
    ta += reinterpret_cast<const char*>(a->text);
  }
  EXPECT_EQ(ta, data.entries[1]);
  release(&a, kReEntBlock);
  release(&b, kReEntBlock);
}

// Two blocks reading one long entry through one handle, turn about: each
// resumes at its own position from the handle's position cache (whose
// checkpoints spread out as the entry grows past 40 of them).
TEST_F(EntryTextTest, AlternatingBlocksResumeFromThePositionCache) {
  lingu::build::ThesaurusData source = lingu::test::thesaurus_with_toc(40);
  std::string text = "<DS>noun: long\n<SY>";
  for (int i = 0; text.size() < 5000; ++i)
    text += "word" + std::to_string(i * 7919 % 1000) + (i % 3 ? "<D1>" : " and more text ");
  text += "</SY>\n";
  source.entries[0] = text;
  open(source);
  for (uint16_t chunks : {7, 64}) {
    auto* a = make<RE_ent_blk>(db->db, kReEntBlock, chunks);
    auto* b = make<RE_ent_blk>(db->db, kReEntBlock, static_cast<uint16_t>(chunks + 4));
    a->handleId = b->handleId = db->db->handleId;
    a->entry = b->entry = 1;
    std::string ta, tb;
    bool doneA = false, doneB = false;
    for (int turn = 0; turn < 5000 && !(doneA && doneB); ++turn) {
      RE_ent_blk* block = turn % 2 ? b : a;
      bool& done = turn % 2 ? doneB : doneA;
      if (done) continue;
      ASSERT_NE(REentry(block, 145, 490), 8) << turn;
      (turn % 2 ? tb : ta) += std::string(reinterpret_cast<const char*>(block->text), block->textLength);
      done = block->err->warningCode == kWarnEntryEnded && block->textLength == 0;
    }
    EXPECT_EQ(ta, text) << chunks;
    EXPECT_EQ(tb, text) << chunks;
    // The checkpoints cover the whole entry, spaced out to fit.
    RE_vdb* vdb = nullptr;
    RE_err_rec quiet{};
    ASSERT_EQ(REWakeDatabase(db->db->handleId, kModeEntry, nullptr, &vdb, &quiet), 0);
    EXPECT_GE(vdb->cache1->shift, 6);
    EXPECT_GT(vdb->cache1->used, 20);
    RESleepDatabase(db->db->handleId, 0, &quiet);
    release(&a, kReEntBlock);
    release(&b, kReEntBlock);
  }
}

// Damaged code streams: the answer is a failure, never a hang or overrun.
TEST(EntryTextDamage, TruncatedAndCyclicStreamsFail) {
  lingu::build::ThesaurusData data = lingu::test::thesaurus_with_toc(40);
  std::vector<unsigned char> bytes = lingu::test::database_bytes(data);
  TempDir dir;
  // The entry section is the first section, the text lies at its end: cut
  // the file in the middle of the text, keeping the section table intact.
  auto section_end = [&]() {
    uint32_t offset = (uint32_t{bytes[804]} << 24) | (uint32_t{bytes[805]} << 16) |
                      (uint32_t{bytes[806]} << 8) | bytes[807];
    uint32_t size = (uint32_t{bytes[808]} << 24) | (uint32_t{bytes[809]} << 16) |
                    (uint32_t{bytes[810]} << 8) | bytes[811];
    return offset + size;
  };
  uint32_t end = section_end();
  // Overwrite the last codes of the text with all-ones bits past the tables:
  // codes that are pairs of themselves (cycles) or point outside.
  for (int variant = 0; variant < 3; ++variant) {
    std::vector<unsigned char> damaged = bytes;
    for (uint32_t i = end - 200; i < end; ++i)
      damaged[i] = variant == 0 ? 0xFF : variant == 1 ? 0xFE : static_cast<unsigned char>(i * 37);
    dir.write("d.dat", std::string(damaged.begin(), damaged.end()));
    OpenDatabase db(dir.path(), "d.dat");
    if (db.openAnswer != 0) continue;
    for (int32_t n = 1; n <= 40; ++n) {
      int32_t answer = -1;
      std::string text = read_entry(db.db, n, 64, &answer);
      EXPECT_LE(text.size(), 65535u);
      EXPECT_TRUE(answer == 4 || answer == 8) << n;
    }
  }
}

TEST(Markup, TokensAndCodes) {
  struct Case {
    const char* line;
    std::vector<std::pair<std::string, int8_t>> tokens;
  };
  const Case cases[] = {
      {"<SY>fast<D1>quick<UG>inf</SY>",
       {{"<SY>", -15}, {"fast", -1}, {"<D1>", -25}, {"quick", -1}, {"<UG>", -36}, {"inf", -1},
        {"</SY>", -16}}},
      {"<WD attr=1>run<HOM>2</WD>",
       {{"<WD attr=1>", -1}, {"run", -1}, {"<HOM>", -1}, {"2", -1}, {"</WD>", -1}}},
      {"a<b<DS>", {{"a", -1}, {"<b", -1}, {"<DS>", -28}}},
      {"</E0><E0><US><UP><DS>", {{"</E0>", -43}, {"<E0>", -42}, {"<US>", -39}, {"<UP>", -38}, {"<DS>", -28}}},
      {"<", {{"<", -1}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    auto tokens = line_tokens(reinterpret_cast<const unsigned char*>(line.data()), line.size());
    ASSERT_EQ(tokens.size(), c.tokens.size()) << c.line;
    for (size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(line.substr(tokens[i].offset, tokens[i].length), c.tokens[i].first) << c.line;
      EXPECT_EQ(tokens[i].code, c.tokens[i].second) << c.line << " " << i;
    }
  }
}

TEST(Markup, RunsConvertCharacterMacros) {
  struct Case {
    const char* line;
    uint16_t language, mask;
    const char* text;
  };
  const Case cases[] = {
      {"<CT>small house <BB>old</BB>", 16, 64, "\"small house\" (old)"},
      {"<UN><CT>small house <BB>old</BB>", 16, 64, "\n\"small house\" (old)"},
      {"a<D2>b", 16, 64, "a,b"},
      {"<E0>x</E0>", 16, 64, "'x'"},
      {"reali<{sz}>e", 16, 64, "realise"},
      {"reali<{sz}>e", 16, 32, "realize"},
      {"Fu<{sz}>", 6, 128, "Fu\xDF"},
      {"Fu<{sz}>", 6, 0, "Fuss"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    auto tokens = line_tokens(bytes, line.size());
    size_t current = 0;
    EXPECT_EQ(run_text(bytes, tokens, &current, c.language, c.mask), c.text) << c.line;
    EXPECT_EQ(current, tokens.size()) << c.line;
  }
}

TEST_F(EntryTextTest, StringTableTextsAndMissingOnes) {
  open(lingu::test::small_thesaurus());
  ASSERT_FALSE(data.strings.empty());
  auto* s = make<RE_strtab_blk>(db->db, kReStrTabBlock);
  s->handleId = db->db->handleId;
  for (const auto& t : data.strings) {
    strtab_kind(s) = static_cast<uint16_t>(t.kind);
    strtab_code(s) = static_cast<uint16_t>(t.code);
    strtab_mask(s) = 128;
    for (uint16_t function : {110, 145}) {
      EXPECT_EQ(REstrtab(s, function, 470), 0);
      EXPECT_EQ(reinterpret_cast<const char*>(s->buffer), t.text);
    }
  }
  // A missing text leaves no earlier text behind; a foreign language and a
  // mask of 0 are refused with a warning.
  strtab_kind(s) = 2;
  strtab_code(s) = 77;
  EXPECT_EQ(REstrtab(s, 145, 470), 4);
  EXPECT_EQ(s->err->warningCode, kWarnNoString);
  EXPECT_STREQ(reinterpret_cast<const char*>(s->buffer), "");
  strtab_code(s) = 0;
  strtab_kind(s) = 0;
  strtab_language(s) = 16;  // the database is German
  EXPECT_EQ(REstrtab(s, 145, 470), 4);
  strtab_language(s) = 0;
  strtab_mask(s) = 0;
  EXPECT_EQ(REstrtab(s, 145, 470), 4);
  EXPECT_EQ(REstrtab(s, 111, 470), 8);
  EXPECT_EQ(REstrtab(s, 145, 471), 8);
  release(&s, kReStrTabBlock);
}

// The headwords and the parsed meanings of a word.
struct Meaning {
  std::string text;
  std::vector<std::string> synonyms;  // word, or word (label)
  bool operator==(const Meaning&) const = default;
};

std::vector<Meaning> meanings_of(RE_db_blk* db, const std::string& word, std::string* listWord,
                                 int32_t* listAnswer) {
  auto* list = make<RE_entlst_blk>(db, kReEntLstBlock);
  auto* parser = make<RE_etpar_blk>(db, kReEtParBlock);
  list->handleId = db->handleId;
  std::vector<Meaning> out;
  snprintf(reinterpret_cast<char*>(list->word), size_t{list->wordSize} + 1, "%s", word.c_str());
  *listAnswer = REentlst(list, 240, 470);
  *listWord = reinterpret_cast<const char*>(list->second);
  bool layout1 = db->factFlags & 0x01;
  parser->database = db;
  parser->listWord = list->second;
  parser->listItems = list->items;
  parser->itemCount = list->count;
  for (uint16_t i = 0; i < (layout1 ? list->count : (list->count ? 1 : 0)); ++i) {
    parser->entryIndex = static_cast<int16_t>(i);
    EXPECT_NE(REetpar(parser, layout1 ? 510 : 500, 470), 8);
    auto* parsed = static_cast<RE_syn_hdr*>(parser->parsed);
    for (int16_t m = 0; parsed && m < parsed->meaningCount; ++m) {
      Meaning meaning{parsed->meanings[m]->text ? parsed->meanings[m]->text : "", {}};
      for (uint16_t s = 0; s < parsed->meanings[m]->synonymCount; ++s) {
        const RE_syn_elmt* syn = parsed->meanings[m]->synonyms[s];
        std::string shown = syn->word;
        if (syn->label) shown += std::string(" (") + syn->label + ")";
        meaning.synonyms.push_back(shown);
      }
      out.push_back(meaning);
    }
    EXPECT_EQ(REetpar(parser, 500, 480), 0);
    EXPECT_EQ(parser->parsed, nullptr);
  }
  release(&parser, kReEtParBlock);
  release(&list, kReEntLstBlock);
  return out;
}

TEST_F(EntryTextTest, GermanWordsGetEveryLineThatHoldsThem) {
  open(lingu::test::small_thesaurus());
  std::string listWord;
  int32_t answer = -1;
  auto wagen = meanings_of(db->db, "Wagen", &listWord, &answer);
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(wagen.size(), 2u);
  EXPECT_EQ(wagen[0].text, "Auto");
  EXPECT_EQ(wagen[0].synonyms,
            (std::vector<std::string>{"Auto", "Wagen (ugs.)", "Karre (ugs., abwertend)",
                                      "Kraftfahrzeug"}));
  EXPECT_EQ(wagen[1].synonyms, (std::vector<std::string>{"Wagen", "Fuhrwerk", "Kutsche"}));
  // An initial capital lists the entries with a capitalised headword when
  // there are such: "Fission" reaches only the line headed "Fission", while
  // "schnell" has none and keeps its line.
  EXPECT_EQ(meanings_of(db->db, "Schnell", &listWord, &answer).size(), 1u);
  // Lower case reaches the capitalised word; nothing found is a warning.
  EXPECT_EQ(meanings_of(db->db, "haus", &listWord, &answer).size(), 1u);
  EXPECT_TRUE(meanings_of(db->db, "Zzzz", &listWord, &answer).empty());
  EXPECT_EQ(answer, 4);
  // Words of any bytes and length find nothing or fail, never crash.
  for (const std::string& odd : {std::string(300, 'a'), std::string("\xFF\xFE<SY>"),
                                 std::string("-"), std::string(" ")}) {
    meanings_of(db->db, odd, &listWord, &answer);
    EXPECT_NE(answer, 0) << odd;
  }
}

TEST_F(EntryTextTest, EnglishMeaningsLeaveTheListWordOut) {
  lingu::build::ThesaurusData source;
  source.language = 16;
  source.layout2 = true;
  source.baseData = true;
  source.entries = {
      "<DS>noun: a small rodent\n<SY>mouse<D1>rodent<UG>generic term</SY>\n",
      "<DS>noun: a pointing device\n<SY>mouse<D1>computer mouse<D1>device<UG>generic term</SY>\n",
      "<DS>noun: frozen dessert\n<SY>ice cream<D1>icecream</SY>\n",
  };
  auto add = [&](const std::string& word, uint32_t entry) {
    lingu::build::ThesaurusIndexEntry e;
    e.word = word;
    e.entry = entry;
    e.usage = 1;
    source.index.push_back(e);
  };
  add("mouse", 1);
  add("mouse", 2);
  add("computer mouse", 2);
  add("ice cream", 3);
  add("icecream", 3);
  lingu::build::ThesaurusIndexEntry form;
  form.word = "mice";
  form.hasBase = true;
  form.base = "mouse";
  form.baseCode = 1;
  form.pos = 1;
  source.index.push_back(form);
  open(source);
  std::string listWord;
  int32_t answer = -1;
  auto mice = meanings_of(db->db, "mice", &listWord, &answer);
  EXPECT_EQ(listWord, "mouse");
  ASSERT_EQ(mice.size(), 2u);
  EXPECT_EQ(mice[0], (Meaning{"noun: a small rodent", {"rodent (generic term)"}}));
  EXPECT_EQ(mice[1], (Meaning{"noun: a pointing device", {"computer mouse", "device (generic term)"}}));
  // Variants: capitals and hyphens.
  EXPECT_EQ(meanings_of(db->db, "Mice", &listWord, &answer).size(), 2u);
  auto ice = meanings_of(db->db, "ice-cream", &listWord, &answer);
  ASSERT_EQ(ice.size(), 1u);
  EXPECT_EQ(ice[0].synonyms, std::vector<std::string>{"icecream"});
}

TEST(EntryParser, CommandsAndFunctions) {
  EXPECT_EQ(REetpar(nullptr, 500, 470), 8);
  RE_etpar_blk block{};
  EXPECT_EQ(REetpar(&block, 500, 470), 8);  // no database
}

}  // namespace

namespace {

TEST_F(EntryTextTest, NavigationPassesUnselectedEntries) {
  open(lingu::test::thesaurus_with_toc(40));
  auto* nav = make<RE_nav_blk>(db->db, kReNavBlock);
  nav->handleId = db->db->handleId;
  nav->entry = 1;
  EXPECT_EQ(REnav(nav, 186, 470), 4);
  EXPECT_EQ(nav->err->warningCode, -353);
  ASSERT_EQ(REnav(nav, 184, 470), 0);
  EXPECT_EQ(nav->entry, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(nav->headword), "noun: entry 2");
  nav->entry = 40;
  EXPECT_EQ(REnav(nav, 184, 470), 4);
  EXPECT_EQ(nav->err->warningCode, kWarnEntryEnded);
  nav->entry = 41;
  EXPECT_EQ(REnav(nav, 184, 470), 8);
  EXPECT_EQ(REnav(nav, 185, 470), 8);
  // Leave node b (entries 10 to 19) out of the selection: from 9 the next
  // entry is 20, from 20 the previous one is 9.
  ASSERT_EQ(db->db->selectableCount, 5);
  const uint8_t codes[5] = {0, 6, 0, 0, 0};
  std::memcpy(db->db->codes, codes, sizeof codes);
  ASSERT_EQ(REdb(db->db, 100, 460), 0);
  nav->entry = 9;
  ASSERT_EQ(REnav(nav, 184, 470), 0);
  EXPECT_EQ(nav->entry, 20);
  ASSERT_EQ(REnav(nav, 186, 470), 0);
  EXPECT_EQ(nav->entry, 9);
  release(&nav, kReNavBlock);
}

}  // namespace
