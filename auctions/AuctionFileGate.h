// CAuctionFileGate: the one gate of the auction file. Whoever changes which
// auctions the collection holds (adds them: imports, the scheduled runner,
// the web snipe exchange, hand-over and typed adds, the custom import;
// detaches them: the housekeeping thread's clean-ups) or writes the file
// (any save) passes through it, and the file name is read and written only
// inside it. File New, Open, Save As, Restore, Move to another file and the
// exit's final save close it: passes that come later wait, the pass inside
// is waited for, and the switch runs alone. So a unit of work inside one
// pass (an import's save and then its adds) meets one file from its start
// to its end: the one open when it came in.
//
// Rules: the gate comes before every numbered lock (never wait for it while
// holding one; base/SyncObjects.h). It is recursive for its holder. It
// serves in turn: passes and switches are let in in the order they asked,
// so a waiting switch holds back every pass that asks after it (its own
// thread's too), and a holder that leaves hands the gate to the first
// waiter, never taking it back ahead of one. A waiter that gives up leaves
// the queue. A wait lets sent messages through, so a holder that tells a
// window of its adds is never stuck behind a waiting user-interface thread.
// A gate that is not had in time is logged and waited for again
// (CAuctionFilePass on a worker), never passed by silently. The
// user-interface thread never waits without a bound and keeps its windows
// painted meanwhile, doing nothing else (base/UiLockWait.h): its passes and
// switches give up after UiWaitMs, answering not had (the command then says
// so), unless the caller cannot fail and waits until the gate is free
// (GateWait::kUntilFree). A thread that is inside a wait already (a sent
// message's handler inside the gate's own wait, or inside another wait of
// the UI thread) never waits for the gate again: it is let in only when the
// gate is free and no one waits, else answered not had at once (logged);
// only the save at the end of the Windows session waits there, within its
// bound (CloseAtSessionEnd). One program-wide instance; any thread.
//
// Clang's thread-safety analysis checks the rules: the gate is the capability
// g_auctionFileGate, which the pass, the switch and the try hold for their
// scope; what may be touched only inside the gate is GUARDED_BY it, and a
// function that touches it without a holder of its own says REQUIRES it. The
// order before lock #5 and lock #1 is checked where one function takes both.
#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "framework/Win.h"
#include "base/LockCapabilities.h"

// The gate as the analysis sees it; it carries no state (the gate itself is
// GetAuctionFileGate()).
class CAPABILITY("gate") CAuctionFileGateRole {};
extern CAuctionFileGateRole g_auctionFileGate ACQUIRED_BEFORE(g_settingsLock, g_dataLock);

// How a pass or switch of the user-interface thread waits: at most
// UiWaitMs (a command that can say it was not done), or until the gate is
// free (one that has no way to fail). Other threads wait as they always
// have: a pass until the program ends, a switch its attempts.
// kAtSessionEnd: the save at the end of the Windows session, bounded as
// kBounded but never refused for being asked inside a wait of its thread,
// as the process ends right after it (CAuctionFileGate::CloseAtSessionEnd).
enum class GateWait { kBounded, kUntilFree, kAtSessionEnd };

class CAuctionFileGate {
public:
  // One wait before the pass says in the log that it is still waiting.
  static constexpr DWORD kWaitMs = 5000;
  // The longest a pass or switch of the user-interface thread waits by
  // default (the switches' three waits of old).
  static constexpr DWORD kUiWaitMs = 3 * kWaitMs;
  // The bound in force; tests shorten it (the waits stay real).
  static DWORD UiWaitMs();
  static void SetUiWaitMs(DWORD ms);

  CAuctionFileGate();
  ~CAuctionFileGate();
  CAuctionFileGate(const CAuctionFileGate&) = delete;
  CAuctionFileGate& operator=(const CAuctionFileGate&) = delete;

  // A pass: true once this thread holds the gate (at once when it holds it
  // already); false after timeoutMs. Waits its turn behind every pass and
  // switch that asked before it; with 0 it comes in only when the gate is
  // free and no one waits.
  bool Enter(const char* who, DWORD timeoutMs);
  // A switch: waits its turn as a pass does (the passes that ask after it
  // wait for it) and holds the gate; false after timeoutMs (it leaves the
  // queue).
  bool Close(const char* who, DWORD timeoutMs);
  // Enter (isSwitch false) or Close, calling stillWaiting on the waiting
  // thread every kWaitMs while it waits: false there gives up. The place in
  // the queue is kept all the while (INFINITE waits until had or given up).
  bool Wait(const char* who, bool isSwitch, DWORD timeoutMs, const std::function<bool()>& stillWaiting);
  // Close for the save at the end of the Windows session, which may be
  // asked inside a wait of its thread (the system's message is sent, and
  // the waits let it through) and must not be refused there. Inside the
  // thread's own wait in the queue it waits, up to timeoutMs and letting
  // sent messages through, for that wait's turn and then holds the gate
  // with it (the wait then finds the gate had); inside another wait of the
  // thread it waits its turn as Close does. False after timeoutMs.
  bool CloseAtSessionEnd(const char* who, DWORD timeoutMs);
  // Ends one Enter or Close of this thread; the last hands the gate to the
  // first waiter.
  void Leave();

