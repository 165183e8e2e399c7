// The commands of lingu that act as the component's host: options and dict.
//   lingu options [--data DIR] [--dict-dir DIR] [NAME=VALUE...]
//   lingu dict [--data DIR] [--dict-dir DIR] [new|add|remove|show ...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/lingu/component_host.h"

namespace lingu::host {

// The first word that is neither an option nor the value of one decides, and later words are not
// looked at. The answer points into argv, so it lives as long as argv does.
const char* ComponentCommandOf(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data" || a == "--dict-dir" || a == "--lang") {
      // The value is skipped along with its option; otherwise `--data dict` would be read as the
      // dict command.
      ++i;
      continue;
    }
    if (a.rfind("--", 0) == 0) continue;
    return a == "options" || a == "dict" ? argv[i] : nullptr;
  }
  return nullptr;
}

int RunOverComponentHost(int argc, char** argv, const char* defaultData,
                         std::initializer_list<const char*> commands, ComponentCommand run) {
  std::string command;
  std::string data, dictDir;
  std::vector<std::string> args;
  auto isCommand = [&](const std::string& a) {
    for (const char* c : commands)
      if (a == c) return true;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Only the first match becomes the command: in `dict new options` the word "options" stays in
    // args.
    if (command.empty() && isCommand(a)) {
      command = a;
    } else if ((a == "--data" || a == "--dict-dir") && i + 1 < argc) {
      (a == "--data" ? data : dictDir) = argv[++i];
    } else if (a.rfind("--data=", 0) == 0) {
      data = a.substr(7);
    } else if (a.rfind("--dict-dir=", 0) == 0) {
      dictDir = a.substr(11);
    } else {
      // Options unknown here, and a --data or --dict-dir with no word after it, are left for the
      // command to accept or refuse.
      args.push_back(a);
    }
  }
  if (data.empty()) {
    const char* env = std::getenv("LINGU_DATA");
    // A LINGU_DATA that is set but empty counts as not set.
    data = env != nullptr && env[0] != 0 ? env : defaultData;
  }
  ComponentHost host(SettingsFrom(data, dictDir));
  if (!host.ok()) {
    std::fprintf(stderr, "lingu: the component could not be set up\n");
    return 3;
  }
  const int status = run(host, command, args);
  std::fflush(stdout);
  // Called here because the destructor drops finish()'s answer. A command that failed keeps its
  // own status: 2 stays 2, while 0 becomes 1.
  if (!host.finish()) {
    std::fprintf(stderr, "lingu: cannot write the registry %s\n", host.settings().registryPath.c_str());
    return status != 0 ? status : 1;
  }
  return status;
}

int RunComponentCommand(int argc, char** argv, const char* defaultData) {
  return RunOverComponentHost(
      argc, argv, defaultData, {"options", "dict"},
      [](ComponentHost& host, const std::string& command, const std::vector<std::string>& args) {
        return command == "options" ? RunOptions(host, args) : RunDict(host, args);
      });
}

}  // namespace lingu::host
