// The shared library exports the component layer's three entry points.
#include <dlfcn.h>

#include <gtest/gtest.h>

TEST(ComponentExports, EntryPointsAreExported) {
  void* handle = dlopen(LINGU_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const char* name : {"exService_writeRegEntry", "exService_getFactory", "GetVersionInfo"})
    EXPECT_NE(dlsym(handle, name), nullptr) << name;
  // The component layer's own functions stay inside.
  EXPECT_EQ(dlsym(handle, "_Z13GetLinguMutexv"), nullptr);
  dlclose(handle);
}
