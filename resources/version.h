// The program's version, written into the version resource. The program reads
// its version back from that resource at run time.
#pragma once

#define TW_VERSION_MAJOR 3
#define TW_VERSION_MINOR 0
#define TW_VERSION_PATCH 0
#define TW_VERSION_BUILD 1
#define TW_VERSION_TEXT "3.0.0.1"
