// A shared library loaded at run time and the functions looked up in it.
#pragma once

#include "host/tools/string.h"

class Library {
 public:
  Library() = default;
  ~Library() { Unload(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads the library of a path; false when it cannot be loaded.
  bool Load(const String& path);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  // The address of an exported function, null when it has none.
  void* GetFunction(const String& name) const;

 private:
  void* handle_ = nullptr;
};
