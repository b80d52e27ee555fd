// Drawing of the message list's small markup: words with the tags b/strong,
// i/em, u, sub, sup, br, p and font color=..., and the entities &lt; &gt;
// &amp; inside words (EscapeMarkup writes them). Not re-entrant: the colour
// stack is one per process and assumes the one UI thread.
#pragma once
#include "framework/Win.h"

struct MarkupTag {
  const char* name;
  int id;
  bool takesAttributes;
  bool endsLine;
};
// Tag ids; a closing tag's id has kMarkupClosing added.
enum : int {
  kMarkupWord = 0,
  kMarkupBold = 1,
  kMarkupBreak = 2,
  kMarkupFont = 3,
  kMarkupItalic = 4,
  kMarkupParagraph = 5,
  kMarkupSubscript = 6,
  kMarkupSuperscript = 7,
  kMarkupUnderline = 8,
  kMarkupClosing = 0x100,
};
// The ten rows (b, br, em, font, i, p, strong, sub, sup, u); searched from
// the last row to the first.
extern const MarkupTag MarkupTagTable[10];

// The next token at *text (remaining characters left): skips whitespace
// (setting *pendingSpace when it skipped any), then leaves *text at the
// token and its length in *tokenLength (for a known tag including the
// whitespace after it that is skipped). Returns the tag id (0 for a word or
// an unknown tag, drawn as text), or -1 when nothing is left.
int GetNextMarkupToken(const char** text, int* remaining, int* tokenLength, int* pendingSpace);

// Draws (or with DT_CALCRECT measures) markup text; length -1: up to the
// terminator; rc null: from the DC's current position. Returns the offset of
// the last line from the top.
int DrawMarkupText(HDC dc, const char* text, int length, RECT* rc, UINT format);

// "#RRGGBB" (optionally in quotes; a missing digit or any other character
// counts 0) as a COLORREF. Digits are read with the text codecs' HexDigitValue.
COLORREF ParseHexColor(const char* text);
void PushTextColor(HDC dc, COLORREF color);
// 1 when a stored colour was set again, 0 at the bottom of the stack.
int PopTextColor(HDC dc);
void ResetTextColorStack();
// A font like base with the style bits (1 bold, 2 italic, 4 underline,
// 8 superscript, 16 subscript); the caller deletes it.
HFONT CreateVariantFont(HDC dc, HFONT base, int style);
