// Identifiers of the program update windows: the what's-new question and the
// download progress window, and their strings.
#pragma once

#define IDD_DOWNLOAD_PROGRESS 188
#define IDD_WHATS_NEW 281

#define IDC_UPDATE_STATUS 1439
#define IDC_UPDATE_COUNTER 1186
#define IDC_UPDATE_PROGRESS 1183
#define IDC_WHATS_NEW_QUESTION 1186
#define IDC_WHATS_NEW_LINK 1330

#define IDS_UPDATE_QUESTION 1048
#define IDS_UPDATE_NEWS_TIP 1138
