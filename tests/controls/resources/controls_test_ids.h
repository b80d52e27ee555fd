// Identifiers of the control tests' own resources (kept clear of the program's).
#pragma once

#define IDR_TEST_MENU 9001
#define IDR_TEST_TOOLBAR 9002
#define IDR_TEST_JPEG 9003
#define IDR_TEST_GIF 9004
#define IDR_TEST_BMP 9005
#define IDR_TEST_BROKEN 9006
#define IDR_TEST_TRAY_MENU 9007

// Commands of the test menu and toolbar.
#define ID_TEST_OPEN 9101
#define ID_TEST_SAVE 9102
#define ID_TEST_PRINT 9103
#define ID_TEST_RECENT1 9104
#define ID_TEST_RECENT2 9105
#define ID_TEST_EXIT 9106
#define ID_TEST_RESTORE 9107
#define ID_TEST_QUIT 9108
