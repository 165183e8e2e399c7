// Any bytes as the configuration registry's file: the parser takes them,
// writing and parsing again gives the same keys, and the options read from
// them never convert a non-finite or out-of-range number (UBSan checks).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "component/options.h"
#include "host/framework/config_registry.h"
#include "host/framework/service_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ref<HostServiceManager> manager = [] {
    Ref<HostServiceManager> m(new HostServiceManager());
    setProcessServiceManager(XMultiServiceFactoryRef(static_cast<XMultiServiceFactory*>(m.get())));
    return m;
  }();
  Ref<ConfigRegistry> registry(new ConfigRegistry(""));
  registry->parse(std::string(reinterpret_cast<const char*>(data), size));
  const std::string text = registry->text();
  Ref<ConfigRegistry> again(new ConfigRegistry(""));
  again->parse(text);
  if (again->text() != text) std::abort();
  manager->addHostService(u"com.zel.vorn.config.SpecialConfigManager",
                          XInterfaceRef(static_cast<XSimpleRegistry*>(registry.get())));
  LinguOptions options;
  options.load();
  options.save();
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(
      "Linguistic/SpellOptions=3\nLinguistic/HyphMinLeading=2.9\nLinguistic/HyphMinTrailing=-3.5\n"
      "Linguistic/HyphMinWordLength=70000\nLinguistic/OtherLinguIndex=1e300\n"
      "Linguistic/MiscOptions=nan\nLinguistic/DefaultLanguage=12abc\nLinguistic/Active-Dictionaries=A;;B\n");
  seeds->push_back("a/b=1\na/b=2\n=x\nnoequals\n\\n=\\\\\n");
}
