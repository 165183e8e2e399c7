// lingu addins: lists the add-in libraries found in the "addin" folders of
// the data directory, its dict/ and the user's dictionary directory, one a
// line: index, identifier and what it offers (spell, thesaurus, hyphenator,
// dialog), or "refused" with the reason on standard error. The index is the
// one that lingu options OtherLinguIndex=N selects.
#include "tools/lingu/addins_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "component/o_wrapper.h"
#include "host/interfaces/other_lingu.h"
#include "tools/lingu/component_host.h"

namespace lingu::host {

bool IsAddinsCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data" || a == "--dict-dir") {
      ++i;
      continue;
    }
    if (a.rfind("--", 0) == 0) continue;
    return a == "addins";
  }
  return false;
}

namespace {

std::string Offers(XOtherLingu& other, int16_t index) {
  std::string out;
  auto add = [&out](bool has, const char* name) {
    if (!has) return;
    if (!out.empty()) out += ",";
    out += name;
  };
  add(other.hasSpellChecker(index), "spell");
  add(other.hasThesaurus(index), "thesaurus");
  add(other.hasHyphenator(index), "hyphenator");
  add(other.hasOptionDialog(index), "dialog");
  return out.empty() ? "none" : out;
}

int ListAddins(ComponentHost& host, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "lingu: addins takes no arguments: %s\n", args[0].c_str());
    return 2;
  }
  XOtherLinguRef other(host.service(u"com.zel.vorn.linguistic.OtherLingu"));
  if (!other.is()) {
    std::fprintf(stderr, "lingu: the add-in service could not be made\n");
    return 3;
  }
  O_Wrapper& wrapper = O_Wrapper::GetOrCreate();
  const int16_t count = other->getCount();
  if (count == 0) {
    std::fprintf(stderr, "lingu: no add-ins in %s/addin, %s/dict/addin or %s/addin\n",
                 host.settings().dataDir.c_str(), host.settings().dataDir.c_str(),
                 host.settings().userDictDir.c_str());
    return 0;
  }
  for (int16_t i = 0; i < count; ++i) {
    const std::string identifier = HqStringToUtf8(other->getIdentifier(i));
    const String refusal = wrapper.GetRefusal(i);
    if (!refusal.empty()) {
      std::printf("%d\t%s\trefused\n", i, identifier.c_str());
      std::fflush(stdout);
      std::fprintf(stderr, "lingu: add-in %s refused: %s\n",
                   HqStringToUtf8(StringToHqString(wrapper.GetPath(i))).c_str(), refusal.c_str());
      continue;
    }
    std::printf("%d\t%s\t%s\n", i, identifier.c_str(), Offers(*other, i).c_str());
  }
  return 0;
}

}  // namespace

int RunAddinsCommand(int argc, char** argv, const char* defaultData) {
  return RunOverComponentHost(
      argc, argv, defaultData, {"addins"},
      [](ComponentHost& host, const std::string&, const std::vector<std::string>& args) {
        return ListAddins(host, args);
      });
}

}  // namespace lingu::host
