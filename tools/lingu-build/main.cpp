// lingu-build: writes the engines' data files from readable sources. One
// subcommand per kind of file; see commands.inc.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace lingu::build {
// commands.inc is expanded twice: here it declares each command's function, and below it fills the
// table. A new command therefore needs one line there and a function of this signature in
// lingu::build.
#define LINGU_BUILD_COMMAND(name, function, summary) int function(const std::vector<std::string>& args);
#include "tools/lingu-build/commands.inc"
#undef LINGU_BUILD_COMMAND
}  // namespace lingu::build

namespace {

struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
  const char* summary;
};

// The name token is turned into the string that the user types, and the order in commands.inc is
// the order in the usage text.
const Command kCommands[] = {
#define LINGU_BUILD_COMMAND(name, function, summary) {#name, lingu::build::function, summary},
#include "tools/lingu-build/commands.inc"
#undef LINGU_BUILD_COMMAND
};

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: lingu-build <command> [options]\n"
               "       lingu-build <command> --help\n"
               "\n"
               "Writes the engines' data files from readable sources.\n"
               "\n"
               "commands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out,
               "\n"
               "Exit status: 0 done, 1 the input could not be built or written, 2 wrong usage.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    usage(stdout);
    return 0;
  }
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    // Drops the program and command names; with argc 2 the list is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
      // The command's own return value becomes the exit status. A builder may simply throw, since
      // a std::exception ends here as a message and status 1.
      return c.run(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lingu-build %s: error: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "lingu-build: unknown command '%s'\n\n", name.c_str());
  usage(stderr);
  return 2;
}
