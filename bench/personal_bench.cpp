// Personal thesaurus dictionaries on the English database of tools/build-data
// (build/release/data/01_thes.dat): saves of 100, 1,000 and 10,000 entries
// with and without compilation, and look-ups of "house" with and without a
// personal dictionary of 1,000 entries open on the handle.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "reference/services/personal_calls.h"
#include "reference/services/word_lists.h"

namespace {

// Times saves of personal dictionaries, thesaurus look-ups and word-list calls against one English
// database. Each benchmark builds its own Engine, which opens an application block and then a
// database block, and hangs the list and parser blocks on the database. Personal dictionaries and
// word-list blocks are also allocated against that database, so a benchmark has to close and free
// them before its Engine goes out of scope. The destructor then releases everything in the reverse
// order of the constructor.
struct Engine {
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  std::string dir = std::string(LINGU_TEST_DATA) + "/", name = "01_thes.dat";
  RE_path_rec path{};
  Engine() {
    REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0);
    REapp(app, 100, 470);
    REmemory(reinterpret_cast<void**>(&db), app, kReDbBlock, 470, 0);
    // The path record points into dir and name, and db->path points at the member itself, so an
    // Engine must stay where it was built: a copy would still refer to the first object's strings.
    path = RE_path_rec{dir.data(), name.data()};
    db->path = &path;
    db->requestedMask = 128;
    REdb(db, 100, 470);
    REmemory(reinterpret_cast<void**>(&list), db, kReEntLstBlock, 470, 0);
    REmemory(reinterpret_cast<void**>(&parser), db, kReEtParBlock, 470, 0);
    list->handleId = db->handleId;
  }
  ~Engine() {
    REmemory(reinterpret_cast<void**>(&parser), nullptr, kReEtParBlock, 480, 0);
    REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
    REdb(db, 100, 480);
    REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, 480, 0);
    REapp(app, 100, 480);
    REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0);
  }
  void look_up(const char* word) {
    // The word and its terminator must fit list->word, as the copy has no length check.
    std::strcpy(reinterpret_cast<char*>(list->word), word);
    REentlst(list, 240, 470);
    parser->database = db;
    // The parser works on what the list call has just left in the list block, so these fields are
    // handed over again for every word. The 470 call is paired with a 480 call, so no parse stays
    // open between look-ups.
    parser->listWord = list->second;
    parser->listItems = list->items;
    parser->itemCount = list->count;
    REetpar(parser, 500, 470);
    REetpar(parser, 500, 480);
  }
};

// A personal dictionary of `entries` new entries with one meaning and one
// synonym each.
RE_pd_blk* filled(Engine& e, const std::string& file, int entries) {
  // The dictionary is returned still open: the caller closes it with 760, frees the block and
  // removes the file.
  RE_pd_blk* pd = nullptr;
  RE_pdedit_blk* edit = nullptr;
  REmemory(reinterpret_cast<void**>(&pd), e.db, kRePdBlock, 470, 0);
  REmemory(reinterpret_cast<void**>(&edit), e.db, kRePdEditBlock, 470, 0);
  std::snprintf(pd->directory, sizeof pd->directory, "/tmp/");
  std::snprintf(pd->fileName, sizeof pd->fileName, "%s", file.c_str());
  // A file left under this name would bring its old entries along, so it goes before the 720 call.
  std::remove(("/tmp/" + file).c_str());
  REPDdb(pd, 720, 100);
  edit->pdHandle = pd->pdHandle;
  for (int i = 0; i < entries; ++i) {
    // The editable part holds some 900 entries: compile before it is full.
    if (i > 0 && i % 400 == 0) {
      // For 1,000 entries this runs at i = 400 and i = 800, so the last 200 are still uncompiled
      // on return; for 100 it never runs. The edit block takes the handle again afterwards, in
      // case the call changed it.
      REPDdb(pd, 730, 100);
      edit->pdHandle = pd->pdHandle;
    }
    std::snprintf(edit->headword, sizeof edit->headword, "pword%d", i);
    edit->labelCode = 1;
    REPDedit(edit, 900, 100);
    std::string fields = "<grp>noun: personal " + std::to_string(i) + "<syn>psyn" + std::to_string(i);
    // For i = 7 the text is "<grp>noun: personal 7<syn>psyn7", added to the headword set by the
    // 900 call just before.
    edit->commandText = fields.data();
    if (REPDedit(edit, 920, 1100) != 0) {
      std::fprintf(stderr, "entry %d: %d %d\n", i, edit->err->callCode, edit->err->internalCode);
      break;
    }
  }
  // The last string it pointed to ended with the loop, so the pointer is cleared before the block
  // is released.
  edit->commandText = nullptr;
  REmemory(reinterpret_cast<void**>(&edit), nullptr, kRePdEditBlock, 480, 0);
  return pd;
}

