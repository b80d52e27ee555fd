/*
 * Gives CAuctionItem its own operator new and delete. Blocks of exactly the record's size come
 * from a singly linked free list fed by 256-record slabs; any other size goes straight to the
 * global operator new and delete. Allocate, Free and BlocksInUse share the free-list head and the
 * in-use count under one function-local mutex. The poison switch is an atomic, read before that
 * mutex is taken.
 */
#include "auctions/AuctionItemPool.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "auctions/AuctionItem.h"

namespace {

constexpr size_t kRecordsPerSlab = 256;

struct FreeBlock {
  FreeBlock* next;
};

std::mutex& PoolMutex() {
  static std::mutex mutex;
  return mutex;
}

FreeBlock* g_free = nullptr;
size_t g_inUse = 0;
std::atomic<bool> g_poison{false};

}  // namespace

namespace AuctionItemPool {

void* Allocate(size_t size) {
  if (size != sizeof(CAuctionItem)) return ::operator new(size);
  std::lock_guard<std::mutex> hold(PoolMutex());
  if (g_free == nullptr) {
    // Slabs are never given back, so a new one is only needed when every
    // record made so far is alive.
    auto* slab = static_cast<char*>(::operator new(size* kRecordsPerSlab));
    // Pushing from the slab's last block down leaves its first block at the head, so a fresh slab
    // is handed out in address order.
    for (size_t i = kRecordsPerSlab; i-- > 0;) {
      auto* block = reinterpret_cast<FreeBlock*>(slab + i * size);
      block->next = g_free;
      g_free = block;
    }
  }
  FreeBlock* block = g_free;
  g_free = block->next;
  ++g_inUse;
  return block;
}

void Free(void* block, size_t size) {
  if (block == nullptr) return;
  if (size != sizeof(CAuctionItem)) {
    ::operator delete(block);
    return;
  }
  // The whole block is poisoned before it is linked back; the link then overwrites its first
  // bytes.
  if (g_poison.load()) std::memset(block, kPoisonByte, size);
  std::lock_guard<std::mutex> hold(PoolMutex());
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = g_free;
  g_free = freed;
  --g_inUse;
}

void SetPoisonFreedRecords(bool on) {
  g_poison.store(on);
}

size_t BlocksInUse() {
  std::lock_guard<std::mutex> hold(PoolMutex());
  return g_inUse;
}

}  // namespace AuctionItemPool

void* CAuctionItem::operator new(size_t size) {
  return AuctionItemPool::Allocate(size);
}

void CAuctionItem::operator delete(void* record, size_t size) {
  AuctionItemPool::Free(record, size);
}
