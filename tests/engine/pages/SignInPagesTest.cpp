// Sign-in answers, sign-in and adult pages, the form collector's post
// bodies and eBay's date texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/CredentialTarget.h"
#include "engine/pages/EbayDate.h"
#include "engine/pages/FormCollector.h"
#include "engine/pages/SignInPages.h"
#include "tests/support/FakeSitePages.h"

// DetectSignInPage returns the code and also stores it in *code. It sets *signedIn to 1 only when
// the code is 0, and to 0 otherwise.
TEST(SignInPages, EachTextGivesItsCodeInOrder) {
  struct Case {
    const char* page;
    int code;
  };
  // The rules are tried in a fixed order and the first match decides. "Security Measure. Keep me
  // signed in for" gives 208, not 260, and a PIN text followed by "Security Measure" gives 260,
  // not 285. "nter a verification code" still matches as part of the longer phrase.
  const Case cases[] = {
      {"errmsg=5", 208},
      {"errmsg=5 enter the verification code", 260},
      {"errmsg=5 nter a verification code to continue", 260},
      {"Your sign in information is not valid", 208},
      {"To continue, register or sign in", 208},
      {"Page Not Responding", 208},
      {"eBay members, sign in to save time for bidding, selling, and other activities", 208},
      {"sign in or register to continue", 208},
      {"Sign in to your account", 208},
      {"Sign in to My eBay", 208},
      {"Keep me signed in for", 208},
      {"Security Measure", 260},
      {"enter the verification code", 260},
      {"Enter a verification code to continue", 260},
      {"We'll provide you with a PIN that you'll enter on the next page", 285},
      {"Security Measure. Keep me signed in for", 208},  // the earlier rule wins
      {"We'll provide you with a PIN that you'll enter on the next page Security Measure", 260},
      {"Keep me signed\r\n in for", 208},  // line breaks go before the search
      {"Keep me signed\r\nin for", 0},
      {"Welcome", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Both outputs start at -1, so the checks prove that each one is written; address and body are
    // not checked here.
    int signedIn = -1, code = -1;
    std::string address = "a", body = "b";
    EXPECT_EQ(DetectSignInPage(c.page, &signedIn, &code, address, body), c.code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(signedIn, c.code == 0 ? 1 : 0);
  }
}

// Of the fixture pages, only the one giving 278 is checked for the form action and body it fills
// in.
TEST(SignInPages, FixturePagesAndTheRtmForm) {
  struct Case {
    const char* file;
    int code;
  };
  for (const Case& c :
       {Case{"signin_refused.html", 208}, Case{"signin_verification.html", 260}, Case{"signin_pin.html", 285},
        Case{"signin_accepted.html", 0}, Case{"signin_rtmform.html", 278}}) {
    SCOPED_TRACE(c.file);
    int signedIn = 0, code = 0;
    std::string address, body;
    EXPECT_EQ(DetectSignInPage(LoadFixturePage(c.file), &signedIn, &code, address, body), c.code);
    if (c.code == 278) {
      EXPECT_EQ(address, "https://signin.ebay.com/rtm");
      EXPECT_EQ(body, "&rtm=1");
    }
  }
}

// A bare "Sign in" is not a sign-in form. The adult check accepts "Adult Login" only inside the
// "sectiontitle big" cell, not after a plain sectiontitle cell. Each of the four texts is enough
// on its own, and an empty page is not an adult page.
TEST(SignInPages, SignInAndAdultPageTests) {
  EXPECT_TRUE(IsSignInFormPage("Already an eBay user?"));
  EXPECT_TRUE(IsSignInFormPage("sign in to your account"));
  EXPECT_TRUE(IsSignInFormPage("Enter your User ID and Password"));
  EXPECT_FALSE(IsSignInFormPage("Sign in"));
  EXPECT_TRUE(IsAdultSignInPage(LoadFixturePage("adult_check.html")));
  EXPECT_TRUE(IsAdultSignInPage("<td class=\"sectiontitle big\"><b>Adult Login</b></td>"));
  EXPECT_FALSE(IsAdultSignInPage("<td class=\"sectiontitle\">Login</td> Adult Login"));
  for (const char* text : {"Sign in to view mature content",
                           "Access to mature content is restricted to members age 18 and older.",
                           "Sign in to your account", "Sign in to view Adult Only content"})
    EXPECT_TRUE(IsAdultSignInPage(text)) << text;
  EXPECT_FALSE(IsAdultSignInPage(""));
}

// CollectInputs puts the form action into address and appends "&name=value" for hidden inputs,
// leaving text inputs out. A form with no such field gives kFormNoFields, and a form without an
// action, or no form, gives kFormNotFound. With a wanted name, the type and the name match
// regardless of case ("Hidden", "UIID" for "uiid"), and the value is also copied out.
TEST(FormCollector, CollectInputsTakesHiddenAndCheckboxFields) {
  std::string address, body;
  EXPECT_EQ(CollectInputs("<form action=\"/bid\"><input type=\"hidden\" name=\"item\" value=\"123\">"
                          "<input type=\"text\" name=\"q\" value=\"z\"></form>",
                          address, body),
            0);
  EXPECT_EQ(address, "/bid");
  EXPECT_EQ(body, "&item=123");
  // Body is cleared so the next comparison sees that call's fields alone.
  body.clear();
  EXPECT_EQ(CollectInputs("<form action=\"/bid\"><input type=\"text\" name=\"q\" value=\"z\"></form>",
                          address, body),
            kFormNoFields);
  EXPECT_EQ(body, "");
  EXPECT_EQ(CollectInputs("<form><input type=\"hidden\" name=\"a\" value=\"b\"></form>", address, body),
            kFormNotFound);
  EXPECT_EQ(CollectInputs("", address, body), kFormNotFound);
  std::string wanted;
  body.clear();
  EXPECT_EQ(CollectInputs("<form action=\"/x\"><INPUT TYPE=\"HIDDEN\" NAME=\"A\" VALUE=\"1\">"
                          "<input type=\"Hidden\" name=\"UIID\" value=\"u-9\"></form>",
                          address, body, "uiid", &wanted),
            0);
  EXPECT_EQ(wanted, "u-9");
  EXPECT_EQ(body, "&UIID=u-9");  // the upper-case tag is not an "<input " tag
}

// "&amp;" is first read as '&', then space, '&', '=' and '%' are percent-encoded, giving
// a%20b%26c%3Dd%25.
TEST(FormCollector, ValuesAreFormEncoded) {
  std::string address, body;
  EXPECT_EQ(
      CollectInputs("<form action=\"/x\"><input type=\"hidden\" name=\"v\" value=\"a b&amp;c=d%\"></form>",
                    address, body),
      0);
  EXPECT_EQ(body, "&v=a%20b%26c%3Dd%25");
}

// A form is chosen by its name, or by the first form when the name is empty, or by an input's name
// and value. Each search starts at *position and moves it forward, so position is reset to 0
// before each one. An unknown name or value gives kFormNotFound.
TEST(FormCollector, FormsByNameAndByInput) {
  std::string page = LoadFixturePage("bid_confirm_form.html");
  std::string address, body;
  int position = 0;
  EXPECT_EQ(CollectFormFields("confirm", page, address, body, &position), 0);
  EXPECT_EQ(address, "https://offer.ebay.com/ws/eBayISAPI.dll");
  EXPECT_GT(position, 0);
  position = 0;
  address.clear();
  body.clear();
  EXPECT_EQ(CollectFormFields("", page, address, body, &position), 0);
  EXPECT_EQ(body, "&a=b");
  position = 0;
  EXPECT_EQ(CollectFormFields("missing", page, address, body, &position), kFormNotFound);
  position = 0;
  body.clear();
  EXPECT_EQ(FindFormByInput("MfcISAPICommand", "MakeBid", page, address, body, &position), 0);
  EXPECT_EQ(body, "&MfcISAPICommand=MakeBid&item=110011223344&maxbid=12.50&key=k%2By%2F%3D");
  position = 0;
  EXPECT_EQ(FindFormByInput("MfcISAPICommand", "PlaceBid", page, address, body, &position), kFormNotFound);
}

// The sign-in form's fields come first, then userid and pass, each form-encoded: '@' becomes %40,
// '&' %26 and space %20. A page with no form leaves body empty and returns kFormNotFound.
TEST(FormCollector, SignInPostCarriesEncodedCredentials) {
  std::string address, body;
  EXPECT_EQ(BuildSignInPost(LoadFixturePage("signin_refused.html"), address, body, "me@x", "p&ss w"), 0);
  EXPECT_EQ(address, "https://signin.ebay.com/ws/eBayISAPI.dll?co_partnerId=2&siteid=0");
  EXPECT_EQ(body,
            "&MfcISAPICommand=SignInWelcome&runId2=a%20b%26c&keepMeSignInOption=1"
            "&javascriptenabled=0&userid=me%40x&pass=p%26ss%20w");
  std::string none;
  EXPECT_EQ(BuildSignInPost("<html></html>", address, none, "u", "p"), kFormNotFound);
  EXPECT_EQ(none, "");
}

TEST(FormCollector, BidPostTriesTheThreeCommands) {
  std::string address, body;
  EXPECT_EQ(BuildBidPost(LoadFixturePage("bid_confirm_form.html"), address, body, "u", "p"), 0);
  EXPECT_EQ(body.substr(body.size() - 16), "&userid=u&pass=p");
  std::string page =
      "<form action=\"/b\"><input type=\"hidden\" name=\"MfcISAPICommand\" value=\"PlaceBid\"></form>";
  body.clear();
  EXPECT_EQ(BuildBidPost(page, address, body, "u", "p", "https://offer.ebay.de/ws/x?y"), 0);
  EXPECT_EQ(address, "https://offer.ebay.de/b");
  EXPECT_EQ(body, "&MfcISAPICommand=PlaceBid&userid=u&pass=p");
  EXPECT_EQ(BuildBidPost("<p>none</p>", address, body, "u", "p"), kFormNotFound);
}

// Credentials are written only when the action resolves to https on a site host. Host case does
// not matter, and "//" takes the scheme from nowhere else yet is accepted. A relative action needs
// an https page address. A host that merely begins with a site name, a name before '@', or a site
// address only in the query is refused with kFormUntrustedAddress.
TEST(FormCollector, CredentialsGoOnlyToTheSitesOwnHttpsHosts) {
  struct Case {
    const char* action;
    const char* pageAddress;
    bool posted;
  } cases[] = {
      {"https://signin.ebay.com/ws/eBayISAPI.dll", nullptr, true},
      {"https://SIGNIN.EBAY.CO.UK/ws/eBayISAPI.dll", nullptr, true},
      {"https://ebay.de/x", nullptr, true},
      {"//signin.ebay.com.au/ws", nullptr, true},
      {"/ws/eBayISAPI.dll", "https://signin.ebay.fr/ws/eBayISAPI.dll?SignIn", true},
      {"http://signin.ebay.com/ws/eBayISAPI.dll", nullptr, false},  // not encrypted
      {"https://signin.ebay.com.evil.example/ws", nullptr, false},
      {"https://notebay.com/ws", nullptr, false},
      {"https://www.ebay.com@evil.example/ws", nullptr, false},
      {"https://evil.example/?https://signin.ebay.com", nullptr, false},
      {"/ws/eBayISAPI.dll", nullptr, false},  // relative, and no page to resolve it
      {"/ws/eBayISAPI.dll", "http://signin.ebay.com/ws", false},
      {"javascript:post()", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::string page = std::string("<form name=\"SignInForm\" action=\"") + c.action +
                       "\"><input type=\"hidden\" name=\"a\" value=\"1\"></form>";
    std::string address, body;
    int result = BuildSignInPost(page, address, body, "u", "secret", c.pageAddress);
    EXPECT_EQ(result, c.posted ? 0 : kFormUntrustedAddress);
    // Besides the code, the password text itself must be absent from the body whenever the post is
    // refused.
    EXPECT_EQ(body.find("secret") != std::string::npos, c.posted);
  }
}

// Where a redirected form body may go: within one site domain of the site
// table, never to a sibling under the same public suffix; any other host only
// to itself.
TEST(CredentialTarget, SameSiteTable) {
  // Hosts count as the same site when both fall under one site domain of the table, with
  // subdomains included and case ignored. Sharing only a suffix such as co.uk or com.au is not
  // enough, and different site domains, even two under .be, differ. A host outside the table
  // matches only itself, ignoring case.
  struct Case {
    const char* from;
    const char* to;
    bool same;
  } cases[] = {
      {"signin.ebay.co.uk", "www.ebay.co.uk", true},
      {"ebay.co.uk", "signin.ebay.co.uk", true},
      {"SIGNIN.EBAY.COM.AU", "offer.ebay.com.au", true},
      {"ebay.co.uk", "evil.co.uk", false},
      {"signin.ebay.co.uk", "evil.co.uk", false},
      {"ebay.com.au", "evil.com.au", false},
      {"ebay.com.sg", "evil.com.sg", false},
      {"signin.ebay.com", "signin.ebay.co.uk", false},  // another site
      {"benl.ebay.be", "befr.ebay.be", false},          // two sites under one suffix
      {"signin.ebay.com", "evil.example", false},
      {"signin.ebay.com", "ebay.com.evil.example", false},
      {"snipe.tarnwick.test", "snipe.tarnwick.test", true},  // not a site host: only itself
      {"snipe.tarnwick.test", "SNIPE.Tarnwick.test", true},
      {"snipe.tarnwick.test", "other.tarnwick.test", false},
      {"snipe.tarnwick.test", "www.ebay.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(SameSiteHosts(c.from, c.to), c.same);
  }
  // SiteDomainOf gives the lower-cased table entry a host falls under ("x.BEFR.ebay.be" gives
  // "befr.ebay.be"), and an empty string for a host outside the table.
  EXPECT_EQ(SiteDomainOf("signin.ebay.com.au"), "ebay.com.au");
  EXPECT_EQ(SiteDomainOf("x.BEFR.ebay.be"), "befr.ebay.be");
  EXPECT_EQ(SiteDomainOf("evil.co.uk"), "");
}

// The check post takes the form's action and hidden fields, then adds "&Submit=submit". A form
// with only a text input still gets that added field, while the sign-in post on it returns
// kFormNoFields. With a hidden Submit field, the sign-in post carries only that field's own value.
// An empty page gives kFormNotFound.
TEST(FormCollector, AdultPosts) {
  std::string address, body;
  EXPECT_EQ(BuildAdultCheckPost(LoadFixturePage("adult_check.html"), address, body), 0);
  EXPECT_EQ(address, "http://cgi.ebay.com/ws/eBayISAPI.dll?AdultLogin&x=1");
  EXPECT_EQ(body, "&item=110011223344&agree=yes&Submit=submit");
  std::string page =
      "<form name=\"AdultSigninAccepted\" action=\"/a\"><input type=\"text\" name=\"x\"></form>";
  body.clear();
  EXPECT_EQ(BuildAdultCheckPost(page, address, body), 0);  // its 206 counts as success
  EXPECT_EQ(body, "&Submit=submit");
  body.clear();
  EXPECT_EQ(BuildAdultSigninPost(page, address, body), kFormNoFields);
  EXPECT_EQ(BuildAdultCheckPost("", address, body), kFormNotFound);
  page =
      "<form name=\"AdultSigninAccepted\" action=\"/a\"><input type=\"hidden\" name=\"Submit\" "
      "value=\"Submit\"></form>";
  body.clear();
  EXPECT_EQ(BuildAdultSigninPost(page, address, body), 0);
  EXPECT_EQ(body, "&Submit=Submit");
}

// dayFirst chooses between month-day-year ("Dec-06-26") and day-month-year ("06-Dec-26");
// two-digit years read as 20xx and surrounding blanks are ignored. Day 0, hour 25, a missing time,
// an empty text and a bare month all give 204.
TEST(EbayDate, ParseTable) {
  struct Case {
    const char* text;
    int dayFirst;
    int result;
    int y, mo, d, h, mi, s;
  };
  const Case cases[] = {
      {"Dec-06-26 05:39:19", 0, 0, 2026, 12, 6, 5, 39, 19},
      {"06-Dec-26 05:39:19", 1, 0, 2026, 12, 6, 5, 39, 19},
      {"  Jan-31-25 23:59:59  ", 0, 0, 2025, 1, 31, 23, 59, 59},
      {"Dec-06-04 05:39:19", 0, 204},  // before 2005
      {"Dex-06-26 05:39:19", 0, 204},  // no such month
      {"Dec-00-26 05:39:19", 0, 204},
      {"Dec-06-26 25:39:19", 0, 204},
      {"Dec-06-26", 0, 204},
      {"Dec-06-99 05:39:19", 0, 204},  // beyond two years after the start year
      {"", 0, 204},
      {"Dec", 1, 204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTime time;
    EXPECT_EQ(ParseEbayDate(&time, c.text, c.dayFirst), c.result);
    if (c.result == 0)
      EXPECT_EQ(time.GetTime(), CTime(c.y, c.mo, c.d, c.h, c.mi, c.s).GetTime());
    else
      EXPECT_EQ(time.GetTime(), -1);
  }
}
