// The held add-in: the path of one add-in library, the library while it is
// loaded and the twelve functions looked up in it by name.
#pragma once

#include <cstdint>
#include <memory>

#include "host/tools/library.h"
#include "host/tools/string.h"

extern "C" {
using AddinGetVersion = int16_t (*)();
using AddinAvailable = uint8_t (*)();
using AddinFreeAlloc = void (*)();
using AddinSetLanguage = int8_t (*)(int16_t language);
using AddinSpellQuick = int8_t (*)(const char* word);
using AddinSpellWord = void (*)(const char* word, char** list);
using AddinAddWord = void (*)(int32_t zero, const char* word);
using AddinLookUp = int8_t (*)(const char* word, char** list);
using AddinSynonyme = int8_t (*)(int16_t meaning, char** list);
using AddinLastHyph = uint16_t (*)(const char* word, int16_t minLeading, int16_t minTrailing,
                                   char** text);
using AddinAllHyph = int8_t (*)(const char* word, int16_t minLeading, int16_t minTrailing,
                                char** text);
using AddinOptionDlg = void (*)(int32_t zero);
}

class O_Impl {
 public:
  O_Impl() = default;
  O_Impl(const O_Impl&) = delete;
  O_Impl& operator=(const O_Impl&) = delete;

  // Changes the held add-in: a loaded library of another name gets its
  // FreeAlloc and is unloaded. The new one is loaded by the next LoadDll.
  void SetModuleName(const String& name);
  const String& GetModuleName() const { return moduleName_; }
  // Loads the held library when none is loaded; false when it cannot be
  // loaded (refused, no library, no Get_Version) or no add-in is held.
  bool LoadDll();
  bool IsLoaded() const { return library_ != nullptr; }
  // Why the last load failed; empty after a success or before any load.
  const String& GetRefusal() const { return refusal_; }

  // Null while nothing is loaded or when the library lacks the function.
  AddinGetVersion Get_Version = nullptr;
  AddinAvailable Available = nullptr;
  AddinFreeAlloc FreeAlloc = nullptr;
  AddinSetLanguage SetLanguage = nullptr;
  AddinSpellQuick SpellQuick = nullptr;
  AddinSpellWord SpellWord = nullptr;
  AddinAddWord AddWord = nullptr;
  AddinLookUp LookUp = nullptr;
  AddinSynonyme Synonyme = nullptr;
  AddinLastHyph LastHyph = nullptr;
  AddinAllHyph AllHyph = nullptr;
  AddinOptionDlg OptionDlg = nullptr;

 private:
  void ClearFunctions();

  String moduleName_;
  std::unique_ptr<Library> library_;
  String refusal_;
};
