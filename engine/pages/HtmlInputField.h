// CHtmlInputField: the type, name and value of one <input> tag, as the form
// collector reads them to build a post body. A plain value; any thread.
#pragma once
#include <string>

class CHtmlInputField {
public:
  std::string type;
  std::string name;
  std::string value;
};

// Reads type, name and value of the tag with GetHtmlAttribute; the sum of the
// three results (0 when all were found; a missing one stays empty).
int ReadHtmlInputField(const std::string& tagText, CHtmlInputField& field);
