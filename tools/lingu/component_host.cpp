/*
 * Sets up the surroundings the linguistic component runs in and takes them down again.
 * SettingsFrom() settles the paths, the constructor hands them to the path manager, creates the
 * service manager, registry and desktop, and then registers the library, whose services are
 * reached through service(). finish() runs the other way: desktop first, then the registry file,
 * then the dictionaries. Both orders matter, since services need their surroundings in place and
 * saving needs the options already written.
 */
#include "tools/lingu/component_host.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "component/entry_points.h"
#include "host/framework/application.h"
#include "host/interfaces/dictionary.h"
#include "host/tools/dir_entry.h"

#ifndef LINGU_LIBRARY_DIR
#define LINGU_LIBRARY_DIR ""
#endif

namespace lingu::host {

namespace {

// HOME wins when it is set and not empty, then the account's entry in the password database; with
// neither the answer is empty.
std::string home() {
  const char* h = std::getenv("HOME");
  if (h != nullptr && h[0] != 0) return h;
  const passwd* pw = getpwuid(getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The user's full name: the first field of the account's comment.
std::string fullName() {
  const passwd* pw = getpwuid(getuid());
  if (pw == nullptr || pw->pw_gecos == nullptr) return "";
  std::string gecos = pw->pw_gecos;
  // "First Last,Room 4" gives "First Last"; without a comma find answers npos and substr keeps the
  // whole text.
  return gecos.substr(0, gecos.find(','));
}

}  // namespace

HostSettings SettingsFrom(const std::string& dataDir, const std::string& dictDir) {
  HostSettings s;
  s.dataDir = dataDir;
  s.userDictDir = !dictDir.empty() ? dictDir : env("LINGU_DICT_DIR");
  if (s.userDictDir.empty()) s.userDictDir = home() + "/.local/share/lingu/dict";
  s.registryPath = env("LINGU_CONFIG");
  if (s.registryPath.empty()) s.registryPath = home() + "/.config/lingu/registry";
  return s;
}

ComponentHost::ComponentHost(const HostSettings& settings) : settings_(settings) {
  WmqIniManager* ini = WmqIniManager::Get();
  HqDirEntry data(settings_.dataDir);
  data.ToAbs();
  HqDirEntry user(settings_.userDictDir);
  user.ToAbs();
  ini->SetPath(kPathData, data.GetFull());
  ini->SetPath(kPathUserDict, user.GetFull());
  ini->SetPath(kPathSharedDict, (data + "dict").GetFull());
  ini->SetPath(kPathLibrary, LINGU_LIBRARY_DIR);
  ini->SetUserFullName(HqStringToString(Utf8ToHqString(fullName())));

  // These three are created before the early return below, so finish() can use them even when the
  // library could not be registered.
  manager_ = Ref<HostServiceManager>(new HostServiceManager());
  registry_ = Ref<ConfigRegistry>(new ConfigRegistry(settings_.registryPath));
  desktop_ = Ref<HostDesktop>(new HostDesktop());
  manager_->addHostService(u"com.zel.vorn.config.SpecialConfigManager",
                           XInterfaceRef(static_cast<XSimpleRegistry*>(registry_.get())));
  manager_->addHostService(u"com.zel.vorn.frame.Desktop",
                           XInterfaceRef(static_cast<XComponent*>(desktop_.get())));
  setProcessServiceManager(XMultiServiceFactoryRef(static_cast<XMultiServiceFactory*>(manager_.get())));
  // ok_ is still false here, which is how the caller learns that the setup failed.
  if (!manager_->registerLibrary(exService_writeRegEntry, exService_getFactory)) return;
  properties_ = XPropertySetRef(service(u"com.zel.vorn.linguistic.LinguProperties"));
  ok_ = properties_.is();
}

ComponentHost::~ComponentHost() { finish(); }

XInterfaceRef ComponentHost::service(const char16_t* serviceName) {
  return manager_->createInstance(serviceName);
}

bool ComponentHost::finish() {
  if (finished_) return true;
  // Set before the work starts, so the destructor's call after an explicit one does nothing. A
  // repeated call answers true and does not report the first result again.
  finished_ = true;
  desktop_->dispose();
  // The registry is written after the desktop is disposed, because that is when the options are
  // put into it. With saving switched off the answer is true.
  const bool saved = !saveRegistry_ || registry_->save();
  // The list and its dictionaries hold each other: disposing the
  // dictionaries takes them out of the list, so that everything goes.
  XDictionaryListRef list(service(u"com.zel.vorn.linguistic.DictionaryList"));
  if (list.is())
    for (const XDictionaryRef& d : list->getDictionaries()) XComponentRef(d)->dispose();
  return saved;
}

}  // namespace lingu::host
