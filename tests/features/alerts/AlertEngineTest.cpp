/*
 * Checks the alert code from its pure parts up to its threads. The pure parts are how a kind's
 * mask is resolved from the auction, group and global records, when a price or quantity condition
 * fires, and which texts each kind builds. The alert manager turns a pending alert into those
 * texts, log lines, notices and queued sound and mail tasks. TakeNextAlert hands out sounds before
 * mails, and DeliverTask reads the mail options under the settings lock. Later tests run the alert
 * thread against a fake SMTP server and a recording sound hook, post notices from another thread,
 * load and save stored settings, install default sounds, and report lost or gone listings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionNotice.h"
#include "auctions/AuctionNotifyCodes.h"
#include "base/EventLog.h"
#include "base/LockCapabilities.h"
#include "base/LogEntry.h"
#include "features/alerts/AlertManager.h"
#include "features/alerts/AlertText.h"
#include "features/alerts/DefaultAlertSounds.h"
#include "features/alerts/SmtpMailer.h"
#include "settings/AppSettings.h"
#include "settings/AlertSettingsText.h"
#include "site/Currency.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "framework/MessageWindow.h"
#include "tests/features/alerts/AlertFixture.h"
#include "tests/support/FakeSmtpServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"

namespace {
// The mail options set straight into the settings here, as a change under
// lock #5 would leave them: the copy the alert queueing looks at made again.
void PublishMail() {
  // Holds the settings lock for the whole scope, so PublishMailFacts runs as it would inside a
  // change; the tests call this after each change of eMailSendTo or eMailPlainText.
  CSettingsLockHold lock;
  GetAppSettings().PublishMailFacts();
}
}  // namespace

namespace {

// Counts exact matches only; the tests compare counts before and after an action, because the log
// still holds the lines of earlier tests.
int CountText(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

void FillAuction(CAuctionItem& a) {
  CopyItemText(a.ItemNumber, "110022003300");
  // The title holds <, >, & and quotes, so each text form shows whether it escapes them.
  CopyItemText(a.Title, "Brass <lamp> & \"shade\"");
  a.Currency = FindCurrency(1);
  // With currency 1 the price 1200 prints as "$12.00", as in the expected texts below.
  a.CurrentPrice = 1200;
  a.PreviousPrice = 0;
}

// An auction record that is own wins, and with mask 0 and Inherit 0 it suppresses the kind. With
// mask 0 and inherit on, or when not own, the group is tried, then the global record. Kinds 16, 21
// and -1 give 0 and no source.
TEST(AlertLevelsTest, ResolutionTable) {
  CAlertSettings global;
  global.Masks[1] = 0x13;
  global.Masks[3] = 0x03;
  CAlertSettings ownOff;  // own, mask 0, inherit 0: suppresses
  ownOff.Own = 1;
  ownOff.Inherit = 0;
  CAlertSettings ownOn;
  ownOn.Own = 1;
  ownOn.Masks[1] = 0x05;
  CAlertSettings ownInherit;  // own, mask 0, inherit 1: goes on
  ownInherit.Own = 1;
  CAlertSettings notOwn;  // own 0: skipped whatever its masks
  notOwn.Masks[1] = 0x21;
  CAlertSettings group;
  group.Own = 1;
  group.Masks[1] = 0x07;
  const struct {
    const char* name;
    int kind;
    const CAlertSettings* auction;
    const CAlertSettings* group;
    int mask;
    const CAlertSettings* from;
  } rows[] = {
      {"auction suppresses", 1, &ownOff, &group, 0, &ownOff},
      {"auction's own mask", 1, &ownOn, &group, 0x05, &ownOn},
      {"auction inherits from group", 1, &ownInherit, &group, 0x07, &group},
      {"auction not own: group", 1, &notOwn, &group, 0x07, &group},
      {"no group: global", 1, &notOwn, nullptr, 0x13, &global},
      {"group inherits: global", 3, nullptr, &group, 0x03, &global},
      {"global zero", 4, nullptr, nullptr, 0, &global},
      {"kind without row", 16, nullptr, nullptr, 0, nullptr},
      {"kind out of range", 21, nullptr, nullptr, 0, nullptr},
      {"negative kind", -1, nullptr, nullptr, 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set to &global before each call, so a row that expects nullptr shows the function itself
    // cleared it.
    const CAlertSettings* from = &global;
    EXPECT_EQ(ResolveAlertMask(row.kind, row.auction, row.group, global, &from), row.mask);
    EXPECT_EQ(from, row.from);
  }
}

// Direction 0 fires only on a fall from above the threshold to at or below it: 1200 to 1000 fires,
// but 1000 to 900 does not, because it started at 1000. Direction 1 mirrors this upwards (900 to
// 1000 fires, 1000 to 1200 does not), and direction 2 fires in no row.
TEST(AlertLevelsTest, ConditionTable) {
  const struct {
    int direction;
    uint32_t threshold;
    int previous, current;
    bool fires;
  } rows[] = {
      {0, 1000, 1200, 1000, true}, {0, 1000, 1200, 900, true},   {0, 1000, 1000, 900, false},
      {0, 1000, 900, 800, false},  {0, 1000, 900, 1200, false},  {1, 1000, 900, 1000, true},
      {1, 1000, 900, 1200, true},  {1, 1000, 1000, 1200, false}, {1, 1000, 1200, 900, false},
      {2, 1000, 1200, 900, false}, {2, 1000, 900, 1200, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ConditionCrossed(row.direction, row.threshold, row.previous, row.current), row.fires)
        << row.direction << " " << row.previous << "->" << row.current;
}

// Prices are in cents, so 1000 and 1250 print as "$10.00 -> $12.50". The HTML form escapes the
// title and writes & in the link as &amp;, while the plain form keeps both raw. For every kind but
// 1 the plain form names the item by number instead of a link, and the ends-in kinds print the
// minutes argument, 10.
TEST(AlertTextTest, EveryKindsTexts) {
  AlertFacts f;
  f.ItemNumber = "123";
  f.Title = "A<b>&c";
  f.Symbol = "$";
  f.CurrentPrice = 1250;
  f.PreviousPrice = 1000;
  f.Quantity = 3;
  f.PreviousQuantity = 5;
  f.BidCount = 7;
  f.PreviousBidCount = 0;
  f.SoldCount = 2;
  f.PreviousSoldCount = 1;
  const std::string link = "http://www.ebay.com/itm/-/123?ViewItem=&amp;item=123";
  const std::string plainLink = "http://www.ebay.com/itm/-/123?ViewItem=&item=123";
  const std::string reason = "Bid unsuccessful: program/computer was offline, or auction ended early.";
  const struct {
    int kind;
    const char* name;
    std::string shortText, html, plain;
  } rows[] = {
      {1, "Won", "Won ( $10.00 -> $12.50 )  ",
       "Won ( $10.00 -> $12.50 ) <br> ( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Won ( $10.00 -> $12.50 ) <br> ( <a href=\"" + plainLink + "\">123</a> A<b>&c) "},
      {2, "Lost", "Lost ( $10.00 -> $12.50 )  " + reason,
       "Lost ( $10.00 -> $12.50 ) <br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c)<br>" + reason +
           " ",
       "Lost ( $10.00 -> $12.50 )  123 A<b>&c " + reason},
      {3, "Out", "Out ( $10.00 -> $12.50 )  ",
       "Out ( $10.00 -> $12.50 ) <br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Out ( $10.00 -> $12.50 )  123 A<b>&c"},
      {10, "Cond", "Cond ( $10.00 -> $12.50 )  ",
       "Cond ( $10.00 -> $12.50 ) <br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Cond ( $10.00 -> $12.50 )  123 A<b>&c"},
      {9, "Qty", "Qty ( 5 -> 3)  ", "Qty ( 5 -> 3) <br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Qty ( 5 -> 3)  123 A<b>&c"},
      {14, "Sold", "Sold ( 1 -> 2)  ",
       "Sold ( 1 -> 2) <br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Sold ( 1 -> 2)  123 A<b>&c"},
      {15, "Bids", "Bids ( 7 )  ", "Bids ( 7 ) <br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Bids ( 7 )  123 A<b>&c"},
      {6, "x", "Auction ends in 10 minutes ",
       "Auction ends in 10 minutes<br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Auction ends in 10 minutes 123 A<b>&c"},
      {7, "x", "Auction ends in 10 minutes watched ",
       "Auction ends in 10 minutes watched<br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Auction ends in 10 minutes watched 123 A<b>&c"},
      {8, "x", "Auction  ends in 10 minutes no bid placed ",
       "Auction ends in 10 minutes no bid placed<br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Auction ends in 10 minutes no bid placed 123 A<b>&c"},
      {12, "x", "Auction  ends in 10 minutes flagged ",
       "Auction ends in 10 minutes flagged<br>( <a href=\"" + link + "\">123</a> A&lt;b&gt;&amp;c) ",
       "Auction ends in 10 minutes flagged 123 A<b>&c"},
      {11, "x", "", "", ""},
      {16, "x", "", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    AlertTexts texts;
    // The return value is true exactly when a short text was built; kinds 11 and 16 build no text
    // in any form.
    EXPECT_EQ(BuildAlertTexts(row.kind, row.name, 10, f, texts), !row.shortText.empty());
    EXPECT_EQ(texts.Short, row.shortText);
    EXPECT_EQ(texts.Html, row.html);
    EXPECT_EQ(texts.Plain, row.plain);
  }
  // The price part alone when the price did not change or there is no previous one.
  f.PreviousPrice = 1250;
  AlertTexts texts;
  BuildAlertTexts(4, "P", 10, f, texts);
  EXPECT_EQ(texts.Short, "P ( $12.50 )  ");
  f.PreviousPrice = 0;
  BuildAlertTexts(5, "P", 10, f, texts);
  EXPECT_EQ(texts.Short, "P ( $12.50 )  ");
  // Quantity kind 9 follows the same rule: previous 3 and current 3 print the one number.
  f.PreviousQuantity = 3;
  BuildAlertTexts(9, "Q", 10, f, texts);
  EXPECT_EQ(texts.Short, "Q ( 3 )  ");
}

// The reason appears only when there is no prepared bid, no own high bid and no pending web snipe;
// any one of these drops it. In these rows it never exceeds 88 characters.
TEST(AlertTextTest, LostReasonOnlyWithoutPreparedBidHighBidderOrWebSnipe) {
  const struct {
    bool prepared, high, web;
    bool reason;
  } rows[] = {{false, false, false, true},
              {true, false, false, false},
              {false, true, false, false},
              {false, false, true, false}};
  for (const auto& row : rows) {
    AlertFacts f;
    f.HasPreparedBid = row.prepared;
    f.OwnHighBidder = row.high;
    f.WebSnipePending = row.web;
    EXPECT_EQ(!LostAlertReason(f).empty(), row.reason);
    EXPECT_LE(LostAlertReason(f).size(), 88u);
  }
}

class AlertEngineTest : public AlertFixture {};

// An auction that is not own takes the global 0x13. Once it is own with Inherit 0 and mask 0 it
// gives 0, and the auction's own Own and Inherit values are written to out.
TEST_F(AlertEngineTest, AuctionLevelsThroughTheRecord) {
  CAuctionItem a;
  FillAuction(a);
  GetGlobalAlertSettings().Masks[1] = 0x13;
  EXPECT_EQ(GetAlertSetting(1, &a, nullptr), 0x13);
  a.AlertSettings.Own = 1;
  a.AlertSettings.Inherit = 0;
  CAlertSettings out;
  EXPECT_EQ(GetAlertSetting(1, &a, &out), 0);
  EXPECT_EQ(out.Own, 1);
  EXPECT_EQ(out.Inherit, 0);
}

// With the price mask at 0, a price change on an auction with FlagId 2 is raised as kind 13, whose
// mask 0x11 delivers it; the text shows the move from PreviousPrice 1000 to 1200.
TEST_F(AlertEngineTest, PriceChangeOnAFlaggedAuctionFallsToFlaggedKind) {
  CAlertSettings& global = GetGlobalAlertSettings();
  global.Masks[4] = 0;
  global.Masks[13] = 0x11;
  CAuctionItem a;
  FillAuction(a);
  a.FlagId = 2;
  a.PreviousPrice = 1000;
  a.PendingAlert = 4;
  EXPECT_EQ(GetAlertManager().RaisePendingAlert(&a), 1);
  EXPECT_EQ(a.AlertValue, 13);
  EXPECT_EQ(a.AlertText, "Alert - price change (flagged) ( $10.00 -> $12.00 )  ");
  EXPECT_EQ(a.PendingAlert, 0);
  EXPECT_EQ(GetAlertManager().RaisePendingAlert(&a), 0);  // nothing pending any more
}

// Called with kind 5 but raised as kind 10 when the price condition fires. With direction 0 and
// threshold 1000, only a fall from above 1000 to 1000 or less fires, so 1000 to 900 and 1200 to
// 1200 return 0 and leave AlertValue at 0.
TEST_F(AlertEngineTest, PriceConditionThroughFormatAlertText) {
  CAlertSettings& global = GetGlobalAlertSettings();
  global.Masks[10] = 0x11;
  global.PriceDirection = 0;
  global.PriceThreshold = 1000;
  const struct {
    int previous, current;
    bool fires;
  } rows[] = {{1200, 1000, true}, {1200, 900, true}, {1000, 900, false}, {1200, 1200, false}};
  for (const auto& row : rows) {
    CAuctionItem a;
    FillAuction(a);
    a.PreviousPrice = row.previous;
    a.CurrentPrice = row.current;
    EXPECT_EQ(GetAlertManager().FormatAlertText(5, &a), row.fires ? 1 : 0)
        << row.previous << "->" << row.current;
    EXPECT_EQ(a.AlertValue, row.fires ? 10 : 0);
  }
}

TEST_F(AlertEngineTest, QuantityConditionNeedsAChangeAcrossTheThreshold) {
  CAlertSettings& global = GetGlobalAlertSettings();
  global.Masks[9] = 0x11;
  global.QuantityDirection = 0;
  global.QuantityThreshold = 2;
  const struct {
    int direction, previous, current;
    bool fires;
  } rows[] = {{0, 5, 2, true}, {0, 2, 2, false}, {0, 2, 1, false},
              {1, 1, 2, true}, {1, 3, 3, false}, {7, 3, 3, true}};  // other directions leave the mask
  for (const auto& row : rows) {
    // All rows share the global record, so each row sets its direction again before building.
    global.QuantityDirection = static_cast<uint8_t>(row.direction);
    CAuctionItem a;
    FillAuction(a);
    a.PreviousQuantity = row.previous;
    a.Quantity = row.current;
    EXPECT_EQ(GetAlertManager().FormatAlertText(9, &a), row.fires ? 1 : 0)
        << row.direction << ": " << row.previous << "->" << row.current;
  }
}

// Kind 11 has a mask, a sound file and a mail address here, yet it queues nothing, logs nothing
// and leaves AlertText empty.
TEST_F(AlertEngineTest, ScheduledImportKindDeliversNothing) {
  GetGlobalAlertSettings().Masks[11] = 0x37;
  GetAlertKinds()[14].SoundFile[0] = 'x';
  GetAlertKinds()[14].SoundFile[1] = '\0';
  CopyItemText(GetAppSettings().eMailSendTo, "to@example.test");
  PublishMail();
  const size_t logged = LogTexts(1).size();
  CAuctionItem a;
  FillAuction(a);
  GetAlertManager().FormatAlertText(11, &a);
  EXPECT_EQ(GetAlertManager().QueuedCount(), 0);
  EXPECT_EQ(LogTexts(1).size(), logged);
  EXPECT_EQ(a.AlertText, "");
}

// QueueAlert takes the kind's row index, whether to play and whether to mail. Row 0 with mail only
// and row 2 with sound only give one task each, and the sound uses row 2's file.
TEST_F(AlertEngineTest, QueueTakesSoundFirstAndMuteQueuesNoSound) {
  CAppSettings& settings = GetAppSettings();
  CopyItemText(settings.eMailSendTo, "to@example.test");
  PublishMail();
  CAlertSettings& global = GetGlobalAlertSettings();
  global.Masks[1] = 0x07;
  global.Masks[3] = 0x07;
  std::snprintf(GetAlertKinds()[0].SoundFile, 260, "%s", "C:\\won.wav");
  std::snprintf(GetAlertKinds()[2].SoundFile, 260, "%s", "C:\\outbid.wav");
  CAuctionItem a;
  FillAuction(a);
  // A mail task first, then a sound task: the sound is taken first.
  ASSERT_EQ(GetAlertManager().QueueAlert(0, false, true, "s", "l", &a), 1);
  ASSERT_EQ(GetAlertManager().QueueAlert(2, true, false, "s", "l", &a), 1);
  std::unique_ptr<CAlertTask> first(GetAlertManager().TakeNextAlert());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Kind, CAlertTask::kSound);
  EXPECT_EQ(first->Target, "C:\\outbid.wav");
  std::unique_ptr<CAlertTask> second(GetAlertManager().TakeNextAlert());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Kind, CAlertTask::kMail);
  EXPECT_EQ(second->Target, "to@example.test");
  EXPECT_EQ(second->LongText, "<html><body>l</body></html>");
  EXPECT_EQ(GetAlertManager().TakeNextAlert(), nullptr);

  // With AlertMute at 1, FormatAlertText for kind 1 queues only the mail, even though row 0 has a
  // sound file and the mask is 0x07.
  settings.AlertMute = 1;
  EXPECT_EQ(GetAlertManager().FormatAlertText(1, &a), 1);
  std::unique_ptr<CAlertTask> only(GetAlertManager().TakeNextAlert());
  ASSERT_TRUE(only);
  EXPECT_EQ(only->Kind, CAlertTask::kMail);
  EXPECT_EQ(GetAlertManager().TakeNextAlert(), nullptr);

  // Plain text: the long text is the plain form without the HTML wrapper.
  settings.AlertMute = 0;
  // PublishMail is called again so the queueing sees eMailPlainText; the expected long text is
  // then the short text, the item number and the raw title.
  settings.eMailPlainText = 1;
  PublishMail();
  EXPECT_EQ(GetAlertManager().FormatAlertText(3, &a), 1);
  std::unique_ptr<CAlertTask> sound(GetAlertManager().TakeNextAlert());
  std::unique_ptr<CAlertTask> mail(GetAlertManager().TakeNextAlert());
  ASSERT_TRUE(sound && mail);
  EXPECT_EQ(sound->Kind, CAlertTask::kSound);
  EXPECT_EQ(mail->LongText, "Alert - outbid ( $12.00 )  110022003300 Brass <lamp> & \"shade\"");
}

namespace {
// The item number of the last log entry of the mail category with text.
std::string LastMailLineItem(const char* text) {
  std::string item = "<none>";
  CEventLog& log = GetEventLog();
  if (!log.Lock(kLockEventLog)) return item;
  for (CObject* object : log) {
    auto* entry = static_cast<CLogEntry*>(object);
    if (entry->Category == 128 && std::strcmp(entry->Text, text) == 0) item = entry->ItemNumber;
  }
  log.Unlock(kLockEventLog);
  return item;
}
}  // namespace

// A queued task waits while its auction may be deleted: it keeps the item
// number, and its log line names the auction only while the number still
// names one in the list.
TEST_F(AlertEngineTest, AQueuedTaskKeepsItsAuctionsNumber) {
  CAppSettings& settings = GetAppSettings();
  CopyItemText(settings.eMailSendTo, "to@example.test");
  PublishMail();
  settings.eMailServer[0] = '\0';  // the delivery stops at the settings, with a line
  CAuctionItem a;
  FillAuction(a);
  CAuctionList& list = GetAuctionList();
  // The auction is put in the list so the log line can carry its number; the task itself keeps the
  // number either way.
  ListedOf(list).Add(&a);
  ASSERT_EQ(GetAlertManager().QueueAlert(0, false, true, "s", "l", &a), 1);
  std::unique_ptr<CAlertTask> task(GetAlertManager().TakeNextAlert());
  ASSERT_TRUE(task);
  EXPECT_EQ(task->ItemNumber, "110022003300");
  const char* line = "Send email error: please enter email settings";
  CSmtpMailer mailer;
  // With no server set, delivery stops at the settings check and writes one mail line that names
  // the item.
  GetAlertManager().DeliverTask(*task, mailer);
  EXPECT_EQ(LastMailLineItem(line), "110022003300");
  // The auction leaves the list before the task is delivered again.
  ListedOf(list).DetachAt(ListedOf(list).IndexOf(&a));
  GetAlertManager().DeliverTask(*task, mailer);
  // The task still holds the same number, but with the auction gone from the list the line is
  // written with an empty item number.
  EXPECT_EQ(LastMailLineItem(line), "");
}

// The alert thread takes the mail options whole under lock #5 when it
// sends: while the e-mail set-up holds the lock and changes them, the
// delivery waits and then sends with the new options, never with a server
// read before the change and the rest after it.
TEST_F(AlertEngineTest, AMailIsSentWithTheMailOptionsCopiedWholeUnderTheSettingsLock) {
  CAppSettings& settings = GetAppSettings();
  CopyItemText(settings.eMailSendTo, "to@example.test");
  PublishMail();
  CopyItemText(settings.eMailSendFrom, "from@example.test");
  settings.eMailServer[0] = '\0';
  settings.eMailServerPort = 25;
  CAuctionItem a;
  FillAuction(a);
  ASSERT_EQ(GetAlertManager().QueueAlert(0, false, true, "s", "l", &a), 1);
  std::unique_ptr<CAlertTask> task(GetAlertManager().TakeNextAlert());
  ASSERT_TRUE(task);
  const char* unset = "Send email error: please enter email settings";
  const int unsetBefore = LogLinesWith(unset);
  const int sendErrorsBefore = LogLinesWith("Send email error : ");
  std::atomic<bool> delivered{false};
  std::thread deliverer;
  // Taken before the thread starts, so the delivery meets a held lock from its first step.
  ASSERT_TRUE(AcquireLock(kLockSettings));
  deliverer = std::thread([&] {
    CSmtpMailer mailer;
    GetAlertManager().DeliverTask(*task, mailer);
    delivered = true;
  });
  ::Sleep(300);
  // Read before the change: false here means the delivery had not ended after 300 ms while the
  // lock was held.
  const bool deliveredWhileHeld = delivered.load();
  // The set-up's change, made whole under the lock: a server on a port that
  // refuses at once.
  CopyItemText(settings.eMailServer, "127.0.0.1");
  settings.eMailServerPort = 9;
  ReleaseLock(kLockSettings);
  deliverer.join();
  EXPECT_FALSE(deliveredWhileHeld) << "the delivery waited for the settings lock";
  // No new unset-settings line means the delivery never read the empty server from before the
  // change; exactly one new send error means it used the new server.
  EXPECT_EQ(LogLinesWith(unset), unsetBefore) << "no delivery read the server before the change";
  EXPECT_EQ(LogLinesWith("Send email error : "), sendErrorsBefore + 1) << LogTextsWith("Send email");
}

// Another thread holds the alert queue lock throughout, so QueueAlert fails to get it and returns
// 0; after the release the queue is still empty, so nothing was queued late.
TEST_F(AlertEngineTest, QueueLockTimeOutQueuesNothing) {
  std::atomic<int> held{0};
  std::atomic<int> release{0};
  std::thread holder([&] {
    held = LockAlertQueue();
    while (release.load() == 0) ::Sleep(10);
    // held is nonzero only if LockAlertQueue succeeded, and only then is the lock given back.
    if (held) UnlockAlertQueue();
  });
  while (held.load() == 0) ::Sleep(10);
  CAuctionItem a;
  FillAuction(a);
  EXPECT_EQ(GetAlertManager().QueueAlert(0, true, true, "s", "l", &a), 0);
  release = 1;
  holder.join();
  EXPECT_EQ(GetAlertManager().QueuedCount(), 0);
}

// A record stored with marker '0' is migrated on load: Masks[1] 0x03 gains 0x10 and reads 0x13,
// Masks[2] 0x13 already has it, and the marker becomes '1'. A missing sound file falls back to
// Won.wav in the settings folder, and a 300-character one is cut to 255.
TEST_F(AlertEngineTest, LoadMigratesTheMarkerAndTakesDefaults) {
  const char* section = "Options\\AlertsTest";
  DeleteProfileValueEx(section, "DefAlert");
  DeleteProfileValueIdx(section, "AlertFile", 0);
  CAlertSettings stored;
  stored.Masks[1] = 0x03;
  stored.Masks[2] = 0x13;
  stored.Marker = '0';
  char text[256];
  FormatAlertSettings(stored, text, sizeof(text));
  // Index 40 of the formatted record holds the marker; the check makes sure the stored text really
  // carries the old one.
  ASSERT_EQ(text[40], '0');
  WriteProfileStringEx(section, "DefAlert", text);
  WriteProfileStringIdx(section, "AlertFile", 1, std::string(300, 'p').c_str());
  WriteProfileIntIdx(section, "AlertEndTime", 6, 25);
  LoadAlertSettings(section);
  const CAlertSettings& global = GetGlobalAlertSettings();
  EXPECT_EQ(global.Masks[1], 0x13);
  EXPECT_EQ(global.Masks[2], 0x13);
  EXPECT_EQ(global.Marker, '1');
  EXPECT_EQ(std::string(GetAlertKinds()[0].SoundFile), GetAppSettings().GetSettingsFolder() + "\\Won.wav");
  EXPECT_EQ(std::string(GetAlertKinds()[1].SoundFile), std::string(255, 'p'));
  EXPECT_EQ(FindAlertKind(6)->MinutesBeforeEnd, 25);
  // Saved and loaded again: the marker stays '1' and the bits are not added twice.
  GetGlobalAlertSettings().Masks[1] = 0x03;
  // Saved with marker '1', the record loads back unchanged, so 0x03 stays 0x03; SaveAlertSettings
  // also writes ExportAlert 1.
  ASSERT_EQ(SaveAlertSettings(section), 1);
  LoadAlertSettings(section);
  EXPECT_EQ(GetGlobalAlertSettings().Masks[1], 0x03);
  EXPECT_EQ(GetProfileIntEx(section, "ExportAlert", 0), 1);
  // No stored record: the defaults of the kinds table.
  DeleteProfileValueEx(section, "DefAlert");
  // Reset clears what the earlier loads left, so the values below come only from loading with no
  // stored record.
  GetGlobalAlertSettings().Reset();
  LoadAlertSettings(section);
  EXPECT_EQ(GetGlobalAlertSettings().Masks[1], 0x13);
  EXPECT_EQ(GetGlobalAlertSettings().Masks[4], 0x03);
  EXPECT_EQ(GetGlobalAlertSettings().Masks[9], 0x02);
  EXPECT_EQ(GetGlobalAlertSettings().Masks[5], 0);
  FormatAlertSettings(CAlertSettings(), text, sizeof(text));
  EXPECT_EQ(std::strlen(text), 103u);
}

}  // namespace

namespace {

// Paths the sound hook was asked to play, in order; the alert thread writes them, hence the mutex.
std::vector<std::string> g_played;
std::mutex g_playedMutex;

void RecordSound(const char* path) {
  std::lock_guard<std::mutex> lock(g_playedMutex);
  g_played.push_back(path);
}

size_t PlayedCount() {
  std::lock_guard<std::mutex> lock(g_playedMutex);
  return g_played.size();
}

// Pumps this thread's messages until done() or about 20 s have passed.
template <typename Done>
bool PumpUntil(Done done) {
  // Runs up to 2000 rounds of 10 ms each; done() is asked once more at the end, so a state reached
  // in the last round still counts.
  for (int i = 0; i < 2000 && !done(); ++i) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(10);
  }
  return done();
}

// One kind 1 alert with mask 0x17 goes through the alert thread. The recording hook plays row 0's
// sound, the fake server gets one HTML mail, the log gains the short text and a mail line, and the
// grid window is told once which row to redraw. Missing settings, a refused recipient and a
// recovered server then each show that the thread carries on.
TEST_F(AlertEngineTest, AlertThreadPlaysTheSoundSendsTheMailAndLogs) {
  FakeSmtpServer server;
  ASSERT_TRUE(server.Start());
  {
    std::lock_guard<std::mutex> lock(g_playedMutex);
    g_played.clear();
  }
  GetAlertServices().PlaySoundFile = &RecordSound;
  int redraws = 0;
  std::string redrawn;
  CMessageWindow grid([&](UINT msg, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
    // Only notices with this code are counted; lp carries the notice, and TakeAuctionNotice hands
    // it over to the handler.
    if (msg == WM_AUCTION_NOTIFY && wp == 58) {
      // The row to redraw is named by number (the grid owns the notice).
      const std::unique_ptr<AuctionNotice> notice = TakeAuctionNotice(reinterpret_cast<void*>(lp));
      if (notice != nullptr) redrawn = notice->ItemNumber;
      ++redraws;
      *handled = true;
    }
    return 0;
  });
  ASSERT_TRUE(grid.Create("grid"));
  GetAlertManager().Init(nullptr, nullptr);
  GetAlertManager().SetWindows(nullptr, grid.m_hWnd);
  CAppSettings& settings = GetAppSettings();
  CopyItemText(settings.eMailServer, "127.0.0.1");
  settings.eMailServerPort = server.Port();
  CopyItemText(settings.eMailSendFrom, "from@example.test");
  CopyItemText(settings.eMailSendTo, "to@example.test");
  PublishMail();
  settings.eMailUseAuth = 0;
  settings.eMailUseSSL = 0;
  GetGlobalAlertSettings().Masks[1] = 0x17;
  std::snprintf(GetAlertKinds()[0].SoundFile, 260, "%s", "C:\\Won.wav");

  // Cleared before the start so the new thread does not see an exit left set by an earlier test.
  ClearProgramExit();
  ASSERT_EQ(GetAlertManager().StartAlertThread(), 0);
  CAuctionItem a;
  FillAuction(a);
  const std::string shortText = "Alert - auction won ( $12.00 )  ";
  const int before = CountText(LogTexts(1), shortText);
  const int mailsBefore = CountText(LogTexts(128), "Send alert email : " + shortText);
  ASSERT_EQ(GetAlertManager().FormatAlertText(1, &a), 1);
  EXPECT_TRUE(PumpUntil([&] {
    return PlayedCount() == 1 && server.Messages().size() == 1 &&
           CountText(LogTexts(128), "Send alert email : " + shortText) == mailsBefore + 1 && redraws == 1;
  }));
  EXPECT_EQ(PlayedCount(), 1u);
  EXPECT_EQ(g_played.empty() ? "" : g_played[0], "C:\\Won.wav");
  ASSERT_EQ(server.Messages().size(), 1u);
  const std::string& mail = server.Messages()[0];
  EXPECT_NE(mail.find("Subject: Tarnwick alert message\r\n"), std::string::npos);
  EXPECT_NE(mail.find("From: Tarnwick <from@example.test>\r\n"), std::string::npos);
  // The mail body escapes the title fully, with the quotes written as &quot;.
  EXPECT_NE(mail.find("Brass &lt;lamp&gt; &amp; &quot;shade&quot;"), std::string::npos);
  EXPECT_NE(mail.find("Content-Type: text/html"), std::string::npos);
  EXPECT_EQ(CountText(LogTexts(1), shortText), before + 1);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(redrawn, a.ItemNumber);

  // Missing mail settings: a log line, and the thread goes on.
  settings.eMailServer[0] = '\0';
  const std::string missing = "Send email error: please enter email settings";
  const int missingBefore = CountText(LogTexts(128), missing);
  ASSERT_EQ(GetAlertManager().FormatAlertText(1, &a), 1);
  EXPECT_TRUE(PumpUntil(
      [&] { return CountText(LogTexts(128), missing) == missingBefore + 1 && PlayedCount() == 2; }));
  EXPECT_EQ(CountText(LogTexts(128), missing), missingBefore + 1);

  // A refusing server: the error text is logged and the next alert still goes.
  CopyItemText(settings.eMailServer, "127.0.0.1");
  SmtpScript refuse;
  // The fake server answers RCPT with 550, so the mail fails after the recipient and the error
  // text is logged; the empty script set later restores normal replies for the next alert.
  refuse.replies["RCPT"] = "550 no\r\n";
  server.SetScript(refuse);
  const std::string refused = "Send email error : Server returned error after sending RCPT TO.";
  const int refusedBefore = CountText(LogTexts(128), refused);
  ASSERT_EQ(GetAlertManager().FormatAlertText(1, &a), 1);
  EXPECT_TRUE(PumpUntil([&] { return CountText(LogTexts(128), refused) == refusedBefore + 1; }));
  server.SetScript(SmtpScript());
  ASSERT_EQ(GetAlertManager().FormatAlertText(1, &a), 1);
  EXPECT_TRUE(PumpUntil([&] { return server.Messages().size() == 2; }));

  // Stopped the same way as the worker pool: the exit is signalled, the thread is stopped, and the
  // signal is cleared for the next test.
  SignalProgramExit();
  GetAlertManager().StopAlertThread();
  EXPECT_FALSE(GetAlertManager().IsThreadRunning());
  ClearProgramExit();
}

}  // namespace

namespace {

std::vector<std::string> g_balloons;
// g_balloons needs no lock because the test expects RecordBalloon to run only on the UI thread,
// which g_balloonThread checks.
DWORD g_balloonThread = 0;

void RecordBalloon(const char* text, const char*) {
  g_balloons.push_back(text);
  g_balloonThread = ::GetCurrentThreadId();
}

// FormatAlertText on another thread does not call the balloon or log hooks itself. It posts to the
// alert window, and they run on this thread when it pumps; pooled messages are given back by the
// window that takes them.
TEST_F(AlertEngineTest, AnotherThreadsNoticesArePostedAndReachTheUiThread) {
  g_balloons.clear();
  GetAlertServices().ShowBalloon = &RecordBalloon;
  std::vector<std::string> lines;
  CMessageWindow alertWindow([&](UINT msg, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
    if (msg != WM_UI_MESSAGE) return 0;
    *handled = true;
    auto* message = reinterpret_cast<CUiMessage*>(lp);
    // Code 3 carries a log entry in Data, and its text is the short alert text.
    if (wp == 3) lines.push_back(static_cast<CLogEntry*>(message->Data)->Text);
    if (message->Pooled) ReleaseUiMessage(message);
    return 0;
  });
  ASSERT_TRUE(alertWindow.Create("alerts"));
  GetAlertManager().Init(nullptr, nullptr);
  GetAlertManager().SetWindows(alertWindow.m_hWnd, nullptr);
  GetGlobalAlertSettings().Masks[3] = 0x31;
  CAuctionItem a;
  FillAuction(a);
  int result = 0;
  std::thread other([&] { result = GetAlertManager().FormatAlertText(3, &a); });
  other.join();  // it never waited for this (the UI) thread
  EXPECT_EQ(result, 1);
  // Nothing has been shown yet after join, so the balloon was posted rather than called from the
  // other thread.
  EXPECT_TRUE(g_balloons.empty());
  EXPECT_TRUE(PumpUntil([&] { return g_balloons.size() == 1 && lines.size() == 1; }));
  ASSERT_EQ(g_balloons.size(), 1u);
  // The balloon joins the short text and "number title" with a newline.
  EXPECT_EQ(g_balloons[0], "Alert - outbid ( $12.00 )  \n110022003300 Brass <lamp> & \"shade\"");
  EXPECT_EQ(g_balloonThread, ::GetCurrentThreadId());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Alert - outbid ( $12.00 )  ");
}

}  // namespace

// Every default sound is deleted and a user file is put at Won.wav. Init then writes each missing
// default as a WAV file longer than a 44-byte header with RIFF and WAVE fmt marks, and leaves the
// user's file as it was.
TEST_F(AlertEngineTest, StartUpInstallsEveryDefaultSoundAndKeepsTheUsersOwn) {
  const std::string folder = GetAppSettings().GetSettingsFolder();
  const std::string own = folder + "\\Won.wav";
  for (int i = 0; i < kAlertKindRows; ++i)
    ::DeleteFileA((folder + "\\" + GetAlertKinds()[i].DefaultSoundFile).c_str());
  ASSERT_TRUE(WriteWholeFile(own, "the user's own"));
  GetAlertManager().Init(nullptr, nullptr);
  for (int i = 0; i < kAlertKindRows; ++i) {
    const AlertKind& row = GetAlertKinds()[i];
    const std::string path = folder + "\\" + row.DefaultSoundFile;
    if (path == own) continue;
    const std::string bytes = ReadWholeFile(path);
    ASSERT_GT(bytes.size(), 44u) << row.DefaultSoundFile;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << row.DefaultSoundFile;
  }
  EXPECT_EQ(ReadWholeFile(own), "the user's own");
  EXPECT_EQ(InstallDefaultAlertSounds(folder), 0) << "nothing is missing the second time";
}

TEST_F(AlertEngineTest, LostAfterABidWentOutGivesNoOfflineReason) {
  // Once the bid has gone out its prepared form is cleared; the answer of
  // eBay's bid page still marks the auction as bid on.
  GetGlobalAlertSettings().Masks[2] = 0x11;
  // With neither a ready prepared bid nor BidSubmitted the offline reason appears, and either one
  // alone drops it; the price move from 1000 to 3050 reads "$10.00 -> $30.50" in every row.
  const struct {
    int prepared;
    int submitted;
    bool offline;
  } rows[] = {{0, 0, true}, {kPreparedBidReady, 0, false}, {0, 1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.prepared) + "/" + std::to_string(row.submitted));
    CAuctionItem a;
    FillAuction(a);
    a.PreviousPrice = 1000;
    a.CurrentPrice = 3050;
    a.PreparedResult = row.prepared;
    a.BidSubmitted = row.submitted;
    a.PendingAlert = kAlertLost;
    EXPECT_EQ(GetAlertManager().RaisePendingAlert(&a), 1);
    EXPECT_EQ(a.AlertText.find("offline") != std::string::npos, row.offline) << a.AlertText;
    EXPECT_EQ(a.AlertText.find("Alert - auction lost ( $10.00 -> $30.50 )"), 0u) << a.AlertText;
  }
}

// The mark that a bid went out is not kept in the auction file: after a
// restart the state and flags the file keeps say whether one did, even when
// the end's page no longer names the user as the high bidder.
TEST_F(AlertEngineTest, LostAfterARestartIsOfflineOnlyWhereTheFileSaysNoBidWentOut) {
  // After the write and parse, only State and ItemFlags decide. A pending state, or outbid without
  // the own-high-bidder flag, gives the offline reason; the rival high bidder set below changes
  // none of the rows.
  GetGlobalAlertSettings().Masks[2] = 0x11;
  const struct {
    int state;
    int flags;
    bool offline;
  } rows[] = {
      {kStateHighBidder, kItemOwnHighBidder, false},  // the bid's answer: high bidder
      {kStateBidPlaced, 0, false},
      {kStateOutbid, kItemOwnHighBidder, false},  // was the high bidder, then outbid
      {kStatePending, 0, true},                   // the snipe never went out
      {kStateOutbid, 0, true},                    // the bid time passed, nothing says a bid went out
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.state) + "/" + std::to_string(row.flags));
    CAuctionItem before;
    FillAuction(before);
    CopyItemText(before.BidUserId, "sniper");
    before.SnipeKind = kSnipeAtBidTime;
    before.MaxBid = 2000;
    before.State = row.state;
    before.ItemFlags = row.flags;
    before.BidSubmitted = 1;  // the run before knew; the file does not keep it
    std::string line;
    WriteAuctionLine(line, before, 1);

    CAuctionItem a;
    ASSERT_EQ(ParseAuctionLine(line, a), kLineRead);
    // The end's page: a rival is the high bidder.
    a.SetIsHighBidder(0);
    a.SetHighBidderEx("rival", 0);
    a.PreviousPrice = 1000;
    a.CurrentPrice = 3050;
    a.SetState(kStateLost, 0, 0);
    a.PendingAlert = kAlertLost;
    EXPECT_EQ(GetAlertManager().RaisePendingAlert(&a), 1);
    EXPECT_EQ(a.AlertText.find("offline") != std::string::npos, row.offline) << a.AlertText;
  }
}

// The amount in the reason depends on the snipe kind: a snipe names MaxBid 1600 as "$16.00", and a
// Buy It Now names BuyItNowPrice 2500 as "$25.00". The return value is 1 only where the lost mask
// delivers, and the delivered line starts with the lost text at the current price, "$12.00".
TEST_F(AlertEngineTest, ARemovedListingsSnipeIsToldAsLostOrInTheLogAlone) {
  // The reason names the auction, the amount and the removal; with lost
  // alerts off the user still reads it, in one log line.
  const struct {
    int lostMask;
    int snipeKind;
    int maxBid;
    const char* reason;
    int delivered;
  } rows[] = {
      {0x13, kSnipeAtBidTime, 1600,
       "Snipe of $16.00 on 110022003300 not placed: eBay no longer has this listing.", 1},
      {0, kSnipeAtBidTime, 1600,
       "Snipe of $16.00 on 110022003300 not placed: eBay no longer has this listing.", 0},
      {0x11, kSnipeBuyItNow, 0,
       "Buy It Now of $25.00 on 110022003300 not made: eBay no longer has this listing.", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reason);
    // With mask 0 the call returns 0, yet the row still expects one log line carrying the reason.
    GetGlobalAlertSettings().Masks[2] = static_cast<uint8_t>(row.lostMask);
    CAuctionItem a;
    FillAuction(a);
    a.SnipeKind = row.snipeKind;
    a.MaxBid = row.maxBid;
    a.BuyItNowPrice = 2500;
    const size_t before = LogTexts(1).size();
    EXPECT_EQ(GetAlertManager().RaiseListingRemovedAlert(&a), row.delivered);
    const std::vector<std::string> logged = LogTexts(1);
    ASSERT_EQ(logged.size(), before + 1) << "one line either way";
    EXPECT_NE(logged.back().find(row.reason), std::string::npos) << logged.back();
    if (row.delivered) {
      EXPECT_EQ(a.AlertValue, kAlertLost);
      EXPECT_EQ(logged.back().find("Alert - auction lost ( $12.00 ) "), 0u) << logged.back();
    }
  }
}

// A listing the site does not show now that holds the user's snipe or Buy
// It Now is told in a line of its own, in the log and the alert messages,
// not as a lost alert (no sound, no mail, whatever the lost alert's
// settings): it stays set, or its bid or purchase was sent and how it ended
// cannot be read.
TEST_F(AlertEngineTest, AGoneListingThatStaysIsToldInALineOfItsOwnNotAsLost) {
  // Lost alerts are fully set up here, with the mask, row 1's sound file and a mail address, yet
  // TellListingGone queues nothing and sets no AlertValue; the sent flag alone picks between the
  // stays-set line and the was-sent line.
  GetGlobalAlertSettings().Masks[2] = 0x13 | 0x04;
  GetAlertKinds()[1].SoundFile[0] = 'x';
  GetAlertKinds()[1].SoundFile[1] = '\0';
  CopyItemText(GetAppSettings().eMailSendTo, "to@example.test");
  PublishMail();
  const struct {
    const char* name;
    int snipeKind;
    int maxBid;
    bool sent;
    const char* line;
  } rows[] = {
      {"a snipe that stays set", kSnipeAtBidTime, 1600, false,
       "Snipe of $16.00 on 110022003300 stays set: eBay does not show this listing now; it is tried at its "
       "time."},
      {"a purchase that stays set", kSnipeBuyItNow, 0, false,
       "Buy It Now of $25.00 on 110022003300 stays set: eBay does not show this listing now; it is tried at "
       "its time."},
      {"a bid that was sent", kSnipeAtBidTime, 1600, true,
       "Snipe of $16.00 on 110022003300 was sent; eBay no longer has this listing, so how it ended cannot be "
       "read."},
      {"a purchase that was sent", kSnipeBuyItNow, 0, true,
       "Buy It Now of $25.00 on 110022003300 was sent; eBay no longer has this listing, so how it ended "
       "cannot "
       "be read."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CAuctionItem a;
    FillAuction(a);
    a.State = kStatePending;
    a.SnipeKind = row.snipeKind;
    a.MaxBid = row.maxBid;
    a.BuyItNowPrice = 2500;
    const size_t before = LogTexts(1).size();
    const int queued = GetAlertManager().QueuedCount();
    GetAlertManager().TellListingGone(&a, row.sent);
    const std::vector<std::string> logged = LogTexts(1);
    ASSERT_EQ(logged.size(), before + 1) << "one line";
    EXPECT_EQ(logged.back(), row.line);
    EXPECT_EQ(a.AlertValue, 0) << "not an alert of any kind";
    EXPECT_EQ(GetAlertManager().QueuedCount(), queued) << "no sound and no mail";
  }
}

// A won or lost verdict taken from the last page read before the end says so
// in every form of its alert; other kinds and read verdicts do not.
TEST(AlertTextTest, AVerdictNoPageAfterTheEndGaveSaysSo) {
  const std::string note =
      "the end page could not be read: the outcome was taken from the last page read "
      "before the end";
  const struct {
    int kind;
    bool notRead;
    bool noted;
  } rows[] = {{1, true, true},   {2, true, true},  {1, false, false},
              {2, false, false}, {3, true, false}, {6, true, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + (row.notRead ? " not read" : " read"));
    AlertFacts f;
    f.ItemNumber = "123";
    f.Title = "T";
    f.CurrentPrice = 1000;
    f.OutcomeNotRead = row.notRead;
    AlertTexts texts;
    // BuildAlertTexts returns true for each of these kinds, so a missing note never means a
    // missing text.
    ASSERT_TRUE(BuildAlertTexts(row.kind, "K", 10, f, texts));
    EXPECT_EQ(texts.Short.find(note) != std::string::npos, row.noted) << texts.Short;
    EXPECT_EQ(texts.Html.find(note) != std::string::npos, row.noted) << texts.Html;
    EXPECT_EQ(texts.Plain.find(note) != std::string::npos, row.noted) << texts.Plain;
  }
}
