// CAsset: the class library's counted handle on one asset (a file, a folder,
// a URL resource, an entry of a container, a version of a versioned asset),
// reached through the IAssetAccess of the asset store that serves it. The
// asset adds the session it was opened in, the record item it belongs to,
// the asset-handling set whose plug-ins serve it, whether it may be deleted
// and the logging of its usage.
//
// Every operation answers 1 or 0 and records its error in the calling
// thread's error object; failures of the store's own calls are passed on
// without an error of the asset's. After reset (or close) every operation
// that needs the session or the access fails with error 54.
//
// Assets are used from several threads. One recursive lock guards the
// members; operations copy the members they need under it and call the
// store without it, except rename and getPreview, which hold it throughout.
//
// Assets derived from this one (its container, host, side-cars, sub-assets,
// conversion results) have this asset as parent, the same session, no item
// and this asset's right to delete, unless an operation says otherwise.

#ifndef C_ASSET_H
#define C_ASSET_H

#include "CCthRecursiveLock.h"
#include "CObjectHeap.h"
#include "CStdArray.h"
#include "CStdPtrVector.h"
#include "CStdVector.h"
#include "CXString.h"
#include "OrvanGUID.h"

class CAppEnv;
class CAssetCollection;
class CAssetReference;
class CItem;
class CVelmoraSession;
class IAssetAccess;
namespace velmoraclasses {
class CDataStream;
}

// The kinds of usage an asset logs on its item (CItem::logUsage).
typedef int32 tAssetUsage;
constexpr tAssetUsage kAssetUsageCopied = 1;
constexpr tAssetUsage kAssetUsageConverted = 5;
constexpr tAssetUsage kAssetUsageShownInContainer = 12;

class CAsset : public virtual CObjectHeap {
 public:
  // ---- Creation and life

  // Wraps `access`; `parent`, `item` may be null. The set stays unchosen.
  static int newObject(CObjectHeap* parent, CVelmoraSession* session, CItem* item, IAssetAccess* access, int canDelete,
                       CAsset** out);
  // Opens the asset that `location` names in the set `setName`: an XML
  // asset reference (starting with "<?xml"), an ftp:// or http:// URL
  // (through the URL store), or else a file-system path.
  static int newObject(CObjectHeap* parent, CVelmoraSession* session, const CXString& location, const CXString& setName,
                       int canDelete, CAsset** out);
  int initialize(CObjectHeap* parent, CVelmoraSession* session, CItem* item, IAssetAccess* access, int canDelete);
  int initialize(CObjectHeap* parent, CVelmoraSession* session, const CXString& location, const CXString& setName,
                 int canDelete);
  // The asset the user picks through the set's stores; the session is its
  // parent.
  static int browseForAsset(CVelmoraSession* session, const CXString& setName, unsigned int flags,
                            const CXString& prompt, CAsset** out);
  // The base library's temporary folder as a native file asset, which may
  // not be deleted.
  static int getTempFolder(CVelmoraSession* session, CAsset** out);
  // reset, then 1.
  int close();
  // Drops session, item, access, preview access and parent.
  void reset() override;

  // ---- Access and queries

  // Hands out each requested member with a reference; either argument may
  // be null; a requested member that is gone gives error 54.
  int checkConsistency(CVelmoraSession** session, IAssetAccess** access);
  int getVelmoraSession(CVelmoraSession** out);
  // Null when there is none (or after reset).
  int getParent(CObjectHeap** out);
  // The environment of the asset's set. An unchosen set is chosen once,
  // by the session, for the item's catalog or for no catalog, and kept.
  int getAppEnv(CAppEnv** out);
  // *result: whether the access answers `iid`.
  int isOfType(const _GUID& iid, int* result);
  int isSameAsset(CAsset* other, int* same);
  // The POSIX path of a native file asset: error 259 for other assets. When
  // nothing exists under the store's spelling and something exists under
  // its decomposed (NFD) spelling, that spelling.
  int getFilePath(CXString* path);
  int getNameInContainer(CXString* name);
  int getFileNameExtension(CXString* extension);
  // Either output may be null.
  int getMacFileInfo(CXString* type, CXString* creator);
  int getAssetDates(unsigned int* created, unsigned int* modified);
  int getOriginalName(CXString* name);
  int hasDataStream(int* has);
  // The data fork when `dataFork` is non-zero, else the resource fork, for
  // writing when `write` is non-zero.
  virtual int openStream(int dataFork, int write, velmoraclasses::CDataStream** out);
  // Null for an asset at the top of its store.
  int getContainer(CAsset** out);
  // The document an asset inside another asset lives in.
  int getHostAsset(CAsset** out);
  // The check-in record of the version in use; every output may be null.
  // Error 142 for a store without versions.
  int getCheckinInformation(unsigned int* date, CXString* user, CXString* comment, CStdArray<unsigned char>* thumbnail);
  // A null input keeps the stored value.
  int setCheckinInformation(const unsigned int* date, const CXString* user, const CXString* comment);
  int newAssetReference(const CXString& setName, CAssetReference** out);
  // The location text that newObject reads back.
  int getAsPathOrXMLAssetReference(CXString* out);
  // Shows the asset in its store's user interface; without one, nothing.
  int showInContainer();
  // Logs on the asset's record item, when it has one; always 1.
  int logUsage(tAssetUsage kind, CXString* text);
  unsigned int hashCode();

