// The host's configuration registry, kept in a text file: one line
// "key path=value" per key that holds a value. Reading takes any bytes:
// lines without '=' are passed over and a later line for the same key wins.
// Save writes a new file beside the old one and puts it in its place.
#pragma once

#include "host/runtime/services.h"
#include "host/tools/string.h"

class ConfigRegistry : public HqWeakObject, public XSimpleRegistry {
 public:
  explicit ConfigRegistry(const String& path);
  HQ_WEAK_OBJECT_FORWARDS;
  XRegistryKeyRef getRootKey() override { return root_; }
  // Parses the text of a registry file into the keys.
  void parse(const std::string& text);
  // The text of the registry file.
  std::string text();
  // Writes the file; false when it could not be written (the old file stays).
  bool save();

 private:
  String path_;
  XRegistryKeyRef root_;
};

