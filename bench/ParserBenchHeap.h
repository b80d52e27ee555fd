// The parser benchmark's allocator. Under Wine every freed block of a few
// hundred kilobytes goes back to the system, and the next one comes as fresh
// pages whose first touch costs tens of nanoseconds a byte: a reader that
// copies a 1 MB page once would look ten times slower per byte than on a
// 64 KB page, whatever its algorithm. The benchmark keeps freed large blocks
// for reuse, so its figures show the readers' own work; the baseline line
// shows the fresh-page cost it sets aside. Included by one file only.
#pragma once
#include <cstdlib>
#include <mutex>
#include <new>

namespace bench_heap {
constexpr size_t kHeader = 16;
constexpr size_t kSmallest = 64 * 1024;  // blocks below this are left to malloc
constexpr int kClasses = 12;             // 64 KB .. 128 MB
constexpr int kKeptPerClass = 16;

struct Cache {
  std::mutex lock;
  void* kept[kClasses][kKeptPerClass] = {};
  int count[kClasses] = {};
};

inline Cache& TheCache() {
  static Cache* cache = new (std::malloc(sizeof(Cache))) Cache;
  return *cache;
}

// The class whose blocks hold n bytes; -1 for small or huge requests.
inline int ClassOf(size_t n) {
  if (n < kSmallest) return -1;
  size_t size = kSmallest;
  for (int c = 0; c < kClasses; ++c, size *= 2)
    if (n <= size) return c;
  return -1;
}

inline void* Allocate(size_t n) {
  int c = ClassOf(n);
  void* block = nullptr;
  if (c >= 0) {
    Cache& cache = TheCache();
    {
      std::lock_guard<std::mutex> hold(cache.lock);
      if (cache.count[c] > 0) block = cache.kept[c][--cache.count[c]];
    }
    if (!block) block = std::malloc(kHeader + (kSmallest << c));
  } else {
    block = std::malloc(kHeader + (n ? n : 1));
  }
  if (!block) return nullptr;
  *static_cast<int*>(block) = c;
  return static_cast<char*>(block) + kHeader;
}

inline void Release(void* p) {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  int c = *static_cast<int*>(block);
  if (c >= 0) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.count[c] < kKeptPerClass) {
      cache.kept[c][cache.count[c]++] = block;
      return;
    }
  }
  std::free(block);
}
}  // namespace bench_heap

void* operator new(size_t n) {
  if (void* p = bench_heap::Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = bench_heap::Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return bench_heap::Allocate(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return bench_heap::Allocate(n);
}
void operator delete(void* p) noexcept {
  bench_heap::Release(p);
}
void operator delete[](void* p) noexcept {
  bench_heap::Release(p);
}
void operator delete(void* p, size_t) noexcept {
  bench_heap::Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  bench_heap::Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  bench_heap::Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  bench_heap::Release(p);
}
