// Resources only the control tests use (tests/controls/resources/widget_tests.rc).
#pragma once

#define IDI_TEST_RED 30001
#define IDI_TEST_GREEN 30002
#define IDI_TEST_RED_IMAGE 30101
#define IDI_TEST_GREEN_IMAGE 30102
#define IDB_TEST_BLUEBOX 30003
#define IDR_TEST_DROPMENU 30004
#define ID_TEST_MENU_FIRST 30101
#define ID_TEST_MENU_SECOND 30102