void BM_Save(benchmark::State& state) {
  Engine e;
  const int entries = static_cast<int>(state.range(0));
  const bool compile = state.range(1) != 0;
  const std::string file = "lingu-bench-" + std::to_string(getpid()) + ".pd";
  RE_pd_blk* pd = filled(e, file, entries);
  RE_pdedit_blk* edit = nullptr;
  REmemory(reinterpret_cast<void**>(&edit), e.db, kRePdEditBlock, 470, 0);
  // Counts on across iterations, so each save follows a headword not used before: extra0, extra1
  // and so on.
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // One more change, so that every save has something to write.
    edit->pdHandle = pd->pdHandle;
    std::snprintf(edit->headword, sizeof edit->headword, "extra%d", k++);
    edit->labelCode = 1;
    REPDedit(edit, 900, 100);
    state.ResumeTiming();
    // 730 saves with compilation, 740 without; only this call is timed.
    if (REPDdb(pd, compile ? 730 : 740, 100) != 0) {
      std::fprintf(stderr, "save: %d %d\n", pd->err->callCode, pd->err->internalCode);
      state.SkipWithError("save failed");
      break;
    }
  }
  REPDdb(pd, 760, 100);
  REmemory(reinterpret_cast<void**>(&edit), nullptr, kRePdEditBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&pd), nullptr, kRePdBlock, 480, 0);
  std::remove(("/tmp/" + file).c_str());
}
BENCHMARK(BM_Save)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_LookUp(benchmark::State& state) {
  Engine e;
  RE_pd_blk* pd = nullptr;
  const std::string file = "lingu-bench-l" + std::to_string(getpid()) + ".pd";
  // With argument 0 no dictionary is opened and pd stays null, which also skips the closing below.
  // look_up never receives pd: the dictionary takes part only through the database it was opened
  // on.
  if (state.range(0) != 0) pd = filled(e, file, 1000);
  for (auto _ : state) e.look_up("house");
  if (pd != nullptr) {
    REPDdb(pd, 760, 100);
    REmemory(reinterpret_cast<void**>(&pd), nullptr, kRePdBlock, 480, 0);
  }
  std::remove(("/tmp/" + file).c_str());
}
BENCHMARK(BM_LookUp)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The word lists: one call of `function` on `word` per iteration.
RE_idxlst_blk* list_block(Engine& e, uint16_t capacity) {
  RE_idxlst_blk* list = nullptr;
  // The capacity goes in as the last argument, where the other blocks pass 0. The caller frees the
  // block.
  REmemory(reinterpret_cast<void**>(&list), e.db, kReIdxLstBlock, 470, capacity);
  list->handleId = e.db->handleId;
  return list;
}

void BM_Alternatives(benchmark::State& state) {
  Engine e;
  RE_idxlst_blk* list = list_block(e, 20);
  const char* words[] = {"colr", "recieve", "houze", "beleive", "thesaurs", "definately"};
  size_t k = 0;
  for (auto _ : state) {
    // Copied in anew each time, so an iteration does not depend on what the last call left there.
    // The six words take turns, and the reported time is an average over them.
    std::strcpy(reinterpret_cast<char*>(list->word), words[k++ % 6]);
    REidxlst(list, 210, 470);
  }
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
}
BENCHMARK(BM_Alternatives)->Unit(benchmark::kMillisecond);

void BM_Anagrams(benchmark::State& state) {
  Engine e;
  RE_idxlst_blk* list = list_block(e, 20);
  // The argument is the word's length: 7 selects "enlists", anything else the 15-letter word.
  const char* word = state.range(0) == 7 ? "enlists" : "conservationist";
  for (auto _ : state) {
    std::strcpy(reinterpret_cast<char*>(list->word), word);
    REidxlst(list, 120, 470);
  }
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
}
BENCHMARK(BM_Anagrams)->Arg(7)->Arg(15)->Unit(benchmark::kMillisecond);

// "s*" in pages of 20: forward 50 pages, then back 50.
void BM_WildcardPages(benchmark::State& state) {
  Engine e;
  RE_idxlst_blk* list = list_block(e, 20);
  for (auto _ : state) {
    std::strcpy(reinterpret_cast<char*>(list->word), "s*");
    // One iteration is 102 calls: the opening one, 50 forward, 50 back and the closing 480, so the
    // time reported is for the whole round trip, not for a page.
    REidxlst(list, 250, 470);
    for (int i = 0; i < 50; ++i) REidxlst(list, 250, 430);
    for (int i = 0; i < 50; ++i) REidxlst(list, 250, 420);
    REidxlst(list, 250, 480);
  }
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReIdxLstBlock, 480, 0);
}
BENCHMARK(BM_WildcardPages)->Unit(benchmark::kMillisecond);

}  // namespace
