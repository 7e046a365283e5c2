// The module error numbers that the components of this bundle raise with
// uerNoError (uerErrors.h) under the bundle's name; their texts are the
// bundle's string resources (resources/VelmoraComponents.lproj). The base
// library's numbers (1000 and up) that the components raise are its own.

#ifndef VELMORA_COMPONENTS_ERRORS_H
#define VELMORA_COMPONENTS_ERRORS_H

// A missing or invalid argument or request item.
constexpr int kgdbErrInvalidArgument = 6;
// The user's record has no such field (the user context).
constexpr int kgdbErrNoSuchUserField = 10;
// The catalog object asked for is not there: a string-list table detached
// from its engine table, or no users catalog.
constexpr int kgdbErrNoCatalogObject = 11;
// A component holds no catalog object: nothing bound yet, or its table has
// closed.
constexpr int kgdbErrNotBound = 14;
// No memory for the asset-store manager's list of plug-in class IDs.
constexpr int kgdbErrNoMemory = 22;
// The catalog engine's database selector cannot be created.
constexpr int kgdbErrNoEngineSelector = 70;
// The asset-store manager: no such filter module loaded; no candidate
// store, module or remote manager; a module loaded but not active for the
// role asked for.
constexpr int kgdbErrFilterNotLoaded = 85;
constexpr int kgdbErrNoCandidate = 86;
constexpr int kgdbErrModuleNotActive = 508;
// Base library: out of memory; an index at or past the end.
constexpr int kgdbErrOutOfMemory = 1000;
constexpr int kgdbErrIndexPastEnd = 1003;

#endif  // VELMORA_COMPONENTS_ERRORS_H
