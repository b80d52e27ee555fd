// The tree base as a real window: finding, selecting and deleting by data,
// and moving items by dragging with real mouse input.
#include <gtest/gtest.h>

#include <string>

#include "controls/lists/BaseTreeCtrl.h"

namespace {
// Popup host placed at screen point (100,100), 300 by 300, the same size as the tree so the tree
// fills its client area; WS_CLIPCHILDREN keeps the host's painting off the tree.
struct Host : CWnd {
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.x = 100;
    a.y = 100;
    a.cx = 300;
    a.cy = 300;
    return Create(a);
  }
};

// Counts every OnDrop call and accepts the drop unless refuseDrop is set, so a test can tell a
// drop the tree refused through OnDrop from one that never reached OnDrop.
class TestTree : public CBaseTreeCtrl {
public:
  BOOL refuseDrop = FALSE;
  int drops = 0;
  BOOL OnDrop(HTREEITEM dragged, HTREEITEM target) override {
    (void)dragged;
    (void)target;
    ++drops;
    return !refuseDrop;
  }
};

struct Fixture {
  Host host;
  TestTree tree;
  // Handles filled by Make; a2 and b1 both carry item data 7, so a search by data shows which one
  // the tree meets first.
  HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr, b1 = nullptr, c = nullptr;
  bool Make() {
    if (!host.Make()) return false;
    // Control id 50 matches the idFrom and wParam that Drag puts in its begin-drag notice.
    if (!tree.Create(host.m_hWnd, RECT{0, 0, 300, 300}, 50,
                     WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS))
      return false;
    // Arguments are text, image, selected image, parent, insert-after and item data, as the drag
    // test confirms by reading back 5, 6 and 7 for "Alpha two".
    a = tree.InsertItem("Alpha", 1, 2, TVI_ROOT, TVI_LAST, 10);
    a1 = tree.InsertItem("Alpha one", 3, 4, a, TVI_LAST, 11);
    a2 = tree.InsertItem("Alpha two", 5, 6, a, TVI_LAST, 7);
    b = tree.InsertItem("Beta", 1, 2, TVI_ROOT, TVI_LAST, 20);
    b1 = tree.InsertItem("Beta one", 1, 2, b, TVI_LAST, 7);
    c = tree.InsertItem("Gamma", 8, 9, TVI_ROOT, TVI_LAST, 30);
    // Expanding Alpha and Beta makes their children visible, so GetItemRect gives a real rectangle
    // for a1 as a drop target.
    tree.ExpandAll(a);
    tree.ExpandAll(b);
    return true;
  }
  // A drag driven by messages: the tree's drag notice, a move and the
  // release at a client point.
  void Drag(HTREEITEM from, POINT to) {
    // The begin-drag notice goes to the host as WM_NOTIFY with the tree as sender; the move, with
    // the left button held, and the release go straight to the tree at the same client point.
    NMTREEVIEWA nm = {};
    nm.hdr = {tree.m_hWnd, 50, static_cast<UINT>(TVN_BEGINDRAGA)};
    nm.itemNew.hItem = from;
    nm.action = 0;
    host.SendMessage(WM_NOTIFY, 50, reinterpret_cast<LPARAM>(&nm));
    tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }
  // With TRUE, GetItemRect gives the label rectangle only, so its centre lands on the item's text.
  POINT ClientCentre(HTREEITEM item) {
    RECT rc = {};
    tree.GetItemRect(item, &rc, TRUE);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  std::string Text(HTREEITEM item) {
    std::string t;
    // Only the text is read; image, selected image and data are not asked for.
    tree.GetItem(item, &t, nullptr, nullptr, nullptr);
    return t;
  }
};
}  // namespace

