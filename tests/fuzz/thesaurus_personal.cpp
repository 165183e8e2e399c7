// REPDdb 700 and 710 on any bytes as the container, then a look-up and a
// parse through what opened, an edit and a save under another name; the
// input file itself never changes.
#define LINGU_REFERENCE 1

#include "tests/fuzz/thesaurus_personal_fixture.h"

namespace {

using lingu::fuzz::PersonalFixture;

// Makes a seed by driving the same calls the harness uses: create, two edits, save, close, then
// read the file back. It borrows the harness's own fixture, so the file name must be put back to
// "p.pd" before returning.
std::string container_with(const char* fields, bool compile) {
  PersonalFixture* o = lingu::fuzz::personal_fixture("personal");
  std::snprintf(o->pd->fileName, sizeof o->pd->fileName, "%s", "seed.pd");
  // Both seeds use this name, so the file from the earlier call is removed before 720 runs.
  std::remove((o->directory + "seed.pd").c_str());
  if (REPDdb(o->pd, 720, 100) != 0) std::abort();
  std::string text = fields;
  o->edit->pdHandle = o->pd->pdHandle;
  o->edit->entryNumber = 1;
  o->edit->labelCode = 1;
  o->edit->commandText = text.data();
  REPDedit(o->edit, 920, 1120);
  // The pointer refers to the local string, which dies with this function while the edit block
  // lives on. It is cleared before the second edit, which works from the headword.
  o->edit->commandText = nullptr;
  std::snprintf(o->edit->headword, sizeof o->edit->headword, "%s", "gizmo");
  REPDedit(o->edit, 900, 100);
  REPDdb(o->pd, compile ? 730 : 740, 100);
  REPDdb(o->pd, 760, 100);
  std::snprintf(o->pd->fileName, sizeof o->pd->fileName, "%s", "p.pd");
  return lingu::fuzz::read_file(o->directory + "seed.pd");
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(container_with("<grp>noun: a dwelling<syn>abode", false));
  seeds->push_back(container_with("<grp>noun: a dwelling<syn>abode<syn>lodging", true));
  seeds->push_back(std::string(1024, '\0'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PersonalFixture* o = lingu::fuzz::personal_fixture("personal");
  const std::string file = o->directory + "p.pd";
  lingu::fuzz::write_file(file, data, size);
  // Both functions open the same bytes in turn; what 700 opens is only looked up, while 710 goes
  // on to the edit and the save.
  for (uint16_t function : {700, 710}) {
    std::snprintf(o->pd->fileName, sizeof o->pd->fileName, "%s", "p.pd");
    // The block outlives each input, and an earlier 710 round leaves "out.pd" here.
    o->pd->newFileName[0] = 0;
    if (REPDdb(o->pd, function, 100) != 0) {
      // A refused open must not leave a handle behind.
      if (o->pd->pdHandle != 0) std::abort();
      continue;
    }
    // "house" is in the built database, while "gizmo" is the headword that the seeds add to their
    // container.
    look_up(o, "house");
    look_up(o, "gizmo");
    if (function == 710) {
      std::string text = "<grp>noun: a dwelling<syn>shelter";
      o->edit->pdHandle = o->pd->pdHandle;
      o->edit->entryNumber = 1;
      o->edit->labelCode = 1;
      o->edit->commandText = text.data();
      REPDedit(o->edit, 920, 1120);
      o->edit->commandText = nullptr;
      std::snprintf(o->pd->newFileName, sizeof o->pd->newFileName, "%s", "out.pd");
      std::snprintf(o->pd->newDirectory, sizeof o->pd->newDirectory, "%s", o->directory.c_str());
      // The input's length picks the save function, so both are reached without spending an input
      // byte: 6 bytes give 730, 7 bytes give 740.
      REPDdb(o->pd, size % 2 == 0 ? 730 : 740, 100);
      look_up(o, "house");
    }
    REPDdb(o->pd, 760, 100);
    // Cleared so that the check after the next open sees a handle only if that open set one.
    o->pd->pdHandle = 0;
  }
  std::remove((o->directory + "out.pd").c_str());
  // Compared byte for byte after both rounds, to show that neither the edit nor the save reached
  // the input file.
  if (lingu::fuzz::read_file(file) != std::string(reinterpret_cast<const char*>(data), size))
    std::abort();
  return 0;
}
