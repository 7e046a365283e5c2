// The dialog actions of the native modules (ModuleDialogActions.h).

#include "ModuleDialogActions.h"

#include "CNativeModule.h"
#include "CVelmoraSession.h"
#include "uerErrors.h"
#include "updProductInfo.h"

CShowAboutAction::CShowAboutAction(CNativeModule* module) : CThreadAction(1, 0), m_module(module) {}

// The about dialog has no answer that matters.
int CShowAboutAction::doActionSelf() {
  m_module->showAboutDialog();
  return 1;
}

CShowPreferenceAction::CShowPreferenceAction(CNativeModule* module, CVelmoraSession* session, IPack* preferences,
                                             tDialogResult* result)
    : CThreadAction(1, 0), m_module(module), m_session(session), m_preferences(preferences), m_result(result) {}

int CShowPreferenceAction::doActionSelf() {
  m_result->accepted = m_module->showSetupDialog(m_session, m_preferences, &m_result->pack);
  return 1;
}

CShowFormatPreferenceAction::CShowFormatPreferenceAction(CNativeModule* module, CVelmoraSession* session,
                                                         IPack* preferences, int format, tDialogResult* result)
    : CThreadAction(1, 0),
      m_module(module),
      m_session(session),
      m_preferences(preferences),
      m_format(format),
      m_result(result) {}

int CShowFormatPreferenceAction::doActionSelf() {
  m_result->accepted = m_module->showFormatPreferencesDialog(m_session, m_preferences, m_format, &m_result->pack);
  return 1;
}

CShowParameterAction::CShowParameterAction(CNativeModule* module, CVelmoraSession* session, IPack* parameters,
                                           CMultiRecordItemCollection* records, const CXString& serverAddress,
                                           tDialogResult* result)
    : CThreadAction(1, 0),
      m_module(module),
      m_session(session),
      m_parameters(parameters),
      m_records(records),
      m_serverAddress(serverAddress),
      m_result(result) {}

int CShowParameterAction::doActionSelf() {
  if (!m_serverAddress.isEmpty()) {
    const CuerSilentScope silenced;
    CInterfacePtr<CVelmoraSession> moduleSession;
    if (m_module->getVelmoraSession(&moduleSession)) moduleSession->setPreferredServer(m_serverAddress);
  }
  m_result->accepted = m_module->showParametersDialog(m_session, m_parameters, m_records, &m_result->pack);
  return 1;
}

int jcProcessHasUI() { return updGetProductHasUI() ? 1 : 0; }

void jcRunDialog(CThreadAction& action) { action.executeInMainThreadInternal(__FILE__, __LINE__); }