TEST(BaseTree, FindsTheFirstItemByDataInTreeOrderAndSelectsIt) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  EXPECT_EQ(f.tree.FindItemByData(7), f.a2);  // a2 comes before b1
  EXPECT_EQ(f.tree.FindItemByData(30), f.c);
  // Unknown data finds nothing and returns nullptr.
  EXPECT_EQ(f.tree.FindItemByData(99), nullptr);
  // With no selection yet, the selected data reads as 0.
  EXPECT_EQ(f.tree.GetSelectedData(), 0);
  EXPECT_EQ(f.tree.SelectItemByData(20), f.b);
  HTREEITEM sel = nullptr;
  EXPECT_EQ(f.tree.GetSelectedItemData(&sel), 20);
  EXPECT_EQ(sel, f.b);
  // A null item or a childless item returns 0; Alpha returns nonzero after both its children go,
  // so the count falls from 6 to 4.
  EXPECT_EQ(f.tree.DeleteChildren(nullptr), 0);
  EXPECT_EQ(f.tree.DeleteChildren(f.c), 0);
  EXPECT_EQ(f.tree.DeleteChildren(f.a), 1);
  EXPECT_EQ(f.tree.GetChildItem(f.a), nullptr);
  EXPECT_EQ(f.tree.GetCount(), 4);
}

TEST(BaseTree, DragMovesAnItemWithTextImagesAndData) {
  Fixture f;
  ASSERT_TRUE(f.Make());
  f.tree.EnableDrag(TRUE);
  // Drops Alpha two onto the centre of Gamma's label.
  f.Drag(f.a2, f.ClientCentre(f.c));
  EXPECT_FALSE(f.tree.IsDragging());
  EXPECT_EQ(f.tree.drops, 1);
  // The moved item is a new handle under Gamma holding the old text, both images and data; the old
  // handle is deleted, so the count stays 6 and data 7 now finds b1.
  HTREEITEM moved = f.tree.GetChildItem(f.c);
  ASSERT_NE(moved, nullptr);
  std::string text;
  int image = 0, sel = 0;
  LPARAM data = 0;
  ASSERT_TRUE(f.tree.GetItem(moved, &text, &image, &sel, &data));
  EXPECT_EQ(text, "Alpha two");
  EXPECT_EQ(image, 5);
  EXPECT_EQ(sel, 6);
  EXPECT_EQ(data, 7);
  EXPECT_EQ(f.tree.GetSelectedItem(), moved);
  EXPECT_EQ(f.tree.FindItemByData(7), f.b1);  // the original is gone
  EXPECT_EQ(f.tree.GetCount(), 6);
}

TEST(BaseTree, DropsThatMustNotMoveChangeNothing) {
  struct Case {
    const char* name;
    bool enabled;
    bool refuse;
    int target;  // 0 itself, 1 own child, 2 Gamma, 3 nowhere
  };
  // Each case builds a fresh tree and drags Alpha; all five must leave the tree as it was.
  for (Case c :
       {Case{"onto itself", true, false, 0}, Case{"onto a descendant", true, false, 1},
        Case{"refused", true, true, 2}, Case{"nowhere", true, false, 3}, Case{"drag off", false, false, 2}}) {
    Fixture f;
    ASSERT_TRUE(f.Make());
    f.tree.EnableDrag(c.enabled);
    f.tree.refuseDrop = c.refuse;
    POINT to = {};
    switch (c.target) {
      case 0: to = f.ClientCentre(f.a); break;
      case 1: to = f.ClientCentre(f.a1); break;
      case 2: to = f.ClientCentre(f.c); break;
      // A client point near the bottom of the tree where the test expects no item.
      default: to = {150, 280};
    }
    f.Drag(f.a, to);
    EXPECT_FALSE(f.tree.IsDragging()) << c.name;
    EXPECT_EQ(f.tree.GetCount(), 6) << c.name;
    EXPECT_EQ(f.tree.FindItemByData(10), f.a) << c.name;
    EXPECT_EQ(f.tree.GetChildItem(f.c), nullptr) << c.name;
    EXPECT_EQ(f.Text(f.tree.GetRootItem()), "Alpha") << c.name;
    // Only the refused case reaches OnDrop; the other four must be stopped before it, so drops
    // stays 0 for them.
    EXPECT_EQ(f.tree.drops, c.refuse ? 1 : 0) << c.name;
  }
}
