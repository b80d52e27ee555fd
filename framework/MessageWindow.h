// CMessageWindow: a hidden message-only window. Other threads send or post to
// it; the handler runs on the thread that created it. SendMessage from another
// thread blocks until that handler has returned.
#pragma once
#include <functional>
#include "framework/Wnd.h"

class CMessageWindow : public CWnd {
public:
  using Handler = std::function<LRESULT(UINT msg, WPARAM wp, LPARAM lp, bool* handled)>;

  CMessageWindow() = default;
  explicit CMessageWindow(Handler handler) : m_handler(std::move(handler)) {}
  void SetHandler(Handler handler) { m_handler = std::move(handler); }
  bool HasHandler() const { return static_cast<bool>(m_handler); }

  // Creates the window on the calling thread.
  bool Create(const char* title = "");

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  Handler m_handler;
};
