// lingu options: prints the 23 linguistic properties as NAME=VALUE, or sets
// the ones given as NAME=VALUE for later runs (saved when the program ends).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "component/helpers.h"
#include "host/tools/international.h"
#include "tools/lingu/component_host.h"

namespace lingu::host {

namespace {

std::string ascii(const HqString& s) { return HqStringToUtf8(s); }

// Joins language and country with a hyphen, so en and US give en-US. A locale without a country
// gives the language alone, and one without a language gives empty text even if a country is set.
std::string LocaleTag(const Locale& l) {
  if (l.Language.empty()) return "";
  std::string tag = ascii(l.Language);
  if (!l.Country.empty()) {
    tag.push_back('-');
    tag.append(ascii(l.Country));
  }
  return tag;
}

// The type held in the value picks the form. A value that holds none of the three types gives
// empty text, so its line in the listing ends at the '='.
std::string ValueText(const XobAny& value) {
  const XobAny::Value& v = value.value();
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* i = std::get_if<int16_t>(&v)) return std::to_string(*i);
  if (auto* l = std::get_if<Locale>(&v)) return LocaleTag(*l);
  return "";
}

// The text of a value for a property of the given type; false when the
// text is not one.
bool ParseValue(PropertyType type, const std::string& text, XobAny& out) {
  switch (type) {
    case PropertyType::Boolean:
      if (text == "true" || text == "1") out = XobAny(true);
      else if (text == "false" || text == "0") out = XobAny(false);
      else return false;
      return true;
    case PropertyType::Int16: {
      // On empty text strtol would return 0 with end at the terminator, and "NAME=" would pass as
      // 0.
      if (text.empty()) return false;
      char* end = nullptr;
      // strtol reports a number too large for long through errno and does not clear it on success,
      // so an older error would reject a good number.
      errno = 0;
      const long n = std::strtol(text.c_str(), &end, 10);
      // *end refuses trailing characters, as in 12x. The range is tested before the cast, which
      // would turn 40000 into -25536.
      if (errno != 0 || *end != 0 || n < -32768 || n > 32767) return false;
      out = XobAny(static_cast<int16_t>(n));
      return true;
    }
    case PropertyType::Locale: {
      Locale l;
      const size_t cut = text.find_first_of("-_");
      l.Language = Utf8ToHqString(text.substr(0, cut));
      if (cut != std::string::npos) l.Country = Utf8ToHqString(text.substr(cut + 1));
      // Empty text skips the lookup and gives an empty locale, which LocaleTag prints as empty
      // again.
      if (!text.empty() && LocaleToLanguage(l) == kLanguageNone) return false;
      out = XobAny(l);
      return true;
    }
  }
  return false;
}

}  // namespace

// Without arguments, lists each property; otherwise parses every argument by its property's type,
// then sets them. A bad argument answers 2 with nothing changed, even when earlier ones were good.
int RunOptions(ComponentHost& host, const std::vector<std::string>& args) {
  XPropertySetRef props = host.properties();
  const Sequence<Property> properties = props->getPropertySetInfo()->getProperties();
  if (args.empty()) {
    for (const Property& p : properties)
      std::printf("%s=%s\n", ascii(p.Name).c_str(), ValueText(props->getPropertyValue(p.Name)).c_str());
    return 0;
  }
  // Every setting is checked before any is made.
  std::vector<std::pair<HqString, XobAny>> settings;
  for (const std::string& arg : args) {
    const size_t eq = arg.find('=');
    // Without a '=', eq is npos and the name is the whole argument; the test below must refuse it
    // before eq + 1 wraps to 0.
    const std::string name = arg.substr(0, eq);
    const Property* found = nullptr;
    for (const Property& p : properties)
      if (ascii(p.Name) == name) found = &p;
    if (eq == std::string::npos || found == nullptr) {
      std::fprintf(stderr, "lingu: not an option setting (NAME=VALUE with a name of lingu options): %s\n",
                   arg.c_str());
      return 2;
    }
    XobAny value;
    if (!ParseValue(found->Type, arg.substr(eq + 1), value)) {
      const char* expected = found->Type == PropertyType::Boolean ? "true or false"
                             : found->Type == PropertyType::Int16 ? "a number from -32768 to 32767"
                                                                  : "a language tag such as en-US";
      std::fprintf(stderr, "lingu: %s takes %s: %s\n", name.c_str(), expected, arg.c_str());
      return 2;
    }
    settings.emplace_back(found->Name, value);
  }
  // Settings are made in the order given, so a name given twice ends with its last value.
  for (const auto& [name, value] : settings) props->setPropertyValue(name, value);
  return 0;
}

}  // namespace lingu::host
