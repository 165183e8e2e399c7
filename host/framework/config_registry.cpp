/*
 * Loads a registry from a text file into a tree of keys in memory and writes that tree back. The
 * constructor hands the whole file to parse, which creates keys below root_; save walks the same
 * tree with collect and passes the text to a write medium. Escaping on the way out and unescaping
 * on the way in keep a value with line breaks on one line.
 */
#include "host/framework/config_registry.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "host/framework/medium.h"
#include "host/tools/dir_entry.h"
#include "host/tools/string.h"

namespace {

// The folder and each missing folder above it (a new user may have no
// ~/.config yet), private to the user; one that exists is left as it is.
void make_folders(const std::string& folder) {
  // The search starts behind the leading slash, so "/home/u/.config" makes "/home", then
  // "/home/u", then the whole path. Results are ignored because mkdir also fails on a folder that
  // exists.
  for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    ::mkdir(folder.substr(0, at).c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
}

// Values are kept on one line: backslash, newline and carriage return are
// written as \\, \n and \r.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has no partner and is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size()) {
      char n = text[++i];
      out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void collect(const XRegistryKeyRef& key, const HqString& path, std::string& out) {
  // The root has an empty path, so a value set on the root itself is not written.
  if (key->hasValue() && !path.empty())
    out += escape(HqStringToUtf8(path)) + "=" + escape(HqStringToUtf8(key->getStringValue())) + "\n";
  for (const HqString& name : key->getKeyNames()) {
    XRegistryKeyRef sub = key->openKey(name);
    if (sub.is()) collect(sub, path.empty() ? name : path + u"/" + name, out);
  }
}

}  // namespace

ConfigRegistry::ConfigRegistry(const String& path) : path_(path), root_(HqCreateMemoryRegistry()) {
  if (path_.empty() || !HqDirEntry(path_).IsRegularFile()) return;
  std::ifstream in(path_, std::ios::binary);
  parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

bool ConfigRegistry::queryInterface(Qid id, XInterfaceRef& out) {
  out.clear();
  if (id == XSimpleRegistry::getQid()) {
    out = XInterfaceRef(static_cast<XSimpleRegistry*>(this));
    return true;
  }
  return HqWeakObject::queryInterface(id, out);
}

void ConfigRegistry::parse(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Drops the end of a CRLF line; a carriage return inside a value was written as \r and
    // survives.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    // Split before unescaping, at the first '=': "a=b=c" sets key "a" to "b=c".
    HqString key = Utf8ToHqString(unescape(line.substr(0, eq)));
    XRegistryKeyRef k = root_->createKey(key);
    if (k.is()) k->setStringValue(Utf8ToHqString(unescape(line.substr(eq + 1))));
  }
}

std::string ConfigRegistry::text() {
  std::string out;
  collect(root_, HqString(), out);
  return out;
}

bool ConfigRegistry::save() {
  if (path_.empty()) return false;
  HqDirEntry target(path_);
  make_folders(target.CutName());
  std::string bytes = text();
  WmqMedium medium(target, WmqMedium::kWrite);
  ZqStream* out = medium.GetOutStream();
  if (out == nullptr) return false;
  out->Write(bytes.data(), bytes.size());
  bool ok = out->GetError() == 0;
  // Stops at the first failure; without a Commit the medium's destructor removes the new file.
  return medium.Close() && ok && medium.Commit();
}
