/*
 * Holds process-wide settings that any thread may read or change: one application object owns the
 * settings manager, and two atomics hold the language and the remote server flag. Lookups go from
 * the application to its current manager and then into maps guarded by that manager's own mutex,
 * which return copies.
 */
#include "host/framework/application.h"

#include <atomic>

#include "host/tools/dir_entry.h"

namespace {
std::atomic<uint16_t> appLanguage{0};
std::atomic<bool> remoteServer{false};
}

WmqIniManager* WmqIniManager::Get() { return WmqApplication::GetOrCreate()->GetIniManager(); }

String WmqIniManager::Get(int pathKey, uint16_t) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = paths_.find(pathKey);
  return it == paths_.end() ? String() : it->second;
}

void WmqIniManager::SetPath(int pathKey, const String& directory) {
  // An existing setting is replaced, and an empty directory makes SearchFile fail as if none were
  // set.
  std::lock_guard<std::mutex> lock(mutex_);
  paths_[pathKey] = directory;
}

bool WmqIniManager::SearchFile(String& name, int pathKey) const {
  // Get locks the mutex itself, and std::mutex is not recursive, so this method must not hold it
  // here. A name with '/' is refused to keep the search in this one directory.
  String directory = Get(pathKey);
  if (directory.empty() || name.empty() || name.find('/') != String::npos) return false;
  HqDirEntry candidate = HqDirEntry(directory) + name;
  if (!candidate.IsRegularFile()) return false;
  name = candidate.GetFull();
  return true;
}

String WmqIniManager::GetUserFullName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fullName_;
}

String WmqIniManager::GetAddressToken(int token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = address_.find(token);
  return it == address_.end() ? String() : it->second;
}

void WmqIniManager::SetUserFullName(const String& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  fullName_ = name;
}

void WmqIniManager::SetAddressToken(int token, const String& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  address_[token] = value;
}

WmqApplication* WmqApplication::GetOrCreate() {
  static WmqApplication application;
  return &application;
}

WmqIniManager* WmqApplication::GetIniManager() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ini_.get();
}

void WmqApplication::ResetIniManager(bool present) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The old manager is kept until the application is destroyed, so pointers from an earlier
  // GetIniManager stay valid, though they no longer see new settings.
  if (ini_) retired_.push_back(std::move(ini_));
  if (present) ini_ = std::make_unique<WmqIniManager>();
}

International Application::GetAppInternational() { return International(appLanguage.load()); }

void Application::SetAppLanguage(uint16_t language) { appLanguage = language; }

bool Application::IsRemoteServer() { return remoteServer.load(); }

void Application::SetRemoteServer(bool remote) { remoteServer = remote; }
