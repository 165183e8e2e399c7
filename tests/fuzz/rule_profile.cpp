// A user's rule profile file, any bytes, read when a database opens with it
// and when its switch blocks are loaded and saved again. The open fails
// cleanly or keeps a profile the loads stay within.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_profile.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

using lingu::test::Bytes;

struct Fixture {
  lingu::test::Engine engine;
  Bytes file = lingu::test::data_file(lingu::test::english_rules());
  std::string name = "english.prf";
  _SLFSPEC profile{};
  std::string good;  // the profile an open makes from the defaults
  Fixture() {
    profile.name = name.data();
    std::strcpy(profile.path, engine.dir().path().c_str());
    _PR_DB_IO io{};
    if (open(io) == 0) engine.close(io);
    good = engine.dir().read(name);
  }
  int32_t open(_PR_DB_IO& io) {
    engine.prepare(io, file);
    io.request = 1;
    io.profile = &profile;
    return PRdb(&io, 1, 0);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  f.engine.dir().write(f.name, std::string(reinterpret_cast<const char*>(data), size));
  _PR_DB_IO io{};
  const int32_t rc = f.open(io);
  if (rc != 0 && rc != 4) return 0;
  PrAppElem* app = f.engine.element();
  PrDbElem* db = PRGetDbElem(f.engine.app(), io.dbId);
  app->status = &io.status;
  for (uint8_t block : {1, 3, 2, 0}) {
    PRloadProfile(app, db, 0, block, 0);
    PRloadProfile(app, db, 0, block, 1);
  }
  f.engine.close(io);
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const Fixture& f = fixture();
  seeds->push_back(f.good);
  seeds->push_back(f.good.substr(0, 16));
}
