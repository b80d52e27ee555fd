// Real input for window tests: SendInput goes through the system's input
// queue like a user's (thread hooks and the key state see it, a posted
// WM_KEYDOWN does neither); SetKeyboardState sets what GetKeyState answers
// on this thread for handlers that read modifiers.
#pragma once
#include "framework/Win.h"

namespace real_input {
// Makes hwnd's top-level window the foreground window and gives hwnd the
// focus, so that key input reaches it.
void FocusWindow(HWND hwnd);
// A key press and release (or only the press or the release).
bool PressKey(WORD vk);
bool KeyDown(WORD vk);
bool KeyUp(WORD vk);
// Moves the cursor to a screen point; without pump the move waits in the
// input queue for the caller's own message loop.
bool MoveMouseTo(POINT screen, bool pump = true);
bool LeftButtonDown();
bool LeftButtonUp();
// This thread's key state of one key (what GetKeyState reports).
void SetKeyState(int vk, bool down);
// Pumps the calling thread's messages for a while (input arrives through them).
void PumpFor(DWORD ms);
}  // namespace real_input
