// Command-line arguments of the subcommands: "--name value", "--name=value"
// and "--flag", checked against the options a subcommand knows.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lingu::build {

struct OptionSpec {
  std::string name;      // without the leading "--"
  bool takesValue;
};

class Arguments {
 public:
  // Parses `args`; answers false with a message for an unknown option, a
  // missing value, a repeated option or a stray argument.
  bool parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
             std::string& error);
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  std::optional<std::string> value(const std::string& name) const;

 private:
  std::map<std::string, std::string> values_;
};

// True when any argument is "--help" or "-h": such a call prints the help
// and nothing else, whatever the other arguments are.
bool asks_for_help(const std::vector<std::string>& args);

// Parses a decimal or 0x-prefixed hexadecimal integer within [low, high].
bool parse_integer(const std::string& text, long low, long high, long& value);

}  // namespace lingu::build
