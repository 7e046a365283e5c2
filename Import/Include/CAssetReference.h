// CAssetReference: the stored address of an asset that does not depend on
// any one asset-store module. For the asset and every container it lies in
// (level 0 the outermost), it keeps one part per store module that can find
// that level again; the parts of one level are alternatives. References
// are stored as a pack (one record per part: 'Levl', 'ClID', 'Data' and,
// where the store knows it, 'ATyp'), as that pack's stream-order bytes in a
// binary field, and as an XML text.
//
// CAssetReferencePart: one part, the store's own reference object at one
// level. It holds its owner as a child reference, so that releasing the
// reference releases its parts.
//
// Operations return 1 on success and 0 on failure (the thread's error).
//
// A reference is resolved level by level, outermost first: the first part
// of a level whose store finds its asset inside the asset of the level
// before resolves that level. On a client of a catalog server the asset may
// instead come through the server, and an offline OPI image may be replaced
// by its low-resolution file.

#ifndef C_ASSET_REFERENCE_H
#define C_ASSET_REFERENCE_H

#include <vector>

#include "CCthRecursiveLock.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"
#include "CStdArray.h"
#include "OrvanGUID.h"

class CAppEnv;
class CAsset;
class CAssetReference;
class CCatalog;
class CItem;
class CVelmoraSession;
class CXString;
class IAssetAccess;
class IAssetRef;
class IDataStream;
class IPack;

// The class ID of the store whose parts are native file-system paths; they
// come first in their level.
extern _GUID g_nativePlatformAssetStoreID;

class CAssetReferencePart : public CObjectHeap {
 public:
  static int newObject(CVelmoraSession* session, IAssetRef* ref, CAssetReference* owner, unsigned level,
                       CAssetReferencePart** out);

  void reset() override;

  // Each requested member with a reference; 54 for the first one missing.
  int checkConsistency(CVelmoraSession** session, IAssetRef** ref, CAssetReference** owner);
  int getVelmoraSession(CVelmoraSession** session);
  int getParent(CAssetReference** owner);
  int getLevel(unsigned* level);

  int getAssetStorageUID(_GUID* storeID);
  // The store's label and its location text.
  int getName(CXString* name);
  int getDisplayString(CXString* text);
  // Fails when the store's reference does not tell its asset's type.
  int getAssetType(_GUID* type);

  // The store's own bytes, as a copy, a memory stream with them, or a
  // CVelmora::VelmoraAlloc block the caller frees with VelmoraFree.
  int getBinaryData(CStdArray<unsigned char>* bytes);
  int getAsDataStream(IDataStream** stream);
  int getData(void** data, unsigned* size);
  // Loads `size` bytes into the store's reference.
  int setBinaryData(const void* data, unsigned size);

  // The part of store `storeID` that this part's reference embeds, as a new
  // part of the same level and owner.
  int getEmbeddedPart(const _GUID& storeID, CAssetReferencePart** out);

  // The part's asset alone, found inside `host` (may be null), as a new
  // asset that may be deleted; no activity, permission or server rule
  // applies.
  int getAsset(CAsset* host, CAsset** out);

  // 1 when both hold the same store reference.
  int equals(CAssetReferencePart* other);
  unsigned hashCode();

 private:
  CAssetReferencePart();
  ~CAssetReferencePart() override;
  int initialize(CVelmoraSession* session, IAssetRef* ref, CAssetReference* owner, unsigned level);
  int displayTexts(CXString* name, CXString* text);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CVelmoraSession> m_session;
  CInterfacePtr<IAssetRef> m_ref;
  CAssetReference* m_owner = nullptr;
  unsigned m_level = 0;
};

class CAssetReference : public CFieldValue {
 public:
  // The reference stored in the item's `field`, resolved through the set
  // `setName` (empty: the session's default), with a reference for the
  // caller.
  static int newObject(CVelmoraSession* session, CItem* item, const _GUID& field, const CXString& setName,
                       CAssetReference** out);
  // A reference read from an XML asset-reference text (or a path) within
  // the set `setName`.
  static int newObject(CVelmoraSession* session, const CXString& text, const CXString& setName, CAssetReference** out);
  // A reference read from its pack form (getAsPack) within the set
  // `setName`.
  static int newObject(CVelmoraSession* session, IPack* pack, const CXString& setName, CAssetReference** out);
  // The reference of `asset`, built by the set's active stores, each level
  // from the stores' descriptions of the asset or of one of its containers;
  // `mode` goes to the stores that take one. 86 when no store describes a
  // level.
  static int newObject(CVelmoraSession* session, CAsset* asset, int mode, const CXString& setName,
                       CAssetReference** out);
  // A reference from the bytes an asset reference field stores (no bytes:
  // a reference without levels), resolved with the asset-handling set
  // `setName`.
  static int newObject(CVelmoraSession* session, CCatalog* catalog, const CStdArray<unsigned char>& bytes,
                       const CXString& setName, CAssetReference** out);

  void reset() override;
  void clearChildren() override;

  // Whether the reference holds any level.
  int hasValue(int* has) override;
  int clearValue() override;
  // "label: location" of every part, levels in order, joined by ", ".
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  using CFieldValue::getDisplayString;
  // A reference cannot be made from its display text: 0, nothing changes.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;
  using CFieldValue::setFromDisplayString;

  // The pack form, a new list pack.
  int getAsPack(IPack** pack);
  // Replaces the levels by those of a pack form; on failure the levels
  // read so far stay.
  int initializeFromPack(IPack* pack);
  // The bytes to store in an asset reference field.
  int getCoreValue(CStdArray<unsigned char>* bytes);
  // The XML text: UTF-16, without a byte-order mark.
  int getAsXML(CXString* xml);

