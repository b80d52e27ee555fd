// The event-log lines a worker writes around each request: the start line
// before it runs and the end line after it, with their categories. The texts
// are the log's own (misspellings included, they are what users search
// for). Pure functions of the request's subject; the caller reads the
// auction's fields under its lock (WorkerLineSubject).
#pragma once
#include <string>

// What the lines name; filled by the worker from the request's subject.
struct WorkerLineSubject {
  std::string itemNumber;
  std::string title;
  std::string seller;
  std::string account;  // sign-ins: the user name
  bool hasAuction = false;
  double maxBid = 0;
  int quantity = 0;
  std::string bidTime;  // "%d.%m.%Y %H:%M:%S"; empty when the bid has none
  std::string resultMessage;
  bool preparedSignIn = false;
};

// The start line of a request type; false when the type writes none.
bool BuildStartLine(int type, const WorkerLineSubject& subject, std::string& text, int* category);
// The end line for a result; false when the type writes none for it.
bool BuildEndLine(int type, int result, const WorkerLineSubject& subject, std::string& text, int* category);
