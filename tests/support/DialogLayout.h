// Checks the layout of a dialog or page as Windows made it: every control
// inside its parent's client area, no two visible siblings on top of each
// other (a group box and the controls inside it excepted), and every
// caption's text fitting its control in the control's own font. The faults
// come back as readable lines naming the window and the control.
#pragma once
#include <string>
#include <vector>

#include "framework/Win.h"

// A control that keeps a layout the checks would refuse, with the reason.
struct LayoutAllowance {
  int templateId;  // the dialog or page template (0: any)
  int controlId;   // the control concerned
  const char* reason;
};

class CDialogLayoutCheck {
public:
  // name: how faults name the window (for example its template id).
  CDialogLayoutCheck(HWND window, std::string name, int templateId = 0,
                     const std::vector<LayoutAllowance>& allowances = {});

  // Runs every check; the faults found (empty when the layout is sound).
  std::vector<std::string> Run() const;

  // The single checks.
  void CheckInsideClient(std::vector<std::string>& faults) const;
  void CheckNoOverlap(std::vector<std::string>& faults) const;
  void CheckTextsFit(std::vector<std::string>& faults) const;

  // The window's direct children, in Z order.
  static std::vector<HWND> Children(HWND window);
  // A child's rectangle in its parent's client coordinates.
  static RECT RectInParent(HWND child);
  // What the caption needs against what the control offers, when the control
  // is a kind whose caption is measured (statics, check boxes, radio and push
  // buttons); false for other kinds and empty captions.
  static bool MeasureCaption(HWND control, SIZE* needed, SIZE* room);

private:
  bool Allowed(int controlId) const;
  std::string Describe(HWND control) const;

  HWND m_window;
  std::string m_name;
  int m_templateId;
  std::vector<LayoutAllowance> m_allowances;
};

// Checks a property sheet embedded in a dialog, on its active page: the
// dialog's own layout with the sheet among its controls, the page inside the
// tab's display area, and the page's layout.
std::vector<std::string> CheckEmbeddedSheet(HWND dialog, HWND sheet, const std::string& name,
                                            const std::vector<LayoutAllowance>& allowances = {});

// Joins faults one to a line, for a test's failure message.
std::string JoinFaults(const std::vector<std::string>& faults);
