// REentry and REetpar over arbitrary entry text: the input becomes the text
// of entry 1 of a database the builder writes (layout 1 or 2 by the first
// byte), which is read back in chunks and parsed.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/entry_parser.h"
#include "reference/core/entry_text.h"
#include "reference/core/registries.h"
#include "tests/fuzz/thesaurus_input_database.h"
#include "tools/lingu-build/thesaurus_data.h"

namespace {

using namespace lingu::reference;

void exercise(RE_db_blk* db, const std::string& text, uint16_t chunk) {
  RE_ent_blk* ent = nullptr;
  // The chunk size is the room for one piece of text, and a piece must stay below it: a chunk of 2
  // brings at most one byte per call. The longest input then needs about 20000 calls, well under
  // the guard of 70000.
  if (REmemory(reinterpret_cast<void**>(&ent), db, kReEntBlock, 470, chunk) != 0) std::abort();
  ent->entry = 1;
  ent->handleId = db->handleId;
  std::string read;
  int32_t answer = REentry(ent, 145, 470);
  for (int guard = 0; answer != 8 && guard < 70000; ++guard) {
    if (ent->textLength >= chunk) std::abort();
    read.append(reinterpret_cast<const char*>(ent->text), ent->textLength);
    if (ent->err->warningCode == kWarnEntryEnded) break;
    answer = REentry(ent, 145, 430);
  }
  // The text reads back as written, 0xFF as a line end.
  std::string expected = text;
  for (char& c : expected)
    if (static_cast<unsigned char>(c) == 0xFF) c = '\n';
  // After an answer of 8 the text is incomplete, so it is compared only when the reading did not
  // fail.
  if (answer != 8 && read != expected) std::abort();
  REentry(ent, 145, 480);
  REmemory(reinterpret_cast<void**>(&ent), nullptr, kReEntBlock, 480, 0);

  RE_etpar_blk* parser = nullptr;
  if (REmemory(reinterpret_cast<void**>(&parser), db, kReEtParBlock, 470, 0) != 0) std::abort();
  unsigned char headword[] = "x";
  unsigned char listWord[] = "fast";
  RE_entlst_item items[2] = {};
  items[0].entry = 1;
  items[0].headword = headword;
  // The database has two entries, so this item names one that does not exist, next to the first
  // item, which names the input's entry.
  items[1].entry = 0x7FFFFFFF;
  items[1].headword = headword;
  parser->database = db;
  parser->listWord = listWord;
  parser->listItems = items;
  parser->itemCount = 2;
  // Both functions start again from the first item, since the calls before may have moved
  // entryIndex. Their answers are ignored because arbitrary text may be refused.
  for (uint16_t function : {500, 510}) {
    parser->entryIndex = 0;
    REetpar(parser, function, 470);
    REetpar(parser, function, 460);
    REetpar(parser, function, 480);
  }
  // The parser points at the word and item arrays on this stack, so it is released before they go.
  REmemory(reinterpret_cast<void**>(&parser), nullptr, kReEtParBlock, 480, 0);
}

}  // namespace

// The first byte of a seed is the option byte: 1 is odd and gives layout 2 with chunks of 3, 2 is
// even and gives layout 1 with chunks of 4.
extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back("\x01<DS>noun: a dwelling\n<SY>house<D1>home<D1>dwelling<UG>generic term</SY>\n");
  seeds->push_back("\x02<DS>Haus\n<WD>Haus\n<PS>3\n<SY>Haus<D1>Geb\xE4ude<D1>Bude<UG>ugs.</SY>\n");
  seeds->push_back("\x02<SY>a<D1><RW>b<IL>123456789012345678901234567890<CT>note<BB>x</BB><UN>\n"
                   "def text<D2>x<HY>up<D1>y</HY><PS>999\n<SY>one</SY>\n<AN>contra<E0>\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (text.find('\0') != std::string::npos) return 0;
  lingu::build::ThesaurusData source;
  // The lowest bit sets language and layout together: odd gives 16 with layout 2, even gives 6
  // with layout 1.
  source.language = data[0] & 1 ? 16 : 6;
  source.layout2 = data[0] & 1;
  source.entries = {text, "<DS>other\n<SY>other</SY>\n"};
  lingu::build::ThesaurusIndexEntry e;
  e.word = "fast";
  e.entry = 1;
  source.index.push_back(e);
  source.strings = {{0, 0, "Fuzz"}, {1, 3, "Adjektiv"}, {2, 1, "Synonyme"}};
  std::vector<unsigned char> bytes;
  // A source that the builder refuses never becomes a file, so it says nothing about the reader
  // and the input is passed over.
  try {
    bytes = lingu::build::write_thesaurus(source, nullptr);
  } catch (...) {
    return 0;
  }
  lingu::fuzz::with_input_database(bytes, "entry", "t.dat", [&](RE_db_blk* db) {
    // The chunk runs from 2 to 41, so pieces end at many places inside commands: a first byte of
    // 255 leaves 15 and gives 17.
    exercise(db, text, static_cast<uint16_t>(2 + data[0] % 40));
  });
  return 0;
}