  // ---- Operations that change the asset or derive others

  // The asset converted by `processor` into the container `destination`.
  int convert(CAsset* destination, const _GUID& processor, const CXString& parameters, CAsset** out);
  // The asset that `processor` derives outside any container; error 264
  // when the processor is missing or converts only into containers.
  int redirect(const CXString& parameters, const _GUID& processor, CAsset** out);
  // Renames the asset and its side-cars; error 28 for a name with a tab,
  // CR or LF, or a store that cannot rename.
  int rename(const CXString& newName, int makeUnique);
  // Deletes the side-cars of the version in use, the OPI companion and the
  // asset; error 22 for an asset that may not be deleted.
  int deleteAsset();
  int copyFrom(CAsset* source);
  // A new asset in this container, made from `source`: a folder without its
  // contents, anything else with them.
  int createSubAsset(CAsset* source, int interactive, CAsset** out);
  // A new asset in this container made from loose data; every pointer may
  // be null.
  int createSubAsset(const CXString* name, const CXString* extension, const CXString* macType,
                     const CXString* macCreator, const unsigned int* created, const unsigned int* modified,
                     velmoraclasses::CDataStream* data, velmoraclasses::CDataStream* resource, int isContainer,
                     CAsset** out);
  int createSubAsset(const CXString* name, const CXString* extension, const CXString* macType,
                     const CXString* macCreator, const unsigned int* created, const unsigned int* modified,
                     velmoraclasses::CDataStream* data, velmoraclasses::CDataStream* resource, CAsset** out);
  int createSubContainerAsset(const CXString* name, const unsigned int* created, const unsigned int* modified,
                              CAsset** out);
  int hasSubAssets(int* has);
  int getSubAssets(CAssetCollection** out);
  int getSubAssetByName(const CXString& name, CAsset** out);
  // Replaces the vector's contents by the asset's side-cars.
  int getSideCarAssets(CStdPtrVector<CAsset*>* out);
  // A preview as an interface of kind `iid`; the access the preview was
  // made from is kept until reset.
  int getPreview(const CXString& setName, const _GUID& iid, unsigned int width, unsigned int height, void** out);
  int supportsVersioning(int* result);
  // Error 142 for a store without versions.
  int useVersion(unsigned int version, unsigned int* previous);
  // The store's version numbers, oldest first; the version in use stays.
  int getVersionNumbers(CStdVector<unsigned int>* out);

 protected:
  CAsset();
  ~CAsset() override;

 private:
  // A derived asset: parent this asset, the same session, no item.
  int newDerived(IAssetAccess* access, int canDelete, CAsset** out);
  int newDerived(IAssetAccess* access, CAsset** out);
  int openLocation(CVelmoraSession* session, CAppEnv* env, const CXString& location, const CXString& setName);
  int getAppEnv_locked(CAppEnv** out);
  int deleteOpiCompanion(CAppEnv* env, IAssetAccess* access, unsigned version);
  void renameSideCars(const CStdPtrVector<IAssetAccess*>& sideCars, const CXString& oldName);
  int convertInProcess(CVelmoraSession* session, IAssetAccess* access, CAsset* destination, CAppEnv* env,
                       const _GUID& processor, const CXString& parameters, CAsset** out);
  int convertInWorker(CVelmoraSession* session, CAsset* destination, const _GUID& processor, const CXString& parameters,
                      unsigned version, CAsset** out);
  void logConversion(CAppEnv* env, const _GUID& processor, const CXString& parameters);

  CCthRecursiveLock m_lock;
  CVelmoraSession* m_session = nullptr;
  CItem* m_item = nullptr;
  IAssetAccess* m_access = nullptr;
  IAssetAccess* m_previewAccess = nullptr;
  CObjectHeap* m_parent = nullptr;
  // Whether the parent is held by a child reference (an asset reference).
  int m_parentIsChild = 0;
  int m_canDelete = 1;
  CXString m_assetHandlingSetName;
};

#endif  // C_ASSET_H
