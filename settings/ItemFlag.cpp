/*
 * Builds the fixed list of 17 item flags from a static table of id, name and image index.
 */
#include "settings/ItemFlag.h"

#include "base/ObjectList.h"

namespace {
struct FlagRow {
  int id;
  const char* name;
  int image;
};
constexpr FlagRow kFlags[kItemFlagCount] = {
    {0, "No flag", -1},   {1, "Flag", 64},           {2, "Checkout", 51},
    {3, "Paid", 52},      {4, "Shipped", 53},        {5, "Emailed", 54},
    {6, "Replied", 55},   {7, "Check", 58},          {8, "Idea", 59},
    {9, "Important", 60}, {10, "Look into", 63},     {11, "Post", 61},
    {12, "Not", 62},      {13, "Feedback left", 56}, {14, "Feedback received", 57},
    {15, "Warning", 43},  {16, "Question", 80},
};
}  // namespace

// RemoveAll comes first, so a second call does not add the flags twice. Each new CItemFlag is
// added under its own id, and the list takes the pointer.
void FillItemFlags(CObjectList& flags) {
  flags.RemoveAll();
  for (const FlagRow& row : kFlags)
    flags.Add(static_cast<uint32_t>(row.id), new CItemFlag(row.id, row.name, row.image));
}