  // 1 for an asset directly in a store, more for one inside containers.
  int countLevels(unsigned* levels);
  // The parts of all levels.
  int countParts(unsigned* parts);
  // The part at `index` over all levels in order; 219 when there is none.
  int getPart(unsigned index, CAssetReferencePart** part);
  // The first part of store `storeID`, levels in order, or one that
  // another store's part embeds; 219 when there is none.
  int getPart(const _GUID& storeID, CAssetReferencePart** part);

  // Rebuilds this reference as the levels of `newHost` followed by its own
  // innermost level, and drops the cached asset.
  int replaceHostAssetReferenceParts(CAssetReference* newHost);
  // Rebuilds this reference as the levels of `newHost` followed by its own
  // levels below those of `oldHost` (which are not compared with its own
  // outer levels), and drops the cached asset.
  int replaceHostAssetReference(CAssetReference* oldHost, CAssetReference* newHost);
  // A new asset for the caller around the asset the reference names.
  // `transfer` lets it come through the catalog server (where the user may
  // transfer assets), `interactive` lets stores ask the user (only in a
  // program with a user interface), `substitute` allows the OPI
  // low-resolution file and the manager's conversion. Non-versioned assets
  // are resolved once and cached; versioned ones at every call. 3006 for a
  // versioned asset without the right to transfer it.
  int getAsset(int transfer, int interactive, int substitute, CAsset** asset);
  int getAsset(int transfer, int interactive, CAsset** asset);
  // Interactive where the program has a user interface.
  int getAsset(int transfer, CAsset** asset);

  // Resolution flags of resolveToIAssetAccess_locked.
  enum : int {
    kResolveInteractive = 1,
    kResolveThroughServer = 2,
    kResolveLowResSubstitute = 4,
  };
  // The access of the asset; *lowRes 1 when it is the OPI low-resolution
  // substitute. 90 for an empty reference or a level without parts, 93
  // with a store's name when an inactive store may have been the one, 2008
  // with the last location text tried otherwise.
  // REQUIRES: the caller holds the reference's lock (getAsset does).
  int resolveToIAssetAccess_locked(CAppEnv* env, int flags, IAssetAccess** access, int* lowRes);
  // The OPI processor's file for the file-system part, for `command`.
  // REQUIRES: the caller holds the reference's lock.
  int getOPIFileOffline_locked(CAppEnv* env, const char* command, IAssetAccess** access);

  // Whether the asset's outermost store keeps versions; when the stores
  // leave it open, the asset is resolved and asked, unless `mayResolve` is
  // 0, which then fails.
  int supportsVersioning(int mayResolve, int* supported);
  int supportsVersioning(int* supported);

  // 1 only for this very object.
  int equals(CAssetReference* other);
  unsigned hashCode();

  // The session with a reference; 54 after reset.
  int checkConsistency(CVelmoraSession** session);
  int getVelmoraSession(CVelmoraSession** session);
  // The object the reference was made for, with a reference.
  int getParent(CObjectHeap** parent);

 protected:
  CAssetReference();
  ~CAssetReference() override;

 private:
  typedef std::vector<CInterfacePtr<CAssetReferencePart>> tLevel;

  int initialize(CVelmoraSession* session, CObjectHeap* parent, const CXString& setName);
  int initialize(CVelmoraSession* session, CAsset* asset, int mode, const CXString& setName);
  // The reference of the asset at `path` (or a URL), made with mode 1.
  int initializeFromPath(CVelmoraSession* session, const CXString& path, const CXString& setName);
  // Prepends one level per store description, from `access` out to its
  // outermost container.
  int describeLevels(CAppEnv* env, IAssetAccess* access, int mode);
  // The access of every level in turn, as step 4 of the resolution.
  int resolveLocally_locked(CAppEnv* env, int flags, IAssetAccess** access);
  // The catalog server's access to the asset of `pack`, silently.
  int serverAccess(CAppEnv* env, IPack* pack, IAssetAccess** access);
  // The item's original reference in pack form, silently.
  int originalReferencePack(IPack** pack);
  // The rights of getAsset: transfer and delete.
  void assetRights(int* transfer, int* canDelete);
  // The cached asset's access, unless it came from the server and
  // `transfer` is 0.
  int cachedAccess(int transfer, IAssetAccess** access);
  // Reads a field's bytes within `catalog` (may be null).
  int readFieldBytes(CCatalog* catalog, const CStdArray<unsigned char>& bytes);
  // Reads the records of level `level`; `occurs` tells whether any has it.
  int readLevel(IPack* list, CAppEnv* env, unsigned level, tLevel* parts, bool* occurs);
  int appendRecord(IPack* list, CAssetReferencePart* part, unsigned level);
  // Re-reads the levels as those of `newHost` followed by this reference's
  // records from level `first` on, moved by `shift` levels.
  int rehost(CAssetReference* newHost, int first, int shift);
  void dropLevels();

  CCthRecursiveLock m_lock;
  CInterfacePtr<CVelmoraSession> m_session;
  CXString m_setName;
  CXString m_catalogName;
  std::vector<tLevel> m_levels;
  CInterfacePtr<CAsset> m_asset;
  CInterfacePtr<CCatalog> m_catalog;
  // The item read from, and the same item when its main reference field
  // was read.
  CInterfacePtr<CItem> m_item;
  CInterfacePtr<CItem> m_ownerItem;
  CObjectHeap* m_parent = nullptr;
};

#endif  // C_ASSET_REFERENCE_H
