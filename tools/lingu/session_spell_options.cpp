/*
 * Switches both spell options on for a run unless the registry marks them as the user's choice,
 * and puts the stored values back afterwards. The constructor reads values and marks before it
 * writes anything, and restore() relies on those first readings.
 */
#include "tools/lingu/session_spell_options.h"

#include "host/tools/string.h"

namespace lingu::host {
namespace {

// The order counts: index 0 is read as the capitals option and index 1 as the digits option.
constexpr const char* kNames[] = {"IsSpellUpperCase", "IsSpellWithDigits"};

// The registry key that marks an option as set by the user.
HqString mark_path(const std::string& name) { return u"Lingu/CommandLine/" + Utf8ToHqString(name) + u"Set"; }

bool marked(ComponentHost& host, const char* name) {
  const XRegistryKeyRef root = host.registryRoot();
  if (!root.is()) return false;
  const XRegistryKeyRef key = root->openKey(mark_path(name));
  return key.is() && key->hasValue() && key->getStringValue() == u"true";
}

// A property that holds no bool reads as off.
bool option(ComponentHost& host, const char* name) {
  const XobAny value = host.properties()->getPropertyValue(Utf8ToHqString(name));
  const bool* on = std::get_if<bool>(&value.value());
  return on != nullptr && *on;
}

void set_option(ComponentHost& host, const char* name, bool on) {
  host.properties()->setPropertyValue(Utf8ToHqString(name), XobAny(on));
}

}  // namespace

void mark_spell_options_set(ComponentHost& host, const std::vector<std::string>& settings) {
  const XRegistryKeyRef root = host.registryRoot();
  if (!root.is()) return;
  for (const std::string& setting : settings) {
    // Without '=' the whole setting is taken as the name. The value is not looked at:
    // IsSpellUpperCase=false is marked too, so that the user's "off" holds.
    const std::string name = setting.substr(0, setting.find('='));
    for (const char* known : kNames) {
      if (name != known) continue;
      const XRegistryKeyRef key = root->createKey(mark_path(name));
      if (key.is()) key->setStringValue(u"true");
    }
  }
}

SessionSpellOptions::SessionSpellOptions(ComponentHost& host) : host_(host) {
  storedUpperCase_ = option(host, kNames[0]);
  storedWithDigits_ = option(host, kNames[1]);
  const bool upperSet = marked(host, kNames[0]);
  const bool digitsSet = marked(host, kNames[1]);
  // Stored false and unmarked gives true for the run; stored false but marked stays false.
  upperCase_ = upperSet ? storedUpperCase_ : true;
  withDigits_ = digitsSet ? storedWithDigits_ : true;
  // withDigits_ cannot tell this, being true for an unmarked option as well.
  userWithDigits_ = digitsSet && storedWithDigits_;
  if (upperCase_ != storedUpperCase_) set_option(host, kNames[0], upperCase_);
  if (withDigits_ != storedWithDigits_) set_option(host, kNames[1], withDigits_);
  changed_ = upperCase_ != storedUpperCase_ || withDigits_ != storedWithDigits_;
}

void SessionSpellOptions::restore() {
  // A second call does nothing, so it cannot overwrite options set after the first.
  if (!changed_) return;
  set_option(host_, kNames[0], storedUpperCase_);
  set_option(host_, kNames[1], storedWithDigits_);
  changed_ = false;
}

}  // namespace lingu::host
