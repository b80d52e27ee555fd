// The subject of the sign-in requests (712 sign-in, 723 sign-in check, 729
// browser sign-in): the auction the sign-in is for and the account; either
// may be null (the account is then found from the auction, or the default
// one is used). With FreeAfterRequest the worker pool deletes the record
// when the request is done. Read only by the worker running the request.
#pragma once
#include "framework/Object.h"

class CAuctionItem;
class CEbayAccount;

class CSignInRecord : public CObject {
public:
  CSignInRecord() = default;
  CSignInRecord(CAuctionItem* auction, CEbayAccount* account, int freeAfterRequest = 0)
      : Auction(auction), Account(account), FreeAfterRequest(freeAfterRequest) {}

  CAuctionItem* Auction = nullptr;
  CEbayAccount* Account = nullptr;
  int FreeAfterRequest = 0;
};
