// Resource identifiers shared by the resource script and the code.
#pragma once

#define IDI_MAIN 128
#define IDD_MAIN 229
