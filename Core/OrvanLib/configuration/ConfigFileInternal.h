// What the reader and the writer of the configuration file share, and the
// test hooks that let tests use folders of their own. Not exported.

#ifndef CONFIG_FILE_INTERNAL_H
#define CONFIG_FILE_INTERNAL_H

#include "CXString.h"

class IDOMDocument;
class IDOMElement;
class IDOMNode;

// The configuration namespace of the process.
CXString configNamespace();
// The process's configuration file, read into a document.
int configReadDocument(IDOMDocument** out);
// Writes `document` to the process's configuration file.
int configWriteDocument(IDOMDocument* document);
// The two folders the configuration file is looked for in, user's first.
const char* configUserFolder();
const char* configFolder();

// The value of the element's first child node; fails without one.
int configElementText(IDOMNode* element, CXString* text);
// The local name of an element in `ns`; fails for another namespace.
int configSettingName(IDOMElement* element, const CXString& ns, CXString* name);

// Asked by every store of a product preference. Before the configuration's
// first load it notes `key` as set by the program and answers 1; during
// that load it answers whether the load may store `key`: not when the
// program set it before, so that the program's value stays; after the load
// it answers 1.
int configMayStore(const char* key);

// Test hooks: the folders to use in place of the application's (null: the
// application's), and forgetting that the file was loaded (and what was
// set before).
void configUseFolders(const char* userFolder, const char* folder);
void configForgetLoaded();

#endif  // CONFIG_FILE_INTERNAL_H
