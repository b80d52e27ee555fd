// Test windows for the grid: a top-level host that records the grid's
// notifications and lets a test answer them, and a grid subclass that opens
// the protected parts a test reads back.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include "controls/grid/ReportCtrl.h"
#include "controls/grid/ReportCtrlEx.h"
#include "framework/Wnd.h"
#include "tests/support/MessagePump.h"

class GridHost : public CWnd {
public:
  std::function<LRESULT(NMHDR*)> onNotify;
  std::vector<int> codes;

  bool Create(int cx = 640, int cy = 480, int x = 0) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    CreateArgs a;
    a.title = "grid host";
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.x = x;
    a.y = 0;
    a.cx = cx;
    a.cy = cy;
    return CWnd::Create(a);
  }
  // One visible host per test suite (GridTest below): hiding or destroying
  // a shown top-level window costs Wine about two seconds without a window
  // manager. Each use starts with no handler and no recorded codes.
  static GridHost& Shared() {
    GridHost*& host = Current();
    if (host == nullptr) {
      host = new GridHost();
      if (!host->Create())
        ADD_FAILURE() << "the grid's host window could not be made (error " << ::GetLastError() << ")";
    }
    host->onNotify = nullptr;
    host->codes.clear();
    return *host;
  }
  // Destroys the suite's host, so that no window of ours lingers in front of
  // the next suite's windows.
  static void DestroyShared() {
    GridHost*& host = Current();
    delete host;
    host = nullptr;
  }
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code ? 1 : 0;
    return n;
  }

protected:
  static GridHost*& Current() {
    static GridHost* host = nullptr;
    return host;
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_NOTIFY) {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      codes.push_back(static_cast<int>(nm->code));
      if (onNotify) return onNotify(nm);
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// Base of the grid test suites: the host lives as long as the suite.
class GridTest : public ::testing::Test {
protected:
  static void TearDownTestSuite() { GridHost::DestroyShared(); }
  GridHost& host = GridHost::Shared();
};

template <class Base>
class TestGridT : public Base {
public:
  using Base::CellRect;
  using Base::CompareItems;
  using Base::FindCachedRow;
  using Base::GetCategoryInfo;
  using Base::InvalidateCachedRow;
  using Base::m_order;
  using Base::QuickSortRange;
  using Base::SendNotify;
  using Base::SortRange;

  // Creates the grid filling the host's client area.
  bool CreateIn(GridHost& host, DWORD gridStyle, DWORD extra = 0) {
    RECT rc = {};
    ::GetClientRect(host.m_hWnd, &rc);
    if (Base::Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra | gridStyle, rc, host.m_hWnd, 100))
      return true;
    ADD_FAILURE() << "the grid could not be made in host " << host.m_hWnd << " (error " << ::GetLastError()
                  << ")";
    return false;
  }
  std::vector<int> OrderItems() const { return m_order; }
};
using TestGrid = TestGridT<CReportCtrl>;

// Columns 0..n-1 with captions "C0".. shown in order.
inline void AddColumns(CReportCtrl& grid, int n, int width = 80, UINT extraFormat = 0) {
  for (int i = 0; i < n; ++i) {
    char caption[16];
    wsprintfA(caption, "C%d", i);
    GridColumnDesc d;
    d.format = HDF_LEFT | GCF_CAPTION | extraFormat;
    d.width = width;
    d.caption = caption;
    grid.DefineColumn(grid.GetColumnCount(), d);
    grid.ShowColumn(grid.GetColumnCount() - 1, i, 0, false);
  }
}

// Stored rows, one text per row in column 0.
inline void AddRows(CReportCtrl& grid, std::initializer_list<const char*> texts, int column = 0) {
  for (const char* t : texts) {
    int item = grid.InsertItem(0);
    grid.SetItemText(item, column, t);
  }
}

inline std::string CellText(CReportCtrl& grid, int item, int column) {
  auto info = std::make_unique<CGridItemInfo>();
  info->item = item;
  info->subitem = column;
  if (!grid.GetItem(info.get())) return "<none>";
  return info->text;
}
