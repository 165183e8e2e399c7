/*
 * Points the engine's spelling and break paths at scripted files in the test's own directory.
 * TearDown puts the sample paths back, so that no script of one test is still read in the next.
 */
#include "tests/component/dm_fixture.h"

#include "host/dm-engine/dm_engine.h"

namespace lingu::test {

void DmFixture::TearDown() {
  // The engine reads the sample files again.
  SetDT_dtpath(LINGU_TEST_DATA "/");
  SetDH_dhpath(LINGU_TEST_DATA "/");
  SetDS_dhpath(LINGU_TEST_DATA "/");
  ServicesFixture::TearDown();
}

void DmFixture::scriptSpelling(const std::string& lines) {
  dir().write("dt40.bin", "dt40 1\n" + lines + "\n");
  SetDT_dtpath(dir().path());
}

void DmFixture::scriptBreaks(const std::string& lines) {
  dir().write("dhco40", "dhco40 1\n" + lines + "\n");
  SetDH_dhpath(dir().path());
  SetDS_dhpath(dir().path());
}

String DmFixture::Cp1252(const char* utf8) { return HqStringToString(Utf8ToHqString(utf8)); }

}  // namespace lingu::test
