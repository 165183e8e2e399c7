// File URLs of the host tools library: a path becomes "file://" and the
// path with every byte outside the unreserved set percent-encoded; a file
// URL maps back to the very same path.
#pragma once

#include "host/tools/string.h"

class HqUrlObject {
 public:
  static constexpr int kProtocolFile = 3;
  HqUrlObject() = default;
  // A URL text; with defaultFile a bare path is taken as a file path.
  HqUrlObject(const String& url, bool defaultFile) { SetURL(url, defaultFile); }
  void SetProtocol(int protocol) { protocol_ = protocol; }
  bool SetURL(const String& url, bool defaultFile);
  // A path made into a file URL.
  bool SetQualifiedURL(const String& path);
  String GetMainURL() const { return url_; }
  // The path a file URL names; empty for anything else.
  String PathToFileName() const;

 private:
  int protocol_ = kProtocolFile;
  String url_;
};
