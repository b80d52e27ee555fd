// Picks auctions one per seller, for the seller imports that should ask eBay
// about each seller once. Run under lock #1 or on the UI thread.
#pragma once

class CObjectList;

// Copies the auctions into result; with onePerSeller an auction whose seller
// equals (exactly) that of one already taken is skipped. Returns the size of
// result.
int CollectDistinctSellers(const CObjectList& auctions, CObjectList& result, int onePerSeller);
