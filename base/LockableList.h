// CLockableList: base of the system's global collections (auction list,
// auction file, request queue, worker pool, event log, settings, bid group
// list). It adds the window that receives the collection's notifications and
// the hooks that start-up, the housekeeping pass and shut-down call.
// Lock(n)/Unlock(n) take numbered lock n; each collection's header says which
// lock guards it. Init runs on the UI thread during start-up, before the
// worker threads exist.
//
// Records are deleted when the list goes away only if the list owns them
// (SetOwnsObjects(true)); a list that holds records owned elsewhere never
// deletes them.
#pragma once
#include "framework/Win.h"
#include "base/ObjectList.h"
#include "base/SyncObjects.h"

class CWinApp;

class CLockableList : public CObjectList {
public:
  CLockableList() : CObjectList(false) {}
  ~CLockableList() override = default;

  // The first call of any list in the process keeps app for all (later calls
  // leave it); every call stores owner.
  virtual int Init(CWinApp* app, HWND owner);
  virtual int Close() { return 0; }
  virtual int OnCycle(int arg) {
    (void)arg;
    return 0;
  }
  virtual int LoadOptions() { return 0; }
  virtual int OnOptionsLoaded() { return 0; }
  virtual int SaveOptions() { return 0; }
  // Deletes every record whatever the owning flag.
  virtual void DeleteAll() { DeleteAllObjects(); }
  // 1 only when lock n was obtained.
  virtual int Lock(int n) { return AcquireLock(n); }
  virtual int Unlock(int n) { return ReleaseLock(n); }

  HWND GetOwner() const { return m_owner; }
  // The application object kept by the first Init, or null.
  static CWinApp* GetInitApp();

protected:
  HWND m_owner = nullptr;
};
