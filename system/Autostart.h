// Starting the program with Windows: the value "Tarnwick" of the current
// user's Run key holds the quoted program path and "/MINIMIZE". The settings
// object reads it when it loads and writes or removes it when it saves; the
// key path is a parameter so that tests use a key of their own.
#pragma once

// Under HKEY_CURRENT_USER.
constexpr const char* kRunKeyPath = "software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValueName = "Tarnwick";

// 1 when the value exists.
int ReadAutostart(const char* keyPath);
// on: stores "\"<programPath>\" /MINIMIZE"; off: removes the value. 1 when
// done (removing a value that is not there counts as done).
int WriteAutostart(const char* keyPath, int on, const char* programPath);
