// The shared library exports each engine call under its own name, both
// instances side by side, and the two instances keep separate state.
#include <dlfcn.h>

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Each test opens the library anew and closes it afterwards. The handle is the only state they
// share, and `symbol()` depends on `SetUp` having stored it.
class LibraryExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves undefined functions here, so a missing one fails the open with a
    // `dlerror()` text instead of stopping a later call. RTLD_LOCAL keeps the names out of the
    // global scope, so they are found through this handle.
    handle_ = dlopen(LINGU_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    // gtest runs `TearDown` even when the assertion in `SetUp` failed, which leaves the handle
    // null.
    if (handle_ != nullptr) dlclose(handle_);
  }
  void* symbol(const char* name) { return dlsym(handle_, name); }
  void* handle_ = nullptr;
};

TEST_F(LibraryExports, BothInstancesExportTheirNames) {
  const char* names[] = {
      // proofing instance
      "SLcap", "SLrecap", "SLchk", "SLstrcmp", "SLstrncmp", "SLc2pasc", "SLpasc2c", "SLisint",
      "SLLngToA", "SLLtoCInit", "SLLngToC", "SLchcnv", "SLpar", "SLmap", "SLord", "SLlisten",
      "SLlistClass", "SLfun", "SLcrypt", "SLOpen", "SLClose", "SLSeek", "SLFpos", "SLRead",
      "SLFRead", "SLHRead", "SLFWrite", "SLremove", "SLtmpnam", "SLRand", "SLfulfspec",
      "SLpthcmp", "SLpthcpy", "SLInitMutex", "SLTermMutex", "SLLockMutex", "SLUnlockMutex",
      "SLwldpro", "SLwldfix", "SLwldcmp", "SLWildPro", "SLWildCmp", "SFadd", "SFlstini",
      // reference instance
      "RLcap", "RLrecap", "RLstrcmp", "RLstrncmp", "Rlc2pasc", "Rlpasc2c", "RLLanToA",
      "RLLtoCInit", "RLLngToC", "RLchcnv", "RLfun", "RLOpen", "RLClose", "RLSeek", "RLFpos",
      "RLRead", "RLFRead", "RLHRead", "RLFWrite", "RLremove", "RLtmpnam", "RLRand",
      "RLfulfspec", "RLpthcmp", "RLpthcpy", "Thes_SLInitMutex", "Thes_SLTermMutex",
      "Thes_SLLockMutex", "Thes_SLUnlockMutex", "RLwldpro", "RLwldfix", "RLwldcmp", "RLWildPro",
      "RLWildCmp", "RFadd", "RLparcmp", "RLstricmp", "RLstrincmp", "RLtokenz", "SFAllocBF",
      "SFAllocBFObj", "SFInitBF", "SFSeekBF", "_SF_FilBuffer", "SFReleaseBF", "SFFreeBFObj",
      "RFInitColTab", "RFColCSetString", "RFColCAppendCharacter", "RFCollate", "RFstrord",
      "RFstrnord", "RFhdrchk",
      // the correction machinery in all four forms
      "SFcorrec", "SFcorsrt", "SFcorval", "SFcorrig", "SFaccent", "SFbasechr", "SFcor1qd",
      "SFcor2qd", "SFcor3qd", "SFcor6qd", "SFcor8qd", "SFcorqbr", "SFcorbru", "SFcorbr8",
      "RFcorrec", "RFcorsrt", "RFaccent", "RFcor1qd", "RFcorqbr", "RFcorbru", "RFcorbr8",
      "PDSFcorrec", "PDSFcorsrt", "PDSFcor2qd", "PDSFcorbru", "RDSFcorrec", "RDSFcorqbr",
  };
  // EXPECT rather than ASSERT, so one run lists every missing name. The lookup is exact and case
  // matters: `Rlc2pasc` has a small l, and the next test requires `RLc2pasc` to be absent.
  for (const char* name : names) EXPECT_NE(symbol(name), nullptr) << name;
}

TEST_F(LibraryExports, OneInstanceOnlyNamesAreAbsentFromTheOther) {
  const char* absent[] = {"RLchk", "RLisint", "RLpar", "RLcrypt", "SLparcmp", "SLtokenz",
                          "RLLngToA", "SLLanToA", "RLc2pasc"};
  for (const char* name : absent) EXPECT_EQ(symbol(name), nullptr) << name;
}

TEST_F(LibraryExports, FileLocalFunctionsAreNotExported) {
  // Only the engines' named calls leave the library.
  EXPECT_EQ(symbol("_ZN5lingu8read_be16EPKh"), nullptr);
}

TEST_F(LibraryExports, InstancesKeepSeparateTables) {
  using AttributeLookup = const uint32_t* (*)(int);
  // `dlsym` gives an untyped address, so this signature has to be kept equal to the exported
  // functions' by hand; the compiler cannot check it.
  auto proof = reinterpret_cast<AttributeLookup>(symbol("SLLngToA"));
  auto reference = reinterpret_cast<AttributeLookup>(symbol("RLLanToA"));
  // Fatal checks, because the lines below call through both pointers.
  ASSERT_NE(proof, nullptr);
  ASSERT_NE(reference, nullptr);
  EXPECT_NE(proof(1), nullptr);      // Czech has a Central European table
  EXPECT_EQ(reference(1), nullptr);  // the reference instance has only Western
  // This compares addresses, not contents: two equal tables at different places pass, one table
  // shared by both instances fails.
  EXPECT_NE(proof(16), reference(16));
}

}  // namespace
