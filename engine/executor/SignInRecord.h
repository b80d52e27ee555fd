// The subject of the sign-in requests (712 sign-in, 723 sign-in check, 729
// browser sign-in): the auction the sign-in is for and the account; either
// may be null (the account is then found from the auction, or the default
// one is used). With FreeAfterRequest the worker pool deletes the record
// when the request is done. Read only by the worker running the request.
//
// A record queued for one of the settings' accounts names it by AccountName
// (its key), never by pointer: the account may be deleted in the options
// while the request waits. The worker copies the account by that name under
// lock #5 when it runs the request; a name that is gone signs nobody in.
// Account is for an account the queuing code owns itself and keeps alive.
#pragma once
#include <string>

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
  std::string AccountName;
  int FreeAfterRequest = 0;
};
