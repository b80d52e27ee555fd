// AuctionItemPool: where auction records live. Records are carved from
// slabs of many records at once and go back to a free list of the pool when
// deleted, so that loading, clearing and loading again a file of ten
// thousand auctions costs no system heap call per record (the heap scans its
// free blocks for each record-sized request, which grows with every record
// freed). Slabs are kept for the life of the program; freed records are
// reused by the next ones. Any thread; the free list has a lock of its own.
#pragma once
#include <cstddef>

namespace AuctionItemPool {

// A block of size bytes (the record's size: others come from the heap).
void* Allocate(size_t size);
// Takes back a block that Allocate gave for the same size.
void Free(void* block, size_t size);
// Blocks handed out and not yet taken back (tests).
size_t BlocksInUse();
// Tests only: every record taken back from now on is overwritten with
// kPoisonByte first, so that a holder still reading a freed record reads
// garbage (and fails) instead of the old values.
constexpr unsigned char kPoisonByte = 0xDD;
void SetPoisonFreedRecords(bool on);

}  // namespace AuctionItemPool
