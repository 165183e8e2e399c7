// The host runtime's re-entrant mutex, its guard and an interlocked counter.
#pragma once

#include <atomic>
#include <mutex>

class HqMutex {
 public:
  // The sections under these locks are short: a thread that finds the lock
  // held tries again a few times before it sleeps, so threads that meet here
  // hand it over without a sleep and a wake-up at every call.
  void acquire() {
    for (int tries = 0; tries < kSpins; ++tries) {
      if (mutex_.try_lock()) return;
      pause();
    }
    mutex_.lock();
  }
  void release() { mutex_.unlock(); }
  bool tryToAcquire() { return mutex_.try_lock(); }

  // The runtime's own mutex, for work that must be done once per process.
  static HqMutex& getGlobalMutex();

 private:
  static constexpr int kSpins = 100;
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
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
