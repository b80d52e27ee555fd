/*
 * Classifies the pages the site returns around a sign-in by searching their text for fixed
 * phrases. DetectSignInPage ranks its rules: the error marker first, then refusal phrases, then
 * verification, then PIN. A form named "rtmform" outranks all of them. The two Is- checks answer
 * yes or no for pages that ask for a sign-in.
 */
#include "engine/pages/SignInPages.h"

#include "engine/pages/FormCollector.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"

int DetectSignInPage(const std::string& source, int* signedIn, int* code, std::string& formAddress,
                     std::string& postBody) {
  std::string page = source;
  // Line breaks are removed from a copy so that phrases split across source lines still match. The
  // caller's text stays unchanged.
  RemoveLineBreaks(page);
  int result = 0;
  bool verification =
      PageHoldsAny(page, {"enter the verification code", "nter a verification code to continue"});
  // The error marker decides on its own: with verification wording it asks for a code, otherwise
  // the sign-in was refused. Phrases beginning "ign in" match either capital.
  if (Contains(page, "errmsg="))
    result = verification ? kSignInVerificationCode : kSignInRefused;
  else if (PageHoldsAny(page,
                        {"Your sign in information is not valid", "To continue, register or sign in",
                         "Page Not Responding",
                         "eBay members, sign in to save time for bidding, selling, and other activities",
                         "ign in or register to continue", "ign in to your account", "Sign in to My eBay",
                         "Keep me signed in for"}))
    result = kSignInRefused;
  else if (verification || Contains(page, "Security Measure"))
    result = kSignInVerificationCode;
  else if (Contains(page, "We'll provide you with a PIN that you'll enter on the next page"))
    result = kSignInPin;

  int position = 0;
  std::string address, body;
  int form = CollectFormFields("rtmform", page, address, body, &position);
  if (form != kFormNotFound) {
    formAddress = address;
    postBody = body;
    result = kSignInFormToPost;
  }
  // Only a page that matches no rule and holds no form counts as signed in.
  if (signedIn) *signedIn = result == 0 ? 1 : 0;
  if (code) *code = result;
  return result;
}

bool IsSignInFormPage(const std::string& page) {
  return PageHoldsAny(page,
                      {"lready an eBay user?", "ign in to your account", "Enter your User ID and Password"});
}

bool IsAdultSignInPage(const std::string& page) {
  std::string title;
  int end = 0;
  if (ExtractElement(page, title, "class=\"sectiontitle", "</td>", &end, 0, 1) == 0 &&
      Contains(title, "Adult Login"))
    return true;
  return PageHoldsAny(page, {"Sign in to view mature content",
                             "Access to mature content is restricted to members age 18 and older.",
                             "Sign in to your account", "Sign in to view Adult Only content"});
}
