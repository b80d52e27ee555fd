// Recognises eBay's sign-in pages: the answer to a sign-in post (refused,
// verification code, PIN, a form to post on) and pages that ask for a
// sign-in or an adult-content sign-in. Pure functions; any thread.
#pragma once
#include <string>

#include "auctions/ResultCodes.h"

// The sign-in answers in the words of the sign-in readers.
constexpr int kSignInRefused = kResultSignInFailed;
constexpr int kSignInVerificationCode = kResultSignInVerification;
constexpr int kSignInFormToPost = kResultSignInFormToPost;
constexpr int kSignInPin = kResultSignInPin;

// Classifies a page that may be a sign-in answer. *signedIn becomes 1 and
// *code 0, then the first rule that applies sets the code (and clears
// *signedIn); a form named "rtmform" makes the result 278 whatever came
// before, with its address and post body in the outputs. Returns the code.
int DetectSignInPage(const std::string& page, int* signedIn, int* code, std::string& formAddress,
                     std::string& postBody);

bool IsSignInFormPage(const std::string& page);
bool IsAdultSignInPage(const std::string& page);
