// Points the import runs' core hooks (adding the chosen auctions, saving
// before a merge) at a core object, so that interactive and scheduled
// imports add through the core: to the window the run names, for the user
// of its list, with the list window told. UI thread, at the core's start.
#pragma once

class CAppCore;

void LinkImportServicesToCore(CAppCore* core);
// Takes the hooks back when they still point at this core.
void UnlinkImportServicesFromCore(CAppCore* core);
