// The words a not-done answer gives the user for a numbered lock that was
// not had in its wait (the gate's are DescribeGateBusy): one text per lock,
// so that every command says it alike.
#pragma once

inline constexpr char kDataBusyReason[] = "the auction data are in use by another task";
inline constexpr char kAccountsBusyReason[] =
    "the eBay accounts are in use by another task, so the auctions could not be given their account";
