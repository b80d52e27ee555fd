/*
 * Finds a form on a fetched page, either by its name attribute or by an input tag holding two
 * texts, and turns it into a post. CollectInputs reads the form's action and appends its hidden
 * and checkbox inputs to the body. The Build functions then finish the address and body for each
 * kind of page. NextForm moves a position past each form, so a search resumes after the last form
 * found. Sign-in and bid posts pass through FinishCredentialPost, which checks the resolved action
 * before the user name and password are appended; the adult-content posts get only a Submit pair
 * and unescaped ampersands.
 */
#include "engine/pages/FormCollector.h"

#include "engine/pages/CredentialTarget.h"

#include "engine/pages/AttributeReader.h"
#include "engine/pages/HtmlInputField.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "settings/TextCodecs.h"

namespace {
std::string OpeningTag(const std::string& element) {
  // Attributes are read from the form's own opening tag only, so an input's name or action
  // attribute further in never answers the lookup; without any '>' the whole text is used.
  size_t close = element.find('>');
  return close == std::string::npos ? element : element.substr(0, close + 1);
}

// The "<input " tags of a form, in order.
template <class F>
void ForEachInputTag(const std::string& form, F f) {
  // Only the exact lowercase "<input " followed by a blank is matched. The callback returns false
  // to stop the walk, and a tag with no closing '>' ends it too.
  size_t at = form.find("<input ");
  while (at != std::string::npos) {
    size_t close = form.find('>', at);
    if (close == std::string::npos) break;
    if (!f(form.substr(at, close - at + 1))) return;
    at = form.find("<input ", close);
  }
}

int NextForm(const std::string& page, std::string& form, int* position) {
  int end = 0;
  // The form is read with its tags included, so end lands after "</form>" and the next call starts
  // beyond this form.
  if (ExtractElement(page, form, "<form", "</form>", &end, *position, 1) != 0) return kFormNotFound;
  *position = end;
  return 0;
}

// The address and body treatment shared by the sign-in and bid posts.
// Adds the credentials, but only for a form that posts to the site's own
// hosts over HTTPS; anything else is refused as no usable form.
int FinishCredentialPost(std::string& address, std::string& postBody, const char* user, const char* password,
                         const char* pageAddress) {
  // The action is decoded and unescaped before it is resolved, so the check below judges the
  // address that will actually be posted to.
  UrlDecode(address);
  ReplaceAll(address, "&amp;", "&");
  if (!ResolveFormAddress(address, pageAddress) || !IsSiteHttpsAddress(address)) {
    // The body is emptied on refusal so that no collected fields can be posted to the refused
    // address.
    postBody.clear();
    return kFormUntrustedAddress;
  }
  // These rewrite values taken from the form's own hidden fields; a form without those pairs is
  // left unchanged.
  ReplaceAll(postBody, "keepMeSignInOption=0", "keepMeSignInOption=1");
  ReplaceAll(postBody, "javascriptenabled=1", "javascriptenabled=0");
  std::string encoded;
  // The concatenation copies the encoded text into a new string before the next call overwrites
  // the shared buffer.
  postBody += "&userid=" + UrlEncodeTo(user ? user : "", encoded);
  postBody += "&pass=" + UrlEncodeTo(password ? password : "", encoded);
  return 0;
}
}  // namespace

std::string& UrlEncodeTo(const char* text, std::string& out) {
  out = text ? text : "";
  return UrlEncode(out);
}

int CollectInputs(const std::string& form, std::string& address, std::string& postBody,
                  const char* wantedField, std::string* fieldValue) {
  // Only address is cleared; postBody is appended to, so whatever the caller already holds stays
  // at its front.
  address.clear();
  if (form.empty() || GetHtmlAttribute(OpeningTag(form), "action", address) != 0) return kFormNotFound;
  int appended = 0;
  ForEachInputTag(form, [&](const std::string& tag) {
    CHtmlInputField field;
    ReadHtmlInputField(tag, field);
    // The wanted field is matched whatever its type, so a text or password input can supply the
    // value as well.
    if (wantedField && fieldValue && EqualsNoCase(field.name, wantedField)) *fieldValue = field.value;
    std::string type = ToLower(field.type);
    // An input named "user" (any case) is left out even when hidden, because the credential post
    // appends its own userid pair.
    if ((type == "hidden" || type == "checkbox") && !EqualsNoCase(field.name, "user")) {
      // The page holds the value HTML-escaped; the body needs it form-encoded.
      std::string value = field.value;
      ReplaceAll(value, "&amp;", "&");
      postBody += "&" + field.name + "=" + UrlEncode(value);
      ++appended;
    }
    return true;
  });
  // Each pair starts with '&', so a body built from empty begins with '&'. For example, hidden
  // fields a=1 and b=x y give "&a=1&b=" plus the encoded "x y".
  return appended ? 0 : kFormNoFields;
}

