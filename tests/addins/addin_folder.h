// Add-in folders for tests, fuzz runs and benchmarks: a folder that passes
// the loader's checks and copies of the test add-ins in it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace lingu::test {

// <base>/addin with mode 0755 (whatever the umask); answers its path with a
// '/' at the end.
inline std::string MakeAddinFolder(const std::string& base) {
  std::string folder = base;
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  folder += "addin/";
  ::mkdir(folder.c_str(), 0755);
  ::chmod(folder.c_str(), 0755);
  return folder;
}

// Copies the family's file (such as "full.so") into the folder under the
// name given (its own name when empty) with the mode; answers the path.
inline std::string InstallAddin(const std::string& familyDir, const std::string& file,
                                const std::string& folder, const std::string& name = std::string(),
                                mode_t mode = 0644) {
  const std::string target = folder + (name.empty() ? file : name);
  std::filesystem::copy_file(familyDir + "/" + file, target,
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(target.c_str(), mode);
  return target;
}

}  // namespace lingu::test
