/*
 * Checks the fixed-size record that one running copy hands to another through WM_COPYDATA.
 * Construction zeroes every byte, the address is clipped, and the fields sit at fixed
 * little-endian offsets. A receiver takes a record only when its data id, byte size, kind and
 * address terminator all hold. A real window whose procedure calls TakeReceived stands in for the
 * receiving copy; SendMessage returns only after that procedure has run, so the test reads the
 * static taken and refused fields right after each send.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/Win.h"
#include "auctions/InstanceMessage.h"

TEST(InstanceMessage, NewRecordIsAllZero) {
  // Fill the storage first so the constructor has to clear it.
  alignas(InstanceMessage) unsigned char storage[sizeof(InstanceMessage)];
  // Filling with 0xAB makes any byte the constructor skips show up as nonzero, and placement new
  // builds the record over that storage without clearing it first.
  std::memset(storage, 0xAB, sizeof(storage));
  auto* msg = new (storage) InstanceMessage();
  for (size_t i = 0; i < sizeof(storage); ++i) ASSERT_EQ(storage[i], 0) << "byte " << i;
  EXPECT_EQ(msg->Kind, InstanceMessage::KindNone);
}

TEST(InstanceMessage, AddressIsCutTo2047Characters) {
  InstanceMessage msg;
  std::string longText(3000, '7');
  msg.SetAddress(longText.c_str());
  // A 3000-character input keeps its first 2047 characters plus the terminator; the second,
  // shorter call shows that the text is replaced, not appended.
  EXPECT_EQ(std::strlen(msg.Address), 2047u);
  EXPECT_EQ(msg.Count, 0);  // the field behind the text is untouched
  msg.SetAddress("123456789012");
  EXPECT_STREQ(msg.Address, "123456789012");
}

TEST(InstanceMessage, ReceiverTakesOnlyExactRecords) {
  struct Case {
    uintptr_t id;
    uint32_t size;
    bool taken;
  } cases[] = {{2088, 2088, true}, {2088, 2087, false}, {2088, 2089, false}, {0, 2088, false}};
  for (const Case& c : cases)
    EXPECT_EQ(InstanceMessage::IsRecordPayload(c.id, c.size), c.taken) << c.id << "/" << c.size;
}

TEST(InstanceMessage, WireBytesAreLittleEndianAtFixedOffsets) {
  InstanceMessage msg;
  msg.Kind = InstanceMessage::KindSetClock;
  msg.EbayTime = 0x01020304;
  msg.LocalTime = -2;
  const auto* b = reinterpret_cast<const unsigned char*>(&msg);
  // Kind's first byte holds the set-clock value, EbayTime's lowest byte 0x04 comes first and its
  // highest 0x01 last, and LocalTime -2 is stored as two's complement, 0xFE through 0xFF.
  EXPECT_EQ(b[2052], 3);
  EXPECT_EQ(b[2072], 0x04);
  EXPECT_EQ(b[2075], 0x01);
  EXPECT_EQ(b[2076], 0xFE);
  EXPECT_EQ(b[2079], 0xFF);
}

namespace {

// A window that takes hand-over records as the running copy's main window
// does: WM_COPYDATA answers TRUE for a record it took.
struct HandOverWindow {
  // These are static so the plain window procedure can store the last record it took and count
  // refusals; each case resets both before it sends.
  static inline InstanceMessage taken;
  static inline int refused = 0;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (InstanceMessage::TakeReceived(*data, &taken)) return TRUE;
      ++refused;
      return FALSE;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }

  HandOverWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TarnwickHandOverTest";
    ::RegisterClassA(&wc);
    hwnd = ::CreateWindowExA(0, wc.lpszClassName, "hand-over", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
  }
  ~HandOverWindow() {
    if (hwnd != nullptr) ::DestroyWindow(hwnd);
  }

  // Sends size bytes of record with the given data id; what the window said.
  LRESULT Send(const void* record, DWORD size, ULONG_PTR id = InstanceMessage::kSize) const {
    COPYDATASTRUCT data = {};
    data.dwData = id;
    data.cbData = size;
    data.lpData = const_cast<void*>(record);
    return ::SendMessageA(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  HWND hwnd = nullptr;
};

}  // namespace

TEST(InstanceMessage, WindowTakesOnlySoundRecords) {
  HandOverWindow window;
  ASSERT_NE(window.hwnd, nullptr);

  struct Case {
    const char* name;
    int32_t kind;
    bool terminated;
    DWORD size;
    ULONG_PTR id;
    bool taken;
  } cases[] = {
      {"add auction", InstanceMessage::KindAddAuction, true, 2088, 2088, true},
      {"set clock", InstanceMessage::KindSetClock, true, 2088, 2088, true},
      {"no kind", InstanceMessage::KindNone, true, 2088, 2088, true},
      {"kind 4", 4, true, 2088, 2088, false},
      {"negative kind", -1, true, 2088, 2088, false},
      {"huge kind", 0x7FFFFFFF, true, 2088, 2088, false},
      {"address without its end", InstanceMessage::KindAddAuction, false, 2088, 2088, false},
      {"short", InstanceMessage::KindAddAuction, true, 2087, 2088, false},
      {"other id", InstanceMessage::KindAddAuction, true, 2088, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is larger than a record so that a short or long size
    // still points at readable bytes.
    std::vector<unsigned char> bytes(4096, 0);
    InstanceMessage sent;
    if (c.terminated)
      sent.SetAddress("https://www.ebay.com/itm/123456789012");
    else
      std::memset(sent.Address, 'A', sizeof(sent.Address));
    sent.Kind = c.kind;
    sent.Count = 7;
    std::memcpy(bytes.data(), &sent, sizeof(sent));
    // Without its terminator the address fills its whole array; the 'B' bytes behind the record
    // keep a zero from lying right after it, so the refusal can come only from the missing end and
    // not from a chance zero.
    if (!c.terminated) std::memset(bytes.data() + sizeof(sent), 'B', 64);

    InstanceMessage before;
    before.SetAddress("kept");
    before.Kind = InstanceMessage::KindSetClock;
    HandOverWindow::taken = before;
    HandOverWindow::refused = 0;

    EXPECT_EQ(window.Send(bytes.data(), c.size, c.id), c.taken ? TRUE : FALSE);
    if (c.taken) {
      EXPECT_EQ(HandOverWindow::taken.Kind, c.kind);
      EXPECT_STREQ(HandOverWindow::taken.Address, "https://www.ebay.com/itm/123456789012");
      EXPECT_EQ(HandOverWindow::taken.Count, 7);
      EXPECT_EQ(HandOverWindow::taken.Received, 1);
    } else {
      EXPECT_EQ(HandOverWindow::refused, 1);
      EXPECT_EQ(std::memcmp(&HandOverWindow::taken, &before, sizeof(before)), 0);
    }
  }
}