int CollectFormFields(const char* formName, const std::string& page, std::string& address,
                      std::string& postBody, int* position, const char* wantedField,
                      std::string* fieldValue) {
  int start = position ? *position : 0;
  std::string form;
  while (NextForm(page, form, &start) == 0) {
    std::string name;
    // The name test is a substring test, so "SignInForm" also matches a form named
    // "SignInFormMain". With a filter set, a form without a name attribute is skipped.
    if (formName && *formName &&
        (GetHtmlAttribute(OpeningTag(form), "name", name) != 0 || !Contains(name, formName)))
      continue;
    // *position moves only when a form is taken; on kFormNotFound the caller's position is left
    // unchanged.
    if (position) *position = start;
    return CollectInputs(form, address, postBody, wantedField, fieldValue);
  }
  return kFormNotFound;
}

int FindFormByInput(const char* first, const char* second, const std::string& page, std::string& address,
                    std::string& postBody, int* position) {
  int start = position ? *position : 0;
  std::string form;
  while (NextForm(page, form, &start) == 0) {
    bool holds = false;
    ForEachInputTag(form, [&](const std::string& tag) {
      // Both texts must appear in the same tag. The walk stops at the first such tag, so holds
      // stays true.
      holds = Contains(tag, first) && Contains(tag, second);
      return !holds;
    });
    if (!holds) continue;
    if (position) *position = start;
    return CollectInputs(form, address, postBody);
  }
  return kFormNotFound;
}

int BuildSignInPost(const std::string& page, std::string& address, std::string& postBody, const char* user,
                    const char* password, const char* pageAddress) {
  int position = 0;
  int result = CollectFormFields("SignInForm", page, address, postBody, &position);
  if (result == 0) result = FinishCredentialPost(address, postBody, user, password, pageAddress);
  return result;
}

int BuildBidPost(const std::string& page, std::string& address, std::string& postBody, const char* user,
                 const char* password, const char* pageAddress) {
  int result = kFormNotFound;
  // Each command is searched from the page start, so MakeBid wins over a PlaceBid form that
  // appears earlier on the page. A form found without fields returns kFormNoFields and moves on to
  // the next command.
  for (const char* command : {"MakeBid", "BinConfirm", "PlaceBid"}) {
    int position = 0;
    result = FindFormByInput("MfcISAPICommand", command, page, address, postBody, &position);
    if (result == 0) break;
  }
  if (result == 0) result = FinishCredentialPost(address, postBody, user, password, pageAddress);
  return result;
}

int BuildAdultCheckPost(const std::string& page, std::string& address, std::string& postBody) {
  int position = 0;
  // Any failure of the AdultCheck form, including one without fields, falls back to the
  // AdultSigninAccepted form, searched again from the page start.
  int result = CollectFormFields("AdultCheck", page, address, postBody, &position);
  if (result != 0) {
    position = 0;
    result = CollectFormFields("AdultSigninAccepted", page, address, postBody, &position);
    // Here a form without fields still counts, since a Submit pair is appended below anyway.
    if (result == kFormNoFields) result = 0;
    if (result != 0) return result;
  }
  UrlDecode(address);
  // No credentials are added on this path; the body is only completed with Submit and unescaped.
  if (!Contains(postBody, "Submit=submit")) postBody += "&Submit=submit";
  ReplaceAll(address, "&amp;", "&");
  ReplaceAll(postBody, "&amp;", "&");
  return 0;
}

int BuildAdultSigninPost(const std::string& page, std::string& address, std::string& postBody) {
  int position = 0;
  int result = CollectFormFields("AdultSigninAccepted", page, address, postBody, &position);
  if (result != 0) return result;
  UrlDecode(address);
  // Either case of an existing Submit pair is accepted, so none is added twice. Unlike the check
  // post, a form without fields fails here.
  if (!Contains(postBody, "Submit=submit") && !Contains(postBody, "Submit=Submit"))
    postBody += "&Submit=submit";
  ReplaceAll(address, "&amp;", "&");
  ReplaceAll(postBody, "&amp;", "&");
  return 0;
}
