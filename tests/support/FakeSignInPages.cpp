/*
 * Serves the fake eBay sign-in flow. A GET shows a form carrying a fresh token, and the form's
 * POST checks the token, then the scripted answers, then the credentials through
 * FakeSiteState::SignIn. A success sets the session cookie. Issued tokens, their counter, the
 * pending session of the confirm step and all switches live in FakeSiteState::values, so they last
 * until the state is cleared. SignInConfirm completes a sign-in only after a "278" post has left a
 * pending session.
 */
#include <string>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"

namespace {
const char kFormAction[] =
    "https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome&amp;co_partnerId=2&amp;siteid=0";

// Every form gets a token of its own, and a post is refused only for a token
// that was never given out: two users signing in side by side each post the
// token of the form they were given, as on the real site, where a form's
// token belongs to the browser that fetched it, not to whoever fetched a
// form last.
std::string NewToken(FakeSiteState& state) {
  // The counter and the token list live in values, so tokens count on as tok1, tok2, ... across
  // requests until the state is cleared.
  int n = std::atoi(state.values["signin.tokenCount"].c_str()) + 1;
  state.values["signin.tokenCount"] = std::to_string(n);
  const std::string token = "tok" + std::to_string(n);
  // Spaces on both sides let Issued match whole tokens: a search for " tok1 " does not hit " tok12
  // ".
  state.values["signin.tokens"] += " " + token + " ";
  return token;
}

bool Issued(FakeSiteState& state, const std::string& token) {
  return state.values["signin.tokens"].find(" " + token + " ") != std::string::npos;
}

// Each call issues a new token, so every sign-in page and every refused page hands out its own.
std::string SignInForm(FakeSiteState& state) {
  return std::string("<form name=\"SignInForm\" action=\"") + kFormAction +
         "\" method=\"post\">\n"
         "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"SignInWelcome\">\n"
         "<input type=\"hidden\" name=\"tw_token\" value=\"" +
         NewToken(state) +
         "\">\n"
         "<input type=\"hidden\" name=\"keepMeSignInOption\" value=\"0\">\n"
         "<input type=\"text\" name=\"userid\" value=\"\">\n"
         "<input type=\"password\" name=\"pass\" value=\"\">\n"
         "</form>";
}

FakeResponse SignInPage(const FakeRequest&, FakeSiteState& state) {
  // With the form switched off, no token is issued.
  std::string form = state.values["signin.form"] == "none" ? std::string() : SignInForm(state);
  return FakeResponse::Html(
      "<html><head><title>Sign in</title></head><body>\n<p>Please sign in to your account</p>\n" + form +
      "\n</body></html>");
}

FakeResponse Refused(FakeSiteState& state) {
  return FakeResponse::Html(
      "<html><head><title>Sign in</title></head><body>\n"
      "<p>Your sign in information is not valid. Please try again.</p>\n" +
      SignInForm(state) + "\n</body></html>");
}

FakeResponse Accepted(const std::string& session, FakeSiteState& state) {
  FakeResponse response = FakeResponse::Html("<html><body><p>Welcome back!</p></body></html>");
  response.SetCookie(state.sessionCookieName, session, ".ebay.com");
  return response;
}

FakeResponse SignInPost(const FakeRequest& request, FakeSiteState& state) {
  // A GET to the post address shows the sign-in page.
  if (request.method != "POST") return SignInPage(request, state);
  std::string token = request.FormValue("tw_token");
  // Order matters here. An unknown token is refused before any scripted answer or password check,
  // while a post with no token passes this step.
  if (!token.empty() && !Issued(state, token)) return Refused(state);
  // refuseFixed is one-shot and is cleared when used, so the next tokenless post goes on to the
  // later checks.
  if (token.empty() && state.values["signin.refuseFixed"] == "1") {
    state.values["signin.refuseFixed"] = "";
    return Refused(state);
  }
  const std::string answer = state.values["signin.answer"];
  // "208", "260" and "285" are answered before the password is checked, so they come whatever the
  // credentials.
  if (answer == "208") return Refused(state);
  if (answer == "260")
    return FakeResponse::Html(
        "<html><body><h1>Security Measure</h1><p>Please type the characters.</p></body></html>");
  if (answer == "285")
    return FakeResponse::Html(
        "<html><body><p>We'll provide you with a PIN that you'll enter on the next page.</p></body></html>");
  std::string session = state.SignIn(request.FormValue("userid"), request.FormValue("pass"));
  if (session.empty()) return Refused(state);
  // On "278" the account already holds its new session, but no cookie is sent until SignInConfirm.
  if (answer == "278") {
    state.values["signin.pending"] = session;
    return FakeResponse::Html(
        "<html><body><p>errmsg=1</p>\n<form name=\"rtmform\" "
        "action=\"https://signin.ebay.com/ws/eBayISAPI.dll?SignInConfirm\">"
        "<input type=\"hidden\" name=\"rtm\" value=\"1\"></form>\n</body></html>");
  }
  return Accepted(session, state);
}

FakeResponse SignInConfirm(const FakeRequest&, FakeSiteState& state) {
  std::string session = state.values["signin.pending"];
  // The pending session is cleared before use, so a second confirm is refused.
  state.values["signin.pending"] = "";
  if (session.empty()) return Refused(state);
  return Accepted(session, state);
}
}  // namespace

FakeAccount* SignedInAccount(const FakeRequest& request, FakeSiteState& state) {
  return state.AccountForSession(request.Cookie(state.sessionCookieName));
}

void RegisterSignInPages(FakeAuctionSite& site) {
  site.OnCommand("", "/ws/eBayISAPI.dll", "SignIn", &SignInPage);
  site.OnCommand("", "/ws2/eBayISAPI.dll", "SignIn", &SignInPage);
  site.OnCommand("", "/ws/eBayISAPI.dll", "SignInWelcome", &SignInPost);
  site.OnCommand("", "/ws/eBayISAPI.dll", "SignInConfirm", &SignInConfirm);
}
