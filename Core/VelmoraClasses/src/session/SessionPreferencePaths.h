// What the session reads from the text of a changed option path.

#ifndef VELMORA_CLASSES_SESSION_PREFERENCE_PATHS_H
#define VELMORA_CLASSES_SESSION_PREFERENCE_PATHS_H

#include "CXString.h"

// Whether a change of `path` changes the asset-handling sets: it holds
// "/AHST/" after its first character, or ends with "/AHST". Then every
// application environment of the session reloads its plug-in modules.
int isAssetHandlingSetsPath(const CXString& path);

#endif  // VELMORA_CLASSES_SESSION_PREFERENCE_PATHS_H
