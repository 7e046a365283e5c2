// The dialogs of a native module (CNativeModule.h) as thread actions
// (CThreadAction.h): a Java thread's native builds one on its stack and has
// the main thread run it while it waits, so that every pointer the action
// borrows from the native stays valid while it runs. Each action keeps the
// dialog's result flag and output pack where the native told it to; the
// packs it was handed are held with a reference of its own.
//
// jcRunDialog is the one way the natives run them: in a process without a
// user interface nothing is shown.

#ifndef VELMORAJC_MODULE_DIALOG_ACTIONS_H
#define VELMORAJC_MODULE_DIALOG_ACTIONS_H

#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CThreadAction.h"
#include "CXString.h"
#include "IPack.h"

class CNativeModule;
class CVelmoraSession;

// What each dialog action fills in: the module's answer, and the pack the
// dialog produced (one reference for the native), or null.
struct tDialogResult {
  int accepted = 1;
  CInterfacePtr<IPack> pack;
};

class CShowAboutAction : public CThreadAction {
 public:
  explicit CShowAboutAction(CNativeModule* module);

 protected:
  int doActionSelf() override;

 private:
  CNativeModule* m_module;
};

class CShowPreferenceAction : public CThreadAction {
 public:
  CShowPreferenceAction(CNativeModule* module, CVelmoraSession* session, IPack* preferences, tDialogResult* result);

 protected:
  int doActionSelf() override;

 private:
  CNativeModule* m_module;
  CVelmoraSession* m_session;
  CInterfacePtr<IPack> m_preferences;
  tDialogResult* m_result;
};

class CShowFormatPreferenceAction : public CThreadAction {
 public:
  CShowFormatPreferenceAction(CNativeModule* module, CVelmoraSession* session, IPack* preferences, int format,
                              tDialogResult* result);

 protected:
  int doActionSelf() override;

 private:
  CNativeModule* m_module;
  CVelmoraSession* m_session;
  CInterfacePtr<IPack> m_preferences;
  int m_format;
  tDialogResult* m_result;
};

// Before the dialog, a server address that is not empty becomes the
// preferred server of the module's session, with errors silenced: the
// dialog may still be shown over another server.
class CShowParameterAction : public CThreadAction {
 public:
  CShowParameterAction(CNativeModule* module, CVelmoraSession* session, IPack* parameters,
                       CMultiRecordItemCollection* records, const CXString& serverAddress, tDialogResult* result);

 protected:
  int doActionSelf() override;

 private:
  CNativeModule* m_module;
  CVelmoraSession* m_session;
  CInterfacePtr<IPack> m_parameters;
  CInterfacePtr<CMultiRecordItemCollection> m_records;
  CXString m_serverAddress;
  tDialogResult* m_result;
};

// 1 when the process may show user interface (its product information).
int jcProcessHasUI();
// Runs `action` on the main thread and waits for it. A process whose main
// thread takes no actions refuses it (error 502, recorded): the action does
// not run, which the caller sees as a dialog that produced nothing.
void jcRunDialog(CThreadAction& action);

#endif  // VELMORAJC_MODULE_DIALOG_ACTIONS_H