  bool IsHeldByThisThread() const;
  // Who holds it, for the log; empty when no one does.
  std::string Holder() const;
  // Switches waiting to close it (tests make interleavings certain with it).
  int WaitingSwitches() const;

  // Called on the thread that just came in (not again for a recursive take),
  // with the name it gave. A test seam; set while no one uses the gate.
  void SetEnteredSeam(std::function<void(const char* who)> seam) { m_entered = std::move(seam); }
  const std::function<void(const char*)>& EnteredSeam() const { return m_entered; }
  // What the order seam is told: a taker asked (it comes in at once or
  // waits its turn), came in, or gave up waiting.
  enum class Step { kAsked, kEntered, kGaveUp };
  // Called with each step, in the gate's own order (under its lock: the
  // seam must not use the gate). A test seam; set while no one uses it.
  void SetOrderSeam(std::function<void(Step step, const char* who)> seam) { m_order = std::move(seam); }
  const std::function<void(Step, const char*)>& OrderSeam() const { return m_order; }

private:
  struct Waiter;
  // Waits until waiter was handed the gate (true) or gives up (false, out
  // of the queue) after timeoutMs or when stillWaiting says so.
  bool WaitInTurn(Waiter& waiter, DWORD timeoutMs, const std::function<bool()>& stillWaiting);
  // Wait, or CloseAtSessionEnd with atSessionEnd.
  bool Take(const char* who, bool isSwitch, bool atSessionEnd, DWORD timeoutMs,
            const std::function<bool()>& stillWaiting);
  // CloseAtSessionEnd inside the thread's own wait in the queue.
  bool TakeWithOwnWaiter(const std::string& who, DWORD timeoutMs);
  void Grant(DWORD thread, const std::string& who);
  void Tell(Step step, const std::string& who) const;

  mutable std::mutex m_mutex;
  DWORD m_owner = 0;  // thread id, 0 when free
  int m_depth = 0;
  int m_switches = 0;  // switches waiting
  std::string m_holder;
  // The waiters in the order they asked; the gate is free only while this
  // is empty (a leave hands it to the first).
  std::deque<Waiter*> m_queue;
  std::function<void(const char*)> m_entered;
  std::function<void(Step, const char*)> m_order;
};

CAuctionFileGate& GetAuctionFileGate();

// A writer's pass through the program's gate for the life of the object.
// On a worker it waits, logging each kWaitMs that it still waits and for
// whom, until it is had or the program ends; on the user-interface thread
// as wait says (see GateWait). Held() is false when it was not had
// (logged; BusyWith() says who held it). The analysis, which cannot
// see that end, takes the scope as holding the gate; the code leaves every
// guarded member alone when Held() is false (as for the holders of the
// numbered locks).
class SCOPED_CAPABILITY CAuctionFilePass {
public:
  explicit CAuctionFilePass(const char* who, GateWait wait = GateWait::kBounded) ACQUIRE(g_auctionFileGate);
  ~CAuctionFilePass() RELEASE();
  CAuctionFilePass(const CAuctionFilePass&) = delete;
  CAuctionFilePass& operator=(const CAuctionFilePass&) = delete;
  bool Held() const { return m_held; }
  // Who held the gate when the pass gave up, for the user's message.
  const std::string& BusyWith() const { return m_busyWith; }

private:
  bool m_held = false;
  std::string m_busyWith;
};

// A switch of the program's gate for the life of the object: closes it and
// waits up to attempts x kWaitMs (each wait logged), on the user-interface
// thread as wait says; Held() is false when the gate was not had (logged;
// the command says so to the user, naming BusyWith()).
class SCOPED_CAPABILITY CAuctionFileSwitch {
public:
  CAuctionFileSwitch(const char* who, int attempts, GateWait wait = GateWait::kBounded)
      ACQUIRE(g_auctionFileGate);
  ~CAuctionFileSwitch() RELEASE();
  CAuctionFileSwitch(const CAuctionFileSwitch&) = delete;
  CAuctionFileSwitch& operator=(const CAuctionFileSwitch&) = delete;
  bool Held() const { return m_held; }
  const std::string& BusyWith() const { return m_busyWith; }

private:
  bool m_held = false;
  std::string m_busyWith;
};

// The text for a user whose command found the gate busy: "the auction file
// is in use by <holder>" (or "is busy" when no holder is known).
std::string DescribeGateBusy(const std::string& holder);

// A pass that does not wait: the housekeeping thread's steps that are done
// on a later pass when the gate is busy now (held, or waited for: a waiter
// is never overtaken). Held() is false then, and the analysis takes the
// scope as holding the gate as for the others.
class SCOPED_CAPABILITY CAuctionFileTry {
public:
  CAuctionFileTry() ACQUIRE(g_auctionFileGate);
  ~CAuctionFileTry() RELEASE();
  CAuctionFileTry(const CAuctionFileTry&) = delete;
  CAuctionFileTry& operator=(const CAuctionFileTry&) = delete;
  bool Held() const { return m_held; }

private:
  bool m_held = false;
};
