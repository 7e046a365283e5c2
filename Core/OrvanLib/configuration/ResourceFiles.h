// Resource files of modules: where a module's resources and their compiled
// caches lie, how they are opened with their fallbacks, and the helpers the
// resource readers share (DOM text, the installation's versions file).
//
// A module keeps its resources in a bundle folder beside its own file, named
// by its bundle name and ".lproj", with one folder per locale identifier:
// the base library lib/libOrvanLib.so has lib/OrvanLib.lproj/en/Strings.xml.
// The bundle name is the module's file name without its extension, mapped:
// "velmorad..." gives "VelmoraServer", "velmorarad..." "Steward", a leading
// "lib" is dropped; then it is cut at the first ".so" and the first
// ".dylib". Compiled caches (names ending in ".res", letter case ignored)
// lie below the installation root in Cache, followed by the module's path
// relative to the root (its whole path when it is not below the root), with
// the same bundle layout; their folders are created on demand.

#ifndef RESOURCE_FILES_H
#define RESOURCE_FILES_H

#include "CXString.h"
#include "OrvanTypes.h"
#include "VersionsText.h"

class IDOMDocument;
class IDOMNode;
class IPixmap;
struct tRsrcFileRec;

// The base library's resource record, its path found from the loaded
// library when the library was not initialised as a module.
tRsrcFileRec* getBaseLibraryRsrcFile();

// The path of resource `name` of the module at `moduleSpec`: in the folder
// of `language`'s locale ("en" without useLanguage or for an unknown ID)
// when withLanguageFolder is set, else in the bundle folder itself. A path
// without "/" is answered as it stands. Returns 1, or 0 when a cache folder
// could not be created.
int getResourceFileSpec(const CXString& name, const CXString& moduleSpec, unsigned language, int useLanguage,
                        int withLanguageFolder, CXString* out);
// Whether the module's bundle has a folder for the language.
int LanguageSubfolderExists(const CXString& moduleSpec, unsigned language);

// Finds resource `name` for reading: in the folder of the language (of
// language 1 when the language has no folder), then in "en", then in the
// bundle folder. Whether it was found; then *foundPath (optional) is its
// path and *inOwnLanguage (optional, else 0) tells whether it came from the
// requested language's own folder. Nothing is reported.
int openResourceFile(const CXString& name, const CXString& moduleSpec, unsigned language, int* inOwnLanguage,
                     CXString* foundPath);
// The path a compiled cache `name` of the language is written to and read
// from; its folders are created. 0 when they cannot be.
int getResourceCacheSpec(const CXString& name, const CXString& moduleSpec, unsigned language, CXString* out);
// Whether the file at `cache` was modified strictly later than the file at
// `source`; 0 when either time cannot be read.
int ResourceFileValid(const CXString& cache, const CXString& source);

// Reads and parses resource `name` (found as openResourceFile does) into a
// document whose document type declaration names `expectedType` exactly.
// On success *document holds a reference for the caller and
// *inOwnLanguage (optional) is set as by openResourceFile.
int convertFileToDOMDocument(const CXString& name, const CXString& moduleSpec, unsigned language,
                             const CXString& expectedType, IDOMDocument** document, int* inOwnLanguage);

// The 32-bit wrapping sum of the UTF-16 units of the versions text, computed
// once per process. 0 when it cannot be had yet (asked again from inside its
// own computation).
int getHashOfVersionsTxt(u32* hash);

// The value of `node` followed by the values of the text nodes directly
// after it; with trim, leading and trailing tabs, spaces, LF and CR go.
// Whether the values could be read.
int getNodeValue_withAllSiblings(IDOMNode* node, CXString* text, int trim);

// Calls visit(element) for each child element named `name` of the
// document element, in order, until visit returns false; false then.
template <class Visit>
bool forEachElementNamed(IDOMDocument* document, const char* name, Visit visit);
// The same for the "string" elements of a string resource.
template <class Visit>
bool forEachStringElement(IDOMDocument* document, Visit visit) {
  return forEachElementNamed(document, "string", visit);
}

// Whether the document element has a child element "title" with a child
// node; then *title is that node's value with the text nodes after it,
// trimmed (else empty).
int getTitleElement(IDOMDocument* document, CXString* title);
// The installation's folder name: the lower-case hexadecimal MD5 of the
// modules folder, "/" and the product version without dots. Computed once
// per process.
CXString getMD5edApplicationFolder();
// A memory pixmap (one reference for the caller) made from the JPEG
// resource `name` of the module at `moduleSpec`, found in the module's
// default language as openResourceFile finds it.
int getPixmapFromJPEGFile(const CXString& name, const CXString& moduleSpec, IPixmap** pixmap);

#include "ResourceFilesWalk.h"

#endif  // RESOURCE_FILES_H
