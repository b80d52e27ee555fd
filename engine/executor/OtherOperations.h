// The remaining operations of the worker: file download with progress (719),
// the connection test (721), the currency rates (728) and the watch list
// (743), with the records their requests carry.
#pragma once
#include <string>

#include "framework/Object.h"
#include "framework/Win.h"

class CAuctionItem;
class CEbayWorker;

// Item of request 719.
class CDownloadRecord : public CObject {
public:
  HWND ProgressWindow = nullptr;
  std::string FilePath;
  std::string Url;
  CAuctionItem* Auction = nullptr;  // for the error hook
  int Reserved = 0;
  long ExpectedSize = 0;  // bytes; 0 = any
};

// Item of request 721; all empty or 0 when made.
class CProxyTestInfo : public CObject {
public:
  std::string Url;
  int UseProxy = 0;
  std::string ProxyHost;
  int Port = 0;
  int ProxyType = 0;
};

int DownloadFile(CEbayWorker& worker, CDownloadRecord* record);
int TestConnection(CEbayWorker& worker, CProxyTestInfo* info);
int FetchCurrencyRates(CEbayWorker& worker, unsigned source);
int AddToWatchList(CEbayWorker& worker, CAuctionItem* auction);
