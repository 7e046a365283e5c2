// The steps of the session's module dialogs (CVelmoraSession.h) that run
// against an application environment's managers and the plug-in module
// they hand out: whether a setup dialog exists, and showing it. The
// session runs them under a temporary asset-handling set that holds the
// module's options.

#ifndef VELMORA_CLASSES_MODULE_DIALOG_STEPS_H
#define VELMORA_CLASSES_MODULE_DIALOG_STEPS_H

#include "OrvanGUID.h"

class CAppEnv;

// *has 1 when the filter module has a setup dialog for the format or, that
// failing, one of its own; fails when the filter manager lacks the module.
int appEnvHasFormatSetup(CAppEnv* env, const _GUID& moduleID, unsigned format, int* has);
// Shows the filter's setup dialog for the format, else the module's own;
// *changed says whether the settings changed. A failing format dialog
// counts as a dialog that changed nothing; a failing module dialog fails.
int appEnvShowFormatSetup(CAppEnv* env, const _GUID& moduleID, unsigned format, int* changed);
// Shows the setup dialog of the module (looked up silently through the
// filter manager, then the asset-store manager); fails only when neither
// has the module. No dialog, or a failing one, changed nothing.
int appEnvShowModuleSetup(CAppEnv* env, const _GUID& moduleID, int* changed);
// Shows the module's about dialog (looked up silently through the
// asset-store manager, then the filter manager); the dialog's result
// decides.
int appEnvShowModuleAbout(CAppEnv* env, const _GUID& moduleID);

#endif  // VELMORA_CLASSES_MODULE_DIALOG_STEPS_H
