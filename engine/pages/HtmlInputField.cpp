/*
 * Fills a CHtmlInputField from one tag's type, name and value attributes.
 */
#include "engine/pages/HtmlInputField.h"

#include "engine/pages/AttributeReader.h"

int ReadHtmlInputField(const std::string& tagText, CHtmlInputField& field) {
  return GetHtmlAttribute(tagText, "type", field.type) + GetHtmlAttribute(tagText, "name", field.name) +
         GetHtmlAttribute(tagText, "value", field.value);
}
