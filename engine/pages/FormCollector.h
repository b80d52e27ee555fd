// Reads the HTML forms of eBay's sign-in, adult-content and bid pages and
// turns them into the address and post body to send back: the hidden and
// checkbox fields of the form as "&name=value" pairs, values percent-encoded,
// plus the user's credentials where a form asks for them. Pure functions;
// any thread. Nothing here is logged (the bodies carry passwords).
#pragma once
#include <string>

constexpr int kFormNotFound = 205;  // no such form, or one without an action
constexpr int kFormNoFields = 206;  // a form without hidden or checkbox fields
// A credential form whose action is not the site's own HTTPS address counts
// as no usable form: the page is refused before any password is added.
constexpr int kFormUntrustedAddress = kFormNotFound;

// The first "<form" element from *position on (the first whose name attribute
// holds formName when that is not empty), collected by CollectInputs;
// *position moves past the form found. wantedField and fieldValue may be null.
int CollectFormFields(const char* formName, const std::string& page, std::string& address,
                      std::string& postBody, int* position, const char* wantedField = nullptr,
                      std::string* fieldValue = nullptr);

// The form's action into address, and "&name=value" appended to postBody for
// each hidden or checkbox input not named "user"; the value of the input
// named wantedField (any case) into fieldValue. 0 when a pair was appended,
// kFormNoFields when none, kFormNotFound without an action.
int CollectInputs(const std::string& form, std::string& address, std::string& postBody,
                  const char* wantedField = nullptr, std::string* fieldValue = nullptr);

// The first form from *position on with an "<input " tag holding both texts.
int FindFormByInput(const char* first, const char* second, const std::string& page, std::string& address,
                    std::string& postBody, int* position);

// The "SignInForm" form with the user's credentials appended. The form's
// action is made absolute against pageAddress (the address the page came
// from) and must lead to the site's own hosts over HTTPS; otherwise the
// result is kFormUntrustedAddress and the post body stays empty.
int BuildSignInPost(const std::string& page, std::string& address, std::string& postBody, const char* user,
                    const char* password, const char* pageAddress = nullptr);
// The bid or Buy It Now confirmation form with the credentials appended, on
// the same terms.
int BuildBidPost(const std::string& page, std::string& address, std::string& postBody, const char* user,
                 const char* password, const char* pageAddress = nullptr);
// The adult-content check ("AdultCheck", else "AdultSigninAccepted").
int BuildAdultCheckPost(const std::string& page, std::string& address, std::string& postBody);
int BuildAdultSigninPost(const std::string& page, std::string& address, std::string& postBody);

// Copies text into out and percent-encodes it (UrlEncode). Returns out.
std::string& UrlEncodeTo(const char* text, std::string& out);
