/*
 * Builds and takes down the host that each component test runs in, and makes the bytes of
 * dictionary files. SetUp points the path settings at a fresh directory, puts the registry and the
 * desktop into a service manager, makes that manager the process's own and then registers the
 * library with it. Tests reach the library through list() and service(), which ask the same
 * manager. TearDown goes the other way: dictionaries first, then the desktop, then the process's
 * manager.
 */
#include "tests/component/component_fixture.h"

#include <sys/stat.h>

#include "component/entry_points.h"
#include "host/framework/application.h"
#include "host/framework/medium.h"
#include "host/tools/url.h"

namespace lingu::test {

void ComponentHostFixture::SetUp() {
  ::mkdir(userDir().c_str(), 0755);
  ::mkdir(sharedDir().c_str(), 0755);
  // The reset comes first, so that the paths below go into the state left after it.
  WmqApplication::GetOrCreate()->ResetIniManager(true);
  WmqIniManager* ini = WmqIniManager::Get();
  ini->SetPath(0x53, userDir());
  ini->SetPath(0x3e, sharedDir());
  ini->SetPath(0x54, dir_.path());
  // A write failure armed by an earlier test must not reach this one.
  WmqMedium::FailWriteNumber(0);
  manager_ = Ref<HostServiceManager>(new HostServiceManager());
  registry_ = Ref<ConfigRegistry>(new ConfigRegistry(registryPath()));
  desktop_ = Ref<HostDesktop>(new HostDesktop());
  manager_->addHostService(u"com.zel.vorn.config.SpecialConfigManager",
                           XInterfaceRef(static_cast<XSimpleRegistry*>(registry_.get())));
  manager_->addHostService(u"com.zel.vorn.frame.Desktop",
                           XInterfaceRef(static_cast<XComponent*>(desktop_.get())));
  setProcessServiceManager(XMultiServiceFactoryRef(static_cast<XMultiServiceFactory*>(manager_.get())));
  ASSERT_TRUE(manager_->registerLibrary(exService_writeRegEntry, exService_getFactory));
}

XDictionaryListRef ComponentHostFixture::list() {
  return XDictionaryListRef(service(u"com.zel.vorn.linguistic.DictionaryList"));
}

void ComponentHostFixture::disposeDesktop() { desktop_->dispose(); }

void ComponentHostFixture::TearDown() {
  WmqMedium::FailWriteNumber(0);
  // The list and its dictionaries hold each other; disposing the
  // dictionaries takes them out of the list. The desktop and the objects
  // that listen to it hold each other too, until it is disposed.
  XDictionaryListRef l = list();
  for (const XDictionaryRef& d : l->getDictionaries()) XComponentRef(d)->dispose();
  l.clear();
  desktop_->dispose();
  setProcessServiceManager(nullptr);
}

// DicHeader(0x0407, 0) gives 00 06, DKTQN2, 04 07, 00: 11 bytes, the language high byte first. The
// length byte stays 6, so a magic passed in must have six characters.
std::string DicHeader(int16_t language, uint8_t kind, const char* magic) {
  std::string out;
  out.push_back(0);
  out.push_back(6);
  out += magic != nullptr ? magic : (kind == 0 ? "DKTQN2" : "DKTQN5");
  out.push_back(static_cast<char>(static_cast<uint16_t>(language) >> 8));
  out.push_back(static_cast<char>(language & 0xFF));
  out.push_back(static_cast<char>(kind));
  return out;
}

std::string DicRecord(const std::string& text) {
  std::string out;
  // The length takes two bytes, high byte first: "Haus" becomes 00 04 and the four letters.
  out.push_back(static_cast<char>(text.size() >> 8));
  out.push_back(static_cast<char>(text.size() & 0xFF));
  return out + text;
}

std::string Numbered(const char* prefix, long n, const char* suffix) {
  std::string out = prefix;
  out += std::to_string(n);
  out += suffix;
  return out;
}

std::string UrlOf(const std::string& path) {
  HqUrlObject url;
  url.SetQualifiedURL(path);
  return url.GetMainURL();
}

}  // namespace lingu::test
