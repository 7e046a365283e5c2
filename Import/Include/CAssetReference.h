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
// Making a reference from an asset or a path and resolving it are not
// built yet: they fail as not implemented (error 0x80000001).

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
  // The reference of `asset`, built by the set's active stores; `flag` goes
  // to the stores that take one.
  static int newObject(CVelmoraSession* session, CAsset* asset, int flag, const CXString& setName,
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
  // The asset the reference names, with a reference for the caller; 1 on
  // success, else 0.
  int getAsset(int first, int second, int third, CAsset** asset);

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
  // Reads a field's bytes within `catalog` (may be null).
  int readFieldBytes(CCatalog* catalog, const CStdArray<unsigned char>& bytes);
  // Reads a text that starts with "<?xml"; 1003 without "?>".
  int readXML(const CXString& text);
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
