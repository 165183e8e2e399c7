// lingu as the component's host: the path settings, the configuration
// registry in a file, the desktop and the service manager with the library
// registered; the linguistic properties service is made so that the
// options are saved when the desktop is disposed at the end.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "host/framework/config_registry.h"
#include "host/framework/desktop.h"
#include "host/framework/service_manager.h"
#include "host/interfaces/properties.h"

namespace lingu::host {

struct HostSettings {
  std::string dataDir;      // path setting 0x54; its dict/ is 0x3e
  std::string userDictDir;  // path setting 0x53
  std::string registryPath; // the configuration registry's file
};

// The settings from the command line's values and the environment:
// --dict-dir, else LINGU_DICT_DIR, else ~/.local/share/lingu/dict; the
// registry LINGU_CONFIG, else ~/.config/lingu/registry.
HostSettings SettingsFrom(const std::string& dataDir, const std::string& dictDir);

class ComponentHost {
 public:
  explicit ComponentHost(const HostSettings& settings);
  ~ComponentHost();
  ComponentHost(const ComponentHost&) = delete;
  ComponentHost& operator=(const ComponentHost&) = delete;

  bool ok() const { return ok_; }
  XInterfaceRef service(const char16_t* serviceName);
  XPropertySetRef properties() const { return properties_; }
  const HostSettings& settings() const { return settings_; }
  // Disposes the desktop (options and modified dictionaries are saved) and
  // writes the registry file; false when that file could not be written.
  bool finish();
  // Whether finish writes the registry file (it does unless told otherwise).
  void SetSaveRegistry(bool save) { saveRegistry_ = save; }

 private:
  HostSettings settings_;
  Ref<HostServiceManager> manager_;
  Ref<ConfigRegistry> registry_;
  Ref<HostDesktop> desktop_;
  XPropertySetRef properties_;
  bool ok_ = false;
  bool finished_ = false;
  bool saveRegistry_ = true;
};

// lingu options and lingu dict; args are the words after the command.
int RunOptions(ComponentHost& host, const std::vector<std::string>& args);
int RunDict(ComponentHost& host, const std::vector<std::string>& args);
// "options" or "dict" when that is the command of the command line, else null.
const char* ComponentCommandOf(int argc, char** argv);
// lingu options or lingu dict, from the whole command line.
int RunComponentCommand(int argc, char** argv, const char* defaultData);

// A command over the component host: the command word met, the words left.
using ComponentCommand = int (*)(ComponentHost& host, const std::string& command,
                                 const std::vector<std::string>& args);
// Sets the host up from the command line's --data and --dict-dir (the data
// directory from LINGU_DATA or `defaultData` when not given), runs `run`
// with the first of `commands` met and the other words, and writes the
// registry afterwards: the command's status, 1 when only the registry could
// not be written, 3 when the host could not be set up.
int RunOverComponentHost(int argc, char** argv, const char* defaultData,
                         std::initializer_list<const char*> commands, ComponentCommand run);

}  // namespace lingu::host
