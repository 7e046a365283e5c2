// IAssetAccess: an asset as an asset store serves it (a file, a folder, an
// entry of a container). Every asset store implements it; its slot order is
// the contract between the stores and their callers, so operations are never
// moved or inserted, and later capabilities come as interfaces of their own
// (IAssetAccess2 and the ones queried beside it).
//
// Every operation returns a result code: 0 success, 1 a negative answer
// where noted, 0x80000001 not provided, other values with the top bit set
// failures. Texts are UTF-16, handed out new and freed by the receiver with
// uStringDispose (uStringUtils.h); interfaces are handed out with one
// reference that the receiver releases.

#ifndef I_ASSET_ACCESS_H
#define I_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CXString;
class IAssetParser;
class IDataStream;

// {536DBB50-4667-11D2-8F00-0000C0E166DC}
inline constexpr _GUID IID_IAssetAccess = {
    0x536DBB50, 0x4667, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {3B515200-0287-11D5-A07C-0080AD783050}
inline constexpr _GUID IID_IAssetAccess2 = {
    0x3B515200, 0x0287, 0x11D5, {0xA0, 0x7C, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {385D332B-FD6D-4C08-BE59-2D590D7E7101}
inline constexpr _GUID IID_IAssetAccess4 = {
    0x385D332B, 0xFD6D, 0x4C08, {0xBE, 0x59, 0x2D, 0x59, 0x0D, 0x7E, 0x71, 0x01}};

// The relation of a folder or container to the assets inside it.
// {7C41D1B0-4650-11D2-8F00-0000C0E166DC}
inline constexpr _GUID ID_AssetRelationContains = {
    0x7C41D1B0, 0x4650, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// The relation of an asset to the assets it references (links, placed
// images). {7C41D1B1-4650-11D2-8F00-0000C0E166DC}
inline constexpr _GUID ID_AssetRelationReferences = {
    0x7C41D1B1, 0x4650, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// The relation of an asset to its variants.
// {6FE3B22C-390E-44B3-99E5-DF25DE94893B}
inline constexpr _GUID ID_AssetRelationHasVariant = {
    0x6FE3B22C, 0x390E, 0x44B3, {0x99, 0xE5, 0xDF, 0x25, 0xDE, 0x94, 0x89, 0x3B}};
// The relation of an asset to its alternates.
// {9ED0887F-40E8-4091-A91C-DE356C869251}
inline constexpr _GUID ID_AssetRelationHasAlternate = {
    0x9ED0887F, 0x40E8, 0x4091, {0xA9, 0x1C, 0xDE, 0x35, 0x6C, 0x86, 0x92, 0x51}};

// The relations that record filters follow besides those of assets: the
// records of a sub-table or super-table, the selected items themselves, and
// the records assigned to one, or to all, of the selected records'
// categories.
// {541160FA-E9D5-4426-8EA0-FDA73B65828D}
inline constexpr _GUID ID_RecordRelationIsSubTableContents = {
    0x541160FA, 0xE9D5, 0x4426, {0x8E, 0xA0, 0xFD, 0xA7, 0x3B, 0x65, 0x82, 0x8D}};
// {5B855C73-EE64-41F5-A20B-FE119AAD64D0}
inline constexpr _GUID ID_AssetRelationIsSelected = {
    0x5B855C73, 0xEE64, 0x41F5, {0xA2, 0x0B, 0xFE, 0x11, 0x9A, 0xAD, 0x64, 0xD0}};
// {5B855C74-EE64-41F5-A20B-FE119AAD64D0}
inline constexpr _GUID ID_AssetRelationMatchesOneAssignedCategory = {
    0x5B855C74, 0xEE64, 0x41F5, {0xA2, 0x0B, 0xFE, 0x11, 0x9A, 0xAD, 0x64, 0xD0}};
// {5B855C75-EE64-41F5-A20B-FE119AAD64D0}
inline constexpr _GUID ID_AssetRelationMatchesAllAssignedCategories = {
    0x5B855C75, 0xEE64, 0x41F5, {0xA2, 0x0B, 0xFE, 0x11, 0x9A, 0xAD, 0x64, 0xD0}};

class IAssetAccess : public IUnknown {
 public:
  // The asset's name inside its folder or container.
  virtual tResultCode getNameInContainer(unsigned short** name) = 0;
  // The Macintosh file type and creator as four-character texts.
  virtual tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) = 0;
  virtual tResultCode getFileNameExtension(unsigned short** extension) = 0;
  // Deletes the asset itself.
  virtual tResultCode deleteAsset() = 0;
  // The folder or container that holds the asset; 1 (no container) with
  // null for an asset at the top of its store.
  virtual tResultCode getContainer(IAssetAccess** container) = 0;
  // 0 when the asset has a data stream (it may then still be a container to
  // look into); 1 when it has none (a folder, a bare container).
  virtual int hasDataStream() = 0;
  // The asset's data stream: mode 0 to read, 1 to write it anew.
  virtual tResultCode getDataStream(int mode, IDataStream** stream) = 0;
  // A parser over the assets inside, for an asset without a data stream.
  virtual tResultCode openAssetParser(IAssetParser** parser) = 0;
  // Creates the asset related by `relation` (with ID_AssetRelationContains:
  // a new asset in this container, named and typed after `model` when it is
  // not null); `interactive` non-zero lets the store ask its user.
  virtual tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                         IAssetAccess** created) = 0;
  // *same non-zero when `other` is the same asset of the same store.
  virtual tResultCode isSameAsset(IAssetAccess* other, int* same) = 0;
  // Replaces the asset's contents with those of `source`.
  virtual tResultCode copyFrom(IAssetAccess* source) = 0;
  // As getDataStream, for the Macintosh resource fork.
  virtual tResultCode getRsrcStream(int mode, IDataStream** stream) = 0;
  virtual tResultCode getAssetDates(unsigned int* created, unsigned int* modified) = 0;
  // Shows the asset in the store's own user interface (a file browser).
  virtual tResultCode showInContainer() = 0;
  // The asset related by `relation` with the NUL-terminated `name` (with
  // ID_AssetRelationContains: the child of a folder or container); a failure
  // result when there is none. `hint` may be null.
  virtual tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                             IAssetAccess** related) = 0;

 protected:
  ~IAssetAccess() = default;
};

class IAssetAccess2 : public IUnknown {
 public:
  // The name the asset had when it entered the store (an upload's file name).
  virtual tResultCode getAssetOriginalName(unsigned short** name) = 0;
  // Moves `source` into this asset; the source is gone on success.
  virtual tResultCode moveFrom(IAssetAccess* source) = 0;

 protected:
  ~IAssetAccess2() = default;
};

// The copy option of IAssetAccess4::copyFrom that makes the copy of a
// folder's contents reuse the same-named items of the target folder instead
// of making new numbered ones.
constexpr u64 kAssetCopyReuseSameNamedItems = 2;

class IAssetAccess4 : public IUnknown {
 public:
  // Renames the asset in its store; with `makeUnique` non-zero the store may
  // choose another free name, which getNameInContainer then answers.
  virtual tResultCode rename(unsigned short* name, int makeUnique) = 0;
  // IAssetAccess::copyFrom with copy options (kAssetCopy...).
  virtual tResultCode copyFrom(IAssetAccess* source, const u64& options) = 0;
  // A date of 0 is left as it is.
  virtual tResultCode setAssetDates(const u32& created, const u32& modified) = 0;
  // Where the metadata side-cars of the asset live.
  virtual tResultCode getExternalMetadataContainer(IAssetAccess** container) = 0;

 protected:
  ~IAssetAccess4() = default;
};

// The layout in which new assets are placed below a folder of a
// multi-platform file asset: 0 directly in the folder, 1 in 16 nested
// folders named by the bytes of a new GUID, 2 in year, month and day
// folders of the local date.
typedef int32 tFolderStructure;

// Answered by the folders of a versioned store that can serve as a
// catalog's central asset location: the store keeps, per folder, the
// catalogs (by name and server address) that use it, and whether one of
// them holds it exclusively.
// {510EBEF1-1BC0-428A-BDA9-84E0F90B25C0}
inline constexpr _GUID IID_IAssetAccess3 = {
    0x510EBEF1, 0x1BC0, 0x428A, {0xBD, 0xA9, 0x84, 0xE0, 0xF9, 0x0B, 0x25, 0xC0}};

class IAssetAccess3 : public IUnknown {
 public:
  // 0 when a catalog holds the folder exclusively, else 1.
  virtual tResultCode hasExclusiveCatalog() = 0;
  // The exclusive catalog's name and server address (`address` may be
  // null); a failure when there is none.
  virtual tResultCode getExclusiveCatalogInfo(CXString* name, CXString* address) = 0;
  // Binds the catalog `name` of the server `address` to the folder,
  // exclusively when `exclusive` is non-zero.
  virtual tResultCode setExclusiveCatalogInfo(const CXString& name, const CXString& address, int exclusive) = 0;
  // 0 when the folder may become a catalog's exclusive location.
  virtual tResultCode isValidForExclusiveCatalog() = 0;
  // 0 when the folder may become the exclusive location of `name`.
  virtual tResultCode isValidForExclusiveCatalog(const CXString& name) = 0;
  // Unbinds the catalog `name` of the server `address` from the folder.
  virtual tResultCode removeCatalogInfo(const CXString& name, const CXString& address) = 0;

 protected:
  ~IAssetAccess3() = default;
};

// Answered by an asset that stands for a local file of a native file
// system (the accesses of the multi-platform file store).
// {7033663F-B264-4802-BD9A-E1772A56BB6E}
inline constexpr _GUID IID_INativeFileAssetAccess = {
    0x7033663F, 0xB264, 0x4802, {0xBD, 0x9A, 0xE1, 0x77, 0x2A, 0x56, 0xBB, 0x6E}};

class INativeFileAssetAccess : public IUnknown {
 public:
  // The access to the local file behind the asset, with one reference for
  // the caller; a failure result when the asset is not a local file.
  virtual tResultCode getFileAssetAccess(IAssetAccess** out) = 0;
  // The layout of the new assets made below the asset.
  virtual tResultCode getFolderStructure(tFolderStructure* structure) = 0;

 protected:
  ~INativeFileAssetAccess() = default;
};

// Answered by the accesses of the POSIX file store.
// {8EC3648E-526F-11D4-B04F-000502BBDBCD}
inline constexpr _GUID IID_IUnixFileAssetAccess = {
    0x8EC3648E, 0x526F, 0x11D4, {0xB0, 0x4F, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

class IUnixFileAssetAccess : public IUnknown {
 public:
  // The file's POSIX path as a new NUL-terminated UTF-16 text, freed by the
  // caller with uStringDispose (uStringUtils.h).
  virtual tResultCode getPathname(unsigned short** path) = 0;
  virtual tResultCode setPathname(unsigned short* path) = 0;

 protected:
  ~IUnixFileAssetAccess() = default;
};

// The same for a multibyte (UTF-8) path, preferred where it is answered.
// {9B39F8DC-6A7A-4BE2-ACC7-80635AC06605}
inline constexpr _GUID IID_IUnixFileAssetAccess2 = {
    0x9B39F8DC, 0x6A7A, 0x4BE2, {0xAC, 0xC7, 0x80, 0x63, 0x5A, 0xC0, 0x66, 0x05}};

class IUnixFileAssetAccess2 : public IUnknown {
 public:
  // Copies the NUL-terminated path into `buffer` of `size` bytes.
  virtual tResultCode getPathname(char* buffer, unsigned int size) = 0;
  virtual tResultCode setPathname(char* path) = 0;

 protected:
  ~IUnixFileAssetAccess2() = default;
};

// Several assets, such as a chooser hands out.
// {A11AA5C0-5EAA-11D2-8F1F-0000C0E166DC}
inline constexpr _GUID IID_IAssetAccessCollection = {
    0xA11AA5C0, 0x5EAA, 0x11D2, {0x8F, 0x1F, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IAssetAccessCollection : public IUnknown {
 public:
  virtual tResultCode getCount(unsigned int* count) = 0;
  virtual tResultCode get(unsigned int index, IAssetAccess** asset) = 0;

 protected:
  ~IAssetAccessCollection() = default;
};

// An editable list of assets, which asset actions take and fill.
// {D9F42B03-D87B-4AE7-B7FD-AAA14A4DCAFE}
inline constexpr _GUID IID_IAssetAccessCollection2 = {
    0xD9F42B03, 0xD87B, 0x4AE7, {0xB7, 0xFD, 0xAA, 0xA1, 0x4A, 0x4D, 0xCA, 0xFE}};

class IAssetAccessCollection2 : public IUnknown {
 public:
  virtual tResultCode getCount(int* count) = 0;
  virtual tResultCode get(int index, IAssetAccess** asset) = 0;
  virtual tResultCode append(IAssetAccess* asset) = 0;
  virtual tResultCode removeAt(int index) = 0;
  virtual tResultCode removeAll() = 0;

 protected:
  ~IAssetAccessCollection2() = default;
};

// The assets inside a container, bundle or folder, one at a time.
// {E4EF0EB0-547F-11D2-8F14-0000C0E166DC}
inline constexpr _GUID IID_IAssetParser = {
    0xE4EF0EB0, 0x547F, 0x11D2, {0x8F, 0x14, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IAssetParser : public IUnknown {
 public:
  // The next related asset and its relation to the container; 1 when there
  // is none further.
  virtual tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) = 0;

 protected:
  ~IAssetParser() = default;
};

// Answered by an asset inside another (a page of a document, a shot of a
// movie).
// {2D1946B1-DB80-11D6-B6BF-0050BAEBA6C7}
inline constexpr _GUID IID_IAssetAccessInAsset = {
    0x2D1946B1, 0xDB80, 0x11D6, {0xB6, 0xBF, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IAssetAccessInAsset : public IUnknown {
 public:
  // The access to the asset that holds this one, with one reference for the
  // caller.
  virtual tResultCode getHostAssetAccess(IAssetAccess** out) = 0;

 protected:
  ~IAssetAccessInAsset() = default;
};

// Answered by the accesses of assets that lie in folders of their host (the
// members of an archive): where inside the host the asset lies, for the
// places a user reads it (the record's folder, the lines of the tool).
// {8AAB2B04-4752-44F8-BAEA-16A6333D5174}
inline constexpr _GUID IID_IAssetFolderInAsset = {
    0x8AAB2B04, 0x4752, 0x44F8, {0xBA, 0xEA, 0x16, 0xA6, 0x33, 0x3D, 0x51, 0x74}};

class IAssetFolderInAsset : public IUnknown {
 public:
  // The folders of the host that hold the asset, outermost first, "/"
  // between, as the host stores them ("docs/2009"); the empty text for an
  // asset at the host's top. A new UTF-16 text, freed by the caller with
  // uStringDispose (uStringUtils.h); 0x80000008 when it cannot be made.
  virtual tResultCode getFolderInHost(unsigned short** folder) = 0;

 protected:
  ~IAssetFolderInAsset() = default;
};

#endif  // I_ASSET_ACCESS_H
