// A host for the component layer's tests: a service manager with the
// library registered, a configuration registry in a file, a desktop, and
// the two dictionary directories in a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/framework/config_registry.h"
#include "host/framework/desktop.h"
#include "host/framework/service_manager.h"
#include "host/interfaces/dictionary.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {

class ComponentHostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The directories of path settings 0x53 and 0x3e.
  std::string userDir() const { return dir_.path() + "user/"; }
  std::string sharedDir() const { return dir_.path() + "shared/"; }
  std::string registryPath() const { return dir_.path() + "registry"; }
  const TempDir& dir() const { return dir_; }

  XDictionaryListRef list();
  XInterfaceRef service(const char16_t* name) { return manager_->createInstance(name); }
  // Disposes the desktop: dictionaries store themselves, the options are saved.
  void disposeDesktop();
  Ref<ConfigRegistry> registry() const { return registry_; }
  Ref<HostDesktop> desktop() const { return desktop_; }
  Ref<HostServiceManager> manager() const { return manager_; }

 private:
  TempDir dir_;
  Ref<HostServiceManager> manager_;
  Ref<ConfigRegistry> registry_;
  Ref<HostDesktop> desktop_;
};

// The bytes of a dictionary file.
std::string DicHeader(int16_t language, uint8_t kind, const char* magic = nullptr);
std::string DicRecord(const std::string& text);
// prefix, the number and suffix (no operator+ on literals: gcc 12 warns
// wrongly about it).
std::string Numbered(const char* prefix, long n, const char* suffix = "");
// A file URL of a path.
std::string UrlOf(const std::string& path);

}  // namespace lingu::test
