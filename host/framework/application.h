// The host's application framework: the application, its settings manager
// (numbered path settings, file search, the user's name and address).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <mutex>

#include "host/tools/international.h"
#include "host/tools/string.h"

// Path settings by number.
constexpr int kPathData = 0x54;         // engine data files
constexpr int kPathUserDict = 0x53;     // the user's dictionaries
constexpr int kPathSharedDict = 0x3e;   // dictionaries installed with the data
constexpr int kPathLibrary = 0x3b;      // the library's own files

class WmqIniManager {
 public:
  // The application's settings manager; null before the host made one.
  static WmqIniManager* Get();
  // The directory of a path setting (the variant argument is not used).
  String Get(int pathKey, uint16_t variant = 0xFFFF) const;
  void SetPath(int pathKey, const String& directory);
  // Looks for the file in the directory of the path setting; when it is a
  // regular file there, replaces name by its full path and answers true.
  bool SearchFile(String& name, int pathKey) const;
  String GetUserFullName() const;
  String GetAddressToken(int token) const;
  void SetUserFullName(const String& name);
  void SetAddressToken(int token, const String& value);

 private:
  mutable std::mutex mutex_;
  std::map<int, String> paths_;
  String fullName_;
  std::map<int, String> address_;
};

class WmqApplication {
 public:
  // The application; made on first use.
  static WmqApplication* GetOrCreate();
  WmqIniManager* GetIniManager();
  // Drops the settings manager (GetIniManager then answers null) or makes a
  // new empty one.
  void ResetIniManager(bool present);

 private:
  std::mutex mutex_;
  std::unique_ptr<WmqIniManager> ini_ = std::make_unique<WmqIniManager>();
  std::vector<std::unique_ptr<WmqIniManager>> retired_;  // callers may still hold them
};

class Application {
 public:
  // The application's language facts; its language is 0 until set.
  static International GetAppInternational();
  static void SetAppLanguage(uint16_t language);
  // Whether the application runs as a remote server (no dialogs, no
  // changes on the user's behalf); false unless the host says so.
  static bool IsRemoteServer();
  static void SetRemoteServer(bool remote);
};
