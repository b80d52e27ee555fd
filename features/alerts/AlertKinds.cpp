/*
 * Holds the process's one alert kinds table, the per-row record copies, and lookups by id that
 * scan the rows in order. Ids are not row indexes (the sixth row has id 13), so FindAlertKindRow
 * maps one to the other. The minutes before the end are read and written through std::atomic_ref,
 * so other threads always see a whole value. FindAlertKindRecord refreshes a row's record from the
 * table on each call and returns a pointer into the shared records.
 */
#include "features/alerts/AlertKinds.h"

#include <atomic>

#include "core/CoreServices.h"

namespace {
// The final row has a null name and ends the table for code that walks it to the end.
AlertKind g_kinds[kAlertKindRows + 1] = {
    {1, "Alert - auction won", "", "Won.wav", 0x13, 0, 0},
    {2, "Alert - auction lost", "", "OutBid.wav", 0x13, 0, 0},
    {3, "Alert - outbid", "", "OutBid.wav", 0x13, 0, 0},
    {4, "Alert - price change (bidding)", "", "ChangedBid.wav", 0x03, 0, 0},
    {5, "Alert - price change (watched)", "", "ChangedWatch.wav", 0, 0, 0},
    {13, "Alert - price change (flagged)", "", "ChangedWatch.wav", 0, 0, 0},
    {6, "Alert - ending soon (bidding)", "", "EndSoon.wav", 0, 0, 10},
    {7, "Alert - ending soon (watched)", "", "EndSoonWatch.wav", 0, 0, 10},
    {8, "Alert - ending soon (no bids)", "", "EndSoonNoBid.wav", 0, 0, 10},
    {12, "Alert - ending soon (flagged)", "", "EndSoonWatch.wav", 0, 0, 10},
    {14, "Alert - quantity sold (change)", "", "ChangedBid.wav", 0, 0, 0},
    {15, "Alert - bids change", "", "ChangedBid.wav", 0, 0, 0},
    {9, "Alert - quantity change (condition)", "", "ChangedBid.wav", 0x02, 1, 0},
    {10, "Alert - price change (condition)", "", "ChangedBid.wav", 0x02, 1, 0},
    {11, "Alert - Scheduled import", "", "EndSoon.wav", 0x03, 0, 0},
    {0, nullptr, "", nullptr, 0, 0, 0},
};

// One record per row. Each FindAlertKindRecord for that row overwrites it, so a pointer handed out
// earlier sees the new values.
AlertKindRecord g_records[kAlertKindRows];
}  // namespace

AlertKind* GetAlertKinds() {
  return g_kinds;
}

int FindAlertKindRow(int id) {
  for (int i = 0; i < kAlertKindRows; ++i)
    if (g_kinds[i].Id == id) return i;
  return -1;
}

AlertKind* FindAlertKind(int id) {
  const int row = FindAlertKindRow(id);
  return row >= 0 ? &g_kinds[row] : nullptr;
}

bool IsEndingSoonKind(int id) {
  // These four ids are the only ones with default minutes (10); every other id resets to 0.
  return id == 6 || id == 7 || id == 8 || id == 12;
}

const AlertKindRecord* FindAlertKindRecord(int id) {
  const int row = FindAlertKindRow(id);
  if (row < 0) return nullptr;
  AlertKindRecord& record = g_records[row];
  record.Kind = g_kinds[row].Id;
  record.Caption = g_kinds[row].Name;
  // Flags carry the row's HasCondition value.
  record.Flags = g_kinds[row].HasCondition;
  record.MinutesBeforeEnd = AlertMinutesOf(g_kinds[row]);
  return &record;
}

int AlertMinutesOf(const AlertKind& row) {
  return std::atomic_ref<int>(const_cast<int&>(row.MinutesBeforeEnd)).load();
}

void SetAlertMinutes(AlertKind& row, int minutes) {
  std::atomic_ref<int>(row.MinutesBeforeEnd).store(minutes);
}

void ResetAlertKinds() {
  for (int i = 0; i < kAlertKindRows; ++i) {
    g_kinds[i].SoundFile[0] = '\0';
    // Only the sound files and minutes are reset; names, ids and default masks stay as they are.
    SetAlertMinutes(g_kinds[i], IsEndingSoonKind(g_kinds[i].Id) ? 10 : 0);
  }
}
