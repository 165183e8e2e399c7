/*
 * Turns absolute paths into file URLs and back. SetURL and SetQualifiedURL store the text or clear
 * it on failure, so a refused call does not leave the earlier URL behind; PathToFileName decodes
 * what is stored.
 */
#include "host/tools/url.h"

#include <cctype>

namespace {

// The slash stays plain to keep the path's parts apart. '%' is not in the set and becomes "%25",
// so decoding cannot mistake it for an escape.
bool unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool HqUrlObject::SetURL(const String& url, bool defaultFile) {
  if (url.rfind("file://", 0) == 0) {
    // Kept as given, without encoding it again.
    url_ = url;
    return true;
  }
  if (defaultFile && !url.empty() && url[0] == '/') return SetQualifiedURL(url);
  url_.clear();
  return false;
}

bool HqUrlObject::SetQualifiedURL(const String& path) {
  if (path.empty() || path[0] != '/') {
    url_.clear();
    return false;
  }
  static const char* hex = "0123456789ABCDEF";
  String out = "file://";
  for (char ch : path) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // A space, 0x20, gives "%20".
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  url_ = out;
  return true;
}

String HqUrlObject::PathToFileName() const {
  if (url_.rfind("file://", 0) != 0) return String();
  String rest = url_.substr(7);
  // "file://localhost/path" and "file:///path" both name /path.
  if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return String();
  String path;
  for (size_t i = 0; i < rest.size(); ++i) {
    // A '%' without two hex digits after it is copied as an ordinary character.
    if (rest[i] == '%' && i + 2 < rest.size()) {
      int hi = hexValue(rest[i + 1]);
      int lo = hexValue(rest[i + 2]);
      if (hi >= 0 && lo >= 0) {
        char byte = static_cast<char>(hi * 16 + lo);
        if (byte == 0) return String();  // a NUL cannot be part of a path
        path.push_back(byte);
        i += 2;
        continue;
      }
    }
    path.push_back(rest[i]);
  }
  return path;
}
