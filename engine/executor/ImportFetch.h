// The fetch record of the import runs' page loops: where the page goes, the
// address, the account whose cookies (and sign-in) the fetch uses and an
// address that stands for the fetched one when the page's links are read.
// Owned by the run; read and written by the run's thread only.
#pragma once
#include <atomic>
#include <string>

#include "framework/Object.h"

class CAuctionItem;
class CEbayAccount;

class CImportFetchRecord : public CObject {
public:
  std::string* Page = nullptr;      // the page text (headers included)
  CAuctionItem* Auction = nullptr;  // for the error hook; none in the imports
  std::string Url;
  CEbayAccount* Account = nullptr;  // may be null: no cookies of an account
  std::string PageAddress;          // empty: the fetched address
  // The run's own cancel signal, owned by the run; null: none.
  const std::atomic<int>* Cancel = nullptr;
};
