// The "Warning" dialog with its show-again check box.
#define IDI_WARNING_SIGN 223
#define IDD_WARNING 227
#define IDC_WARNING_TEXT 1186
#define IDC_WARNING_NOSHOW 1259
