/*
 * Checks command-line options, written as --name, --name value or --name=value, against a list of
 * known ones, and parses whole numbers within a range. Parsing stops at the first error; look-ups
 * then answer from the stored values, where an option without a value is an empty string and an
 * absent one is nullopt.
 */
#include "tools/lingu-build/arguments.h"

#include <cerrno>
#include <cstdlib>

namespace lingu::build {

bool Arguments::parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                      std::string& error) {
  values_.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      error = "unexpected argument '" + arg + "'";
      return false;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> inlineValue;
    // Only the first '=' splits, so --a=b=c has the value "b=c".
    if (const auto eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (s.name == name) spec = &s;
    if (spec == nullptr) {
      error = "unknown option --" + name;
      return false;
    }
    if (values_.count(name) != 0) {
      error = "option --" + name + " given twice";
      return false;
    }
    std::string value;
    if (spec->takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // The next argument is taken as it stands, even if it begins with "--".
        value = args[++i];
      } else {
        error = "option --" + name + " needs a value";
        return false;
      }
    } else if (inlineValue) {
      error = "option --" + name + " takes no value";
      return false;
    }
    values_[name] = value;
  }
  return true;
}

std::optional<std::string> Arguments::value(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool asks_for_help(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

bool parse_integer(const std::string& text, long low, long high, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const long v = std::strtol(text.c_str(), &end, hex ? 16 : 10);
  // errno catches overflow, where strtol returns a clamped number, and *end catches trailing text
  // as in "12k". On failure value stays unchanged.
  if (errno != 0 || end == text.c_str() || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace lingu::build
