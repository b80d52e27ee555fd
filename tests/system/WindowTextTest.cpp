/*
 * Tests three text helpers against real files and windows. ReadTextFile reads a whole file into a
 * string and turns CRLF into LF. AppendStatusText writes lines into an edit control only after
 * SetStatusEditWindow has registered one. SetWindowTextFormat sets a window's text from a
 * printf-style format that it cuts to 511 characters.
 */
#include <gtest/gtest.h>

#include "system/WindowText.h"
#include "tests/support/TestPaths.h"

namespace {
// The zeroed buffer makes a failed read give an empty string. The 512-byte size keeps at most 511
// characters.
std::string TextOf(HWND w) {
  char buf[512] = {};
  ::GetWindowTextA(w, buf, sizeof(buf));
  return buf;
}
}  // namespace

TEST(WindowText, ReadTextFileTurnsCrLfIntoLfAndKeepsLongLines) {
  TempFolder dir;
  // A 10000-character line checks that reading has no fixed per-line buffer.
  std::string longLine(10000, 'a');
  ASSERT_TRUE(WriteWholeFile(dir.File("t.txt"), "one\r\n" + longLine + "\r\nend"));
  std::string text = "old";
  EXPECT_EQ(ReadTextFile(dir.File("t.txt").c_str(), text), 1);
  EXPECT_EQ(text, "one\n" + longLine + "\nend");

  ASSERT_TRUE(WriteWholeFile(dir.File("empty.txt"), ""));
  EXPECT_EQ(ReadTextFile(dir.File("empty.txt").c_str(), text), 1);
  EXPECT_EQ(text, "");

  text = "old";
  // A missing file returns 0 and also empties the string, so no text from an earlier read is left
  // behind.
  EXPECT_EQ(ReadTextFile(dir.File("missing.txt").c_str(), text), 0);
  EXPECT_EQ(text, "");
}

TEST(WindowText, StatusTextAppendsLines) {
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  AppendStatusText("not shown");  // no status window registered yet
  EXPECT_EQ(TextOf(edit), "");
  SetStatusEditWindow(edit);
  AppendStatusText("first");
  AppendStatusText("second");
  // Each appended line ends with CRLF, the line break an edit control shows.
  EXPECT_EQ(TextOf(edit), "first\r\nsecond\r\n");
  // Unregistering before DestroyWindow keeps later appends from reaching a destroyed handle.
  SetStatusEditWindow(nullptr);
  ::DestroyWindow(edit);
}

TEST(WindowText, SetWindowTextFormatCutsTheFormat) {
  HWND w = ::CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
  SetWindowTextFormat(w, "%d items from %s", 3, "seller");
  EXPECT_EQ(TextOf(w), "3 items from seller");
  std::string longFormat(600, 'x');
  longFormat[511] = '%';  // beyond the 511 kept characters: never read as a conversion
  longFormat[512] = 's';
  SetWindowTextFormat(w, longFormat.c_str(), nullptr);
  // Exactly 511 characters come back, so the cut happens before formatting and the trailing "%s"
  // is never used.
  EXPECT_EQ(TextOf(w).size(), 511u);
  SetWindowTextFormat(nullptr, "%d", 1);  // no window: nothing happens
  ::DestroyWindow(w);
}
