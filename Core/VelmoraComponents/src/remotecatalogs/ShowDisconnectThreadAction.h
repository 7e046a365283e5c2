// CShowDisconnectThreadAction: the warning that the server will disconnect
// this client from a catalog, shown by the main thread, which alone shows
// dialogs. The catalog proxy hands it over without waiting; it deletes
// itself after it has run.

#ifndef SHOW_DISCONNECT_THREAD_ACTION_H
#define SHOW_DISCONNECT_THREAD_ACTION_H

#include "CThreadAction.h"
#include "CXString.h"

class IPack;

// The warning's text for the disconnect notice {'DCTM' delay in seconds,
// 'DCMS' message} of the catalog `catalogName`: `format` (the module's
// resource 500) filled with the name, the delay in whole minutes and the
// message, cut to at most 256 bytes of UTF-8 at a character's start.
// Error 6 without a notice; 0 when an item is missing or the format does
// not take a text, a number and a text.
int gdbDisconnectWarning(const CXString& catalogName, IPack* notice, const CXString& format, CXString* text);
// The module's format (resource 500) and title (resource 501) of the warning.
void gdbDisconnectWarningResources(CXString* format, CXString* title);

class CShowDisconnectThreadAction final : public CThreadAction {
 public:
  CShowDisconnectThreadAction(const CXString& text, const CXString& title);

  // Passes the text and the title to the dialog function; returns 1.
  int doActionSelf() override;

  const CXString& text() const { return m_text; }
  const CXString& title() const { return m_title; }

 private:
  const CXString m_text;
  const CXString m_title;
};

#endif  // SHOW_DISCONNECT_THREAD_ACTION_H
