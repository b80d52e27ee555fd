// The rows of the web snipe synchronisation: one per auction whose snipe the
// program and the web snipe server hold differently (or the same), made by
// comparing the server's list with the program's web snipes, and the rules
// of the commands that set their actions. Plain data; UI thread.
#pragma once
#include <string>
#include <vector>

class CAuctionList;
class CObjectList;

enum SyncAction : int {
  kSyncToWeb = 1,      // "TW -> Web": the program's snipe goes to the server
  kSyncFromWeb = 3,    // "Web -> TW": the server's snipe comes into the program
  kSyncNoChange = 5,   // "No change"
  kSyncLeftAlone = 6,  // the commands for all rows leave it (an ended auction)
};

struct SyncRow {
  int Action = kSyncNoChange;
  char ItemNumber[32] = {};
  std::string SecondText;  // how the two sides differ
  int Changed1 = 0;        // the program's side changed (cleared by a hand-set action)
  int Changed2 = 0;        // the server's side differs
  int GroupId = 0;
  std::string Title;
  // The two snipes (present flags, max bid in cents, quantity, lead).
  bool InProgram = false, OnWeb = false;
  int LocalMaxBid = 0, LocalQuantity = 0, LocalLead = 0;
  int WebMaxBid = 0, WebQuantity = 0, WebLead = 0;
  std::string WebUser;
};

// "TW -> Web", "Web -> TW", "No change", "-" for kSyncLeftAlone.
const char* SyncActionText(int action);

// Compares the server's snipes (CAuctionItem records of a get reply) with
// the program's web snipes (auctions flagged as waiting on the server or as
// changed for it) and builds one row per item number, program's order first.
// Reads the collection under lock #1 (no rows without it).
std::vector<SyncRow> BuildSyncRows(const CObjectList& webAuctions, CAuctionList& list);

// The menu commands "TW -> Web", "Web -> TW", "No change" as actions (0 for
// another id).
int SyncActionOfCommand(unsigned id);
// A hand-set action for one row (clears its first change flag).
void SetRowAction(SyncRow& row, int action);
// The same for every row whose action is not kSyncLeftAlone.
void SetActionToAll(std::vector<SyncRow>& rows, int action);
// Whether a row still calls for a transfer: an action other than 5 and 6
// and one of its change flags set.
bool RowNeedsTransfer(const SyncRow& row);
bool AnyTransferPending(const std::vector<SyncRow>& rows);
