// What the component registry keeps to itself, and the hooks through which
// tests lay out module folders of their own; not exported.

#ifndef COM_REGISTRY_INTERNAL_H
#define COM_REGISTRY_INTERNAL_H

class CXString;

// The library folder whose module subfolders the registry scans: the one
// set here, or else the application folder's "lib".
void comregLibraryFolder(CXString* out);
// Makes `folder` the library folder; null goes back to the default.
void comregSetLibraryFolder(const char* folder);
// Lets the next query of the asset-store and filter categories scan their
// folders again.
void comregForgetLazyFolders();

#endif  // COM_REGISTRY_INTERNAL_H
