// The web snipe exchange's request record (the item of requests 734 and 735)
// and the texts it sends: the request texts and snipe rows, enciphered with
// DES in ECB mode under the exchange key and written as hex, and the server
// addresses. Only https addresses are used: the requests carry the password
// digest and the eBay passwords. Pure functions; any thread (a record belongs
// to the request that carries it).
#pragma once
#include <string>
#include <vector>

#include "base/ObjectList.h"
#include "engine/pages/WebSnipeReplies.h"
#include "framework/Object.h"

class CWebSnipeRecord : public CObject {
public:
  CWebSnipeRecord() : Auctions(true) {}

  int Result = 0;
  std::string Text;
  CObjectList Auctions;             // 734: the snipes the server holds (CAuctionItem, owned)
  std::vector<WebSnipeRow> Snipes;  // 735: the snipes to send, with their outcome
};

// The scripts under the base address.
constexpr const char* kWebSnipeGetScript = "tw_ongetitems.php";
constexpr const char* kWebSnipeSendScript = "tw_onsenditems.php";

// Transport-style answers when no request can be made: no base address set,
// or one that is not https.
constexpr int kWebSnipeNoAddress = 7003;       // as a malformed address
constexpr int kWebSnipeAddressRefused = 7001;  // as an unsupported protocol

// The hex cipher text of a text of any length under the 8-character key (the
// text padded with blanks to whole blocks).
std::string WebSnipeHex(const std::string& text, const char* key);
// The text back from hex (trailing blanks removed); empty for bad hex.
std::string WebSnipeUnhex(const std::string& hex, const char* key);

// "tw:tarnwick;user:%s;pass:%s;empty:1;empty2:2"
std::string FormatWebSnipeGetText(const char* user, const char* passwordDigest);
// "tw:tarnwick;req:3;user:%s;pass:%s;rows:%d"
std::string FormatWebSnipeSendText(const char* user, const char* passwordDigest, int rows);
// "tw:tarnwick;data:<row%03d><r>..</r>...<twt>%Y%m%d%H%M%S</twt></row>"
std::string FormatWebSnipeRowText(int index, const WebSnipeRow& row);
// The post body of a send: "row000=<hex>\n&row001=<hex>\n..."
std::string BuildWebSnipeRowsBody(const std::vector<WebSnipeRow>& rows, const char* key);

// "<base>/<script>?req=<hex>" into url; 0, or kWebSnipeNoAddress with an empty
// base, kWebSnipeAddressRefused for a base that is not https. Text explains a
// refusal.
int MakeWebSnipeUrl(const std::string& base, const char* script, const std::string& hex, std::string& url,
                    std::string& text);
