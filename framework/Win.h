// The one place that pulls in the Windows headers, in the order the socket
// and common-control headers need.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>
