// The command scanner over any bytes, and the walker in its checking and
// revising modes with any bytes as the fields, on a parsed database entry.
#define LINGU_REFERENCE 1

#include "reference/services/personal_syntax.h"
#include "tests/fuzz/thesaurus_personal_fixture.h"

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  for (const char* s : {"<HWD>w<HWD><HPOS>3<HPOS><H/AS> <grp>g<syn>s",
                        "<grp>noun: a dwelling<syn>red<s2>dated<syn>crimson",
                        "<grp>X<g2>t<gi>n<syn>a<s2>l<stn>2<cr>7", "<grp>noun: a dwelling<rep>New",
                        "< GRP >noun: a dwelling< syn >y", "<H/DG> <grp>X<H/MG> <grp>Y<rep>Z"})
    seeds->push_back(s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lingu::reference;
  const auto* bytes = data;
  size_t at = 0, start = 0;
  uint16_t length = 0, code = 0;
  int guard = 0;
  // The scanner gets the rest of the input from at, so start is relative to bytes + at, and start
  // + length is held against size - at, not size.
  while (at < size && PDMgetCmdBuff(bytes + at, size - at, &start, &length, &code)) {
    if (start + length > size - at) std::abort();
    at += start + length;
    // A command of length 0 found at start 0 would leave at where it was, and the same call would
    // repeat until the guard aborts.
    if (length == 0) ++at;
    if (++guard > 100000) std::abort();
  }
  lingu::fuzz::PersonalFixture* o = lingu::fuzz::personal_fixture("command");
  std::string fields(reinterpret_cast<const char*>(data), size);
  // The parsed entry of "house".
  std::memcpy(o->list->word, "house", 6);
  // The parser borrows the second word and the items of this list, so an empty list would leave it
  // nothing to parse and counts as a fault.
  if (REentlst(o->list, 240, 470) != 0 || o->list->count == 0) std::abort();
  o->parser->database = o->db;
  o->parser->listWord = o->list->second;
  o->parser->listItems = o->list->items;
  o->parser->itemCount = o->list->count;
  o->parser->entryIndex = 0;
  if (REetpar(o->parser, 500, 470) == 8) std::abort();
  // The entry is parsed once for all ten walks, five commands in two modes, so whatever a walk
  // changes in it is there for the next one.
  for (uint16_t command : {1100, 1110, 1120, 1130, 1140}) {
    for (uint16_t mode : {2, 3}) {
      RE_err_rec err{};
      WalkTarget target;
      target.parser = o->parser;
      REPDWalkSyntax(target, fields, mode, size % 3 == 0, command, &err);
    }
  }
  // The walks may leave no parsed entry, but one that is there must still have a text in each of
  // its meanings. This has to be read before the 480 call ends the parse.
  const auto* parsed = static_cast<const RE_syn_hdr*>(o->parser->parsed);
  for (int16_t i = 0; parsed != nullptr && i < parsed->meaningCount; ++i)
    if (parsed->meanings[i] == nullptr || parsed->meanings[i]->text == nullptr) std::abort();
  REetpar(o->parser, 500, 480);
  return 0;
}
