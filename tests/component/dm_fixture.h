// The services' host with the German data and the outside German engine's
// sample files on the data path (the engine is installed), and scripted
// files for the engine in the test's own directory.
#pragma once

#include <string>

#include "component/dm_wrapper.h"
#include "tests/component/services_fixture.h"

namespace lingu::test {

class DmFixture : public ServicesFixture {
 protected:
  void TearDown() override;
  DM_Wrapper& dm() { return DM_Wrapper::GetOrCreate(); }
  // Makes the engine read a spelling file, or a break file, of these lines
  // (after the signature) from the test's directory.
  void scriptSpelling(const std::string& lines);
  void scriptBreaks(const std::string& lines);
  // The Windows-1252 bytes of a UTF-8 text.
  static String Cp1252(const char* utf8);
};

}  // namespace lingu::test
