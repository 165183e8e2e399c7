// The host runtime's re-entrant mutex, its guard and an interlocked counter.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class HqMutex {
 public:
  // The sections under these locks are short: a thread that finds the lock
  // held tries again a few times before it sleeps, so threads that meet here
  // hand it over without a sleep and a wake-up at every call.
  // Taking the lock again in the thread that holds it (every method of the
  // services takes it, and they call one another) only counts.
  void acquire() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    lock();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }
  void release() {
    if (--depth_ != 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  bool tryToAcquire() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    if (!mutex_.try_lock()) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }

  // The runtime's own mutex, for work that must be done once per process.
  static HqMutex& getGlobalMutex();

 private:
  static constexpr int kSpins = 100;
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  void lock() {
    for (int tries = 0; tries < kSpins; ++tries) {
      if (mutex_.try_lock()) return;
      pause();
    }
    mutex_.lock();
  }
  std::mutex mutex_;
  // The thread that holds mutex_ (none: a default id), and how many times it
  // has taken it. Only the holder writes either; another thread reading the
  // owner sees some other thread's id or none, never its own.
  std::atomic<std::thread::id> owner_{};
  unsigned long depth_ = 0;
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
