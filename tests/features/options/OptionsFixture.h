// The options dialog opened modeless on the test display over the tests'
// own settings object, with its message boxes recorded; snapshots of the
// INI files to tell what a save changed.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "features/options/OptionsDlg.h"
#include "resources/resource.h"
#include "tests/features/FeaturesFixture.h"
#include "tests/features/options/OptionsTestHelpers.h"
#include "tests/support/TestPaths.h"

class OptionsFixture : public FeaturesFixture {
protected:
  void SetUp() override {
    FeaturesFixture::SetUp();
    options_test::Messages().clear();
    options_test::MessageAnswer() = IDOK;
    GetOptionsServices() = OptionsServices();
    GetOptionsServices().ShowMessage = &options_test::RecordMessage;
  }
  void TearDown() override {
    GetOptionsServices() = OptionsServices();
    FeaturesFixture::TearDown();
  }

  // owner: the window the dialog belongs to (the program's main window),
  // none when null.
  std::unique_ptr<COptionsDlg> Open(int startPage, CAppSettings* on = nullptr, HWND owner = nullptr) {
    auto dialog = std::make_unique<COptionsDlg>(owner, startPage, on ? on : settings.get());
    EXPECT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    options_test::Pump();
    return dialog;
  }
  // Shows the page (its window is made the first time) and returns it.
  static HWND ShowPage(COptionsDlg& dialog, int index) {
    dialog.GetSheet().SetActivePage(index);
    options_test::Pump();
    return dialog.GetPage(index)->m_hWnd;
  }
  static void PressOk(COptionsDlg& dialog) { options_test::Click(dialog.m_hWnd, IDC_OPT_OK); }
  static void PressCancel(COptionsDlg& dialog) { options_test::Click(dialog.m_hWnd, IDCANCEL); }

  // Every INI file of the settings folder by name.
  std::map<std::string, std::string> SnapshotIni() const {
    std::map<std::string, std::string> files;
    std::string folder = settings->GetSettingsFolder();
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "\\*.ini").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do files[found.cFileName] = ReadWholeFile(folder + "\\" + found.cFileName);
    while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return files;
  }
  // A value as the INI file holds it.
  std::string IniValue(const char* file, const char* section, const char* key) const {
    char text[1024] = "";
    std::string path = settings->GetSettingsFolder() + "\\" + file;
    ::GetPrivateProfileStringA(section, key, "<absent>", text, sizeof(text), path.c_str());
    return text;
  }
  std::unique_ptr<CAppSettings> LoadFresh() {
    auto fresh = Make();
    fresh->LoadSettings(nullptr, nullptr);
    return fresh;
  }
};
