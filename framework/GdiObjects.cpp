/*
 * Holds the atomic count of live GDI handles that the holders raise and lower.
 */
#include "framework/GdiObjects.h"

#include <atomic>

namespace {
std::atomic<long> g_live{0};
}  // namespace

long GetLiveGdiObjectCount() {
  return g_live.load();
}

namespace gdi_count {
void Add() {
  ++g_live;
}
void Remove() {
  --g_live;
}
}  // namespace gdi_count
