// The reference-making stores of the asset object's tests
// (ReferenceStores.cpp), built into the library ReferenceStores that a test
// places in its own "AssetStores" folder: two file stores over real paths
// (the first through IAssetStore3, its references typed through
// IAssetRef4; the second through IAssetStore only, untyped), and a page
// store that describes the pages of a file as assets inside it
// (IAssetStoreInAsset). A file reference's bytes are its path, a page
// reference's its page number. Each store answers a remote message
// (IRemoteHandler) with the caller's address, "|" and the request's bytes
// reversed, and opens for a remote data stream (IRemoteHandler2) a copy of
// the file whose path the request's bytes are.
//
// File accesses answer IUnixFileAssetAccess; they name themselves by the
// path's last component, have a data stream when the path is a regular
// file, and are the same asset as a file access of the same path; their
// related asset by name is a sibling file of that name, and deleting one
// removes its file. A page access answers IAssetAccessInAsset with its
// file as the host.

#ifndef VELMORACOMPONENTS_TESTS_REFERENCE_STORES_H
#define VELMORACOMPONENTS_TESTS_REFERENCE_STORES_H

#include "AssetStoreTestPlugIns.h"
#include "IUnknown.h"

class IAssetAccess;

inline constexpr _GUID kFileRefStore = testAssetStoreModuleID(0x53000001);
inline constexpr _GUID kSecondFileRefStore = testAssetStoreModuleID(0x53000002);
inline constexpr _GUID kPageRefStore = testAssetStoreModuleID(0x53000003);
// A processor (IAssetProcessor) that writes "<source name>.processed"
// into its destination folder and asks for it to be deleted after use.
inline constexpr _GUID kRefProcessor = testAssetStoreModuleID(0x53000004);
// The asset type the first file store gives its references.
inline constexpr _GUID kFileAssetType = testAssetStoreModuleID(0x53000010);

// {6E1B0C54-3D84-4F9A-A7E2-0B5C19D4E863}
inline constexpr _GUID IID_IReferenceStoreAccesses = {
    0x6E1B0C54, 0x3D84, 0x4F9A, {0xA7, 0xE2, 0x0B, 0x5C, 0x19, 0xD4, 0xE8, 0x63}};

// What every store of the library makes for the tests.
class IReferenceStoreAccesses : public IUnknown {
 public:
  // A file access of `path` (UTF-8).
  virtual tResultCode newFileAccess(const char* path, IAssetAccess** access) = 0;
  // Page `number` of `document`.
  virtual tResultCode newPageAccess(IAssetAccess* document, unsigned number, IAssetAccess** access) = 0;

 protected:
  ~IReferenceStoreAccesses() = default;
};

#endif  // VELMORACOMPONENTS_TESTS_REFERENCE_STORES_H
