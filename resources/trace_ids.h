// Identifiers of the trace dialog.
#pragma once

// GetDlgItem finds a control by its identifier, so these must stay distinct within IDD_TRACE.
#define IDD_TRACE 155
#define IDC_TRACE_TAB 1190
#define IDC_TRACE_LIST 1112
#define IDC_TRACE_OUTPUT 1036
#define IDC_TRACE_FLAGS 1491
#define IDC_TRACE_MARKERS 1598
#define IDC_TRACE_SERVER 1591
#define IDC_TRACE_REFRESH 1114
#define IDC_TRACE_SET_FLAG 1187
#define IDC_TRACE_TEST 1155
