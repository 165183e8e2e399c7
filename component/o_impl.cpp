/*
 * Holds one add-in library by path and fills a table of function pointers from it. SetModuleName
 * only records the path and drops the old library; LoadDll does the loading and keeps the reason
 * when it fails. The pointers are valid only while the library stays loaded, so both methods clear
 * them before anything new is set.
 */
#include "component/o_impl.h"

#include "host/tools/trusted_library.h"

namespace {

template <class Function>
Function Lookup(const Library& library, const char* name) {
  return reinterpret_cast<Function>(library.GetFunction(name));
}

}  // namespace

void O_Impl::ClearFunctions() {
  Get_Version = nullptr;
  Available = nullptr;
  FreeAlloc = nullptr;
  SetLanguage = nullptr;
  SpellQuick = nullptr;
  SpellWord = nullptr;
  AddWord = nullptr;
  LookUp = nullptr;
  Synonyme = nullptr;
  LastHyph = nullptr;
  AllHyph = nullptr;
  OptionDlg = nullptr;
}

void O_Impl::SetModuleName(const String& name) {
  // The same name keeps the loaded library, its pointers and the last refusal.
  if (name == moduleName_) return;
  if (library_ != nullptr) {
    // FreeAlloc is code inside the library, so it has to run before the unload.
    if (FreeAlloc != nullptr) FreeAlloc();
    library_.reset();
  }
  // Nothing may be called through the old library's addresses any more.
  ClearFunctions();
  moduleName_ = name;
  refusal_.clear();
}

bool O_Impl::LoadDll() {
  if (library_ != nullptr) return true;
  ClearFunctions();
  if (moduleName_.empty()) {
    refusal_ = "no add-in held";
    return false;
  }
  // "/opt/addins/a.so" splits into "/opt/addins" and "a.so"; a name without a slash gets an empty
  // directory.
  const size_t cut = moduleName_.find_last_of('/');
  const String directory = cut == String::npos ? String() : moduleName_.substr(0, cut);
  const String name = cut == String::npos ? moduleName_ : moduleName_.substr(cut + 1);
  // Held locally until Get_Version is found, so a failed load leaves library_ null and the next
  // call tries again.
  auto library = std::make_unique<Library>();
  refusal_ = LoadTrustedLibrary(*library, directory, name);
  if (!refusal_.empty()) return false;
  Get_Version = Lookup<AddinGetVersion>(*library, "Get_Version");
  if (Get_Version == nullptr) {
    refusal_ = "no Get_Version";
    return false;
  }
  // These may stay null without failing the load, so callers test each one before use.
  Available = Lookup<AddinAvailable>(*library, "Available");
  FreeAlloc = Lookup<AddinFreeAlloc>(*library, "FreeAlloc");
  SetLanguage = Lookup<AddinSetLanguage>(*library, "SetLanguage");
  SpellQuick = Lookup<AddinSpellQuick>(*library, "SpellQuick");
  SpellWord = Lookup<AddinSpellWord>(*library, "SpellWord");
  AddWord = Lookup<AddinAddWord>(*library, "AddWord");
  LookUp = Lookup<AddinLookUp>(*library, "LookUp");
  Synonyme = Lookup<AddinSynonyme>(*library, "Synonyme");
  LastHyph = Lookup<AddinLastHyph>(*library, "LastHyph");
  AllHyph = Lookup<AddinAllHyph>(*library, "AllHyph");
  OptionDlg = Lookup<AddinOptionDlg>(*library, "OptionDlg");
  library_ = std::move(library);
  return true;
}
