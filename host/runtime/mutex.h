// The host runtime's re-entrant mutex, its guard and an interlocked counter.
#pragma once

#include <atomic>
#include <mutex>

class HqMutex {
 public:
  void acquire() { mutex_.lock(); }
  void release() { mutex_.unlock(); }
  bool tryToAcquire() { return mutex_.try_lock(); }

  // The runtime's own mutex, for work that must be done once per process.
  static HqMutex& getGlobalMutex();

 private:
  std::recursive_mutex mutex_;
};

class HqGuard {
 public:
  explicit HqGuard(HqMutex& mutex) : mutex_(mutex) { mutex_.acquire(); }
  ~HqGuard() { mutex_.release(); }
  HqGuard(const HqGuard&) = delete;
  HqGuard& operator=(const HqGuard&) = delete;

 private:
  HqMutex& mutex_;
};

class HqRefCount {
 public:
  long operator++() { return ++count_; }
  long operator--() { return --count_; }
  long get() const { return count_.load(); }

 private:
  std::atomic<long> count_{0};
};
