// Driving the options windows by messages in the feature tests: clicks,
// texts, combo choices, the message boxes they raise (recorded, answered
// by the test) and modal dialogs opened from a page (driven from a timer
// while their modal loop runs).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "features/options/OptionsDlg.h"
#include "features/options/OptionsServices.h"
#include "framework/Win.h"
#include "tests/support/MessagePump.h"

namespace options_test {

// A test that registers options pages starts from none and leaves the
// process's list as it found it, whatever other tests registered before.
struct RegisteredPagesScope {
  std::vector<SettingPageFactory> saved;
  RegisteredPagesScope() { saved.swap(RegisteredOptionsPages()); }
  ~RegisteredPagesScope() { RegisteredOptionsPages().swap(saved); }
};

struct Shown {
  std::string text;
  UINT type;
};
inline std::vector<Shown>& Messages() {
  static std::vector<Shown> messages;
  return messages;
}
inline int& MessageAnswer() {
  static int answer = IDOK;
  return answer;
}
inline int RecordMessage(HWND, const char* text, const char*, UINT type) {
  Messages().push_back({text, type});
  return MessageAnswer();
}

inline void Click(HWND window, int id) {
  HWND control = ::GetDlgItem(window, id);
  ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}
inline void SetCheckAndClick(HWND window, int id, UINT state) {
  ::CheckDlgButton(window, id, state);
  Click(window, id);
}
inline void SetText(HWND window, int id, const char* text) {
  ::SetDlgItemTextA(window, id, text);
}
inline std::string Text(HWND window, int id) {
  char text[1024] = "";
  ::GetDlgItemTextA(window, id, text, sizeof(text));
  return text;
}
inline std::string WindowText(HWND window) {
  char text[1024] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}
inline void ChooseCombo(HWND window, int id, int index) {
  HWND combo = ::GetDlgItem(window, id);
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}
inline int ComboSelection(HWND window, int id) {
  return static_cast<int>(::SendDlgItemMessageA(window, id, CB_GETCURSEL, 0, 0));
}
inline std::string ComboEntry(HWND window, int id, int index) {
  char text[512] = "";
  ::SendDlgItemMessageA(window, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}
inline int ComboIndexOf(HWND window, int id, const char* text) {
  return static_cast<int>(::SendDlgItemMessageA(window, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text)));
}
inline void Pump() {
  PumpUntil([] { return false; }, 50);
}

// Runs driver on the first dialog window with that caption that shows up
// while the caller's modal loop runs (a thread timer looks for it).
class ModalDriver {
public:
  ModalDriver(const char* caption, std::function<void(HWND)> driver) {
    State().caption = caption;
    State().driver = std::move(driver);
    State().done = false;
    m_timer = ::SetTimer(nullptr, 0, 30, &ModalDriver::Tick);
  }
  ~ModalDriver() {
    ::KillTimer(nullptr, m_timer);
    State().driver = nullptr;
  }
  bool Done() const { return State().done; }

private:
  struct Data {
    std::string caption;
    std::function<void(HWND)> driver;
    bool done = false;
  };
  static Data& State() {
    static Data data;
    return data;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Data& d = State();
    if (d.done || !d.driver) return;
    HWND found = ::FindWindowA("#32770", d.caption.c_str());
    if (found == nullptr || !::IsWindowVisible(found)) return;
    d.done = true;
    d.driver(found);
  }
  UINT_PTR m_timer = 0;
};

}  // namespace options_test
