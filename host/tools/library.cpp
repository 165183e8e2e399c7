/*
 * Holds one dlopen handle at a time; loading again closes the earlier library first, even if the
 * new load then fails.
 */
#include "host/tools/library.h"

#include <dlfcn.h>

bool Library::Load(const String& path) {
  Unload();
  if (path.empty()) return false;
  // RTLD_NOW makes an unresolved function fail here, not at its first call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void Library::Unload() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

void* Library::GetFunction(const String& name) const {
  return handle_ != nullptr ? dlsym(handle_, name.c_str()) : nullptr;
}
