// The web snipe exchange of the worker: fetching the server's items (734)
// and sending the program's (735). The record is the request's item.
#pragma once

class CEbayWorker;
class CObject;

int WebSnipeGetItems(CEbayWorker& worker, CObject* record);
int WebSnipeSendItems(CEbayWorker& worker, CObject* record);
