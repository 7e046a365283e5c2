// Loading shared libraries by path: the component registry loads its
// modules with these, the Java host its bridge library, the HTML filter an
// ICU library.
//
// A library is accepted only when its path exists and is not a symbolic
// link, and its resolved path contains ".so" or ".jnilib" anywhere (a
// folder name counts). It is loaded with immediate binding and its symbols
// stay private to it. Loading one path string twice gives the same handle;
// each load is matched by one close.

#ifndef OSU_SHARED_LIBRARY_H
#define OSU_SHARED_LIBRARY_H

class CXString;

// An opaque loaded-library handle; null when nothing is loaded.
typedef void* osuSharedLibraryHandle;

extern "C" {

// Loads the library at `path` (resolved through realpath when it can be)
// into *out: 1, or 0 with *out null. A failure of the loader itself (not a
// refused path) is written to the process's standard error as a warning.
int osuLoadSharedLibrary(const CXString* path, osuSharedLibraryHandle* out);
// The address of the exported function or variable `name` (its C name);
// null when the handle is null or the library has no such symbol.
void* osuFindSharedLibrarySymbol(osuSharedLibraryHandle* library, const char* name);
// Closes the library when the handle is not null and clears the handle.
// Returns 1.
int osuCloseSharedLibrary(osuSharedLibraryHandle* library);
// The path of the loaded library (or program) that holds `address`, as the
// loader recorded it (the loader's own text, valid while the library stays
// loaded), or null.
const char* osuGetSharedLibraryPathOf(const void* address);

}  // extern "C"

#endif  // OSU_SHARED_LIBRARY_H
