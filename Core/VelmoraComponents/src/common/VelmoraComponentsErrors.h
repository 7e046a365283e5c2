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
// The catalog engine's database selector cannot be created.
constexpr int kgdbErrNoEngineSelector = 70;
// Base library: out of memory.
constexpr int kgdbErrOutOfMemory = 1000;

#endif  // VELMORA_COMPONENTS_ERRORS_H
