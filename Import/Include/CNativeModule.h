// CNativeModule: the class library's handle on one plug-in module, named
// by its class ID, for hosts that list the system's modules, ask what kind
// each is, read the fields it fills and reach a few of its services without
// its interfaces. The modules are those of the local session's default
// environment: its asset-store manager's, then its filter manager's.
// NULL_GUID names the system itself: a built-in module without a plug-in,
// whose fields are the cataloger's own record and category fields.
//
// Operations return 1 on success and 0 on failure. The errors of the handle
// itself: 1000 (memory), 25 (the default environment lacks a manager),
// 33087 (no manager knows the class ID), 54 (a member is gone) and 2 (a
// missing asset or reference); a module call that fails is reported by its
// result only. Counted through the
// object heap ("NativeModule"). A recursive lock guards the references;
// modules are called outside it, so several threads may share a handle.

#ifndef C_NATIVE_MODULE_H
#define C_NATIVE_MODULE_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdPtrSet.h"
#include "CStdSet.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "OrvanGUID.h"

class CAsset;
class CAssetCollection;
class CFieldListEntry;
class CItem;
class CMultiRecordItemCollection;
class CVelmoraSession;
class CXString;
class IAssetAccess;
class IAssetStoreMgr;
class IDataStream;
class IFilterMgr;
class IPack;

// The kinds a module may be, as supportsType tests them; a module may be of
// several. kModuleTypeBuiltIn is the built-in module's alone.
enum tNativeModuleType : unsigned {
  kModuleTypeAssetStore = 0x01,
  kModuleTypeConverter = 0x02,
  kModuleTypeMetadataBridge = 0x04,
  kModuleTypeFilter = 0x08,
  kModuleTypeProcessor = 0x10,
  kModuleTypePacker = 0x20,
  kModuleTypeSaver = 0x40,
  kModuleTypeBuiltIn = 0x80,
};

class CNativeModule : public virtual CObjectHeap {
 public:
  // ---- Construction and identity

  // The handle of module `moduleUID`, with one reference for the caller.
  static int newObject(const _GUID& moduleUID, CNativeModule** out);
  // NULL_GUID, then the class IDs of the asset-store manager's modules,
  // then the filter manager's; any failing call fails it all.
  static int getNativeModuleUIDs(CStdSet<_GUID>* uids);

  CNativeModule(const CNativeModule&) = delete;
  CNativeModule& operator=(const CNativeModule&) = delete;
  ~CNativeModule() override;

  // Always 1.
  int getModuleUID(_GUID* uid);
  int getVelmoraSession(CVelmoraSession** session);
  // Each member asked for (null pointers skipped) with a reference: error
  // 54 for a missing session or module; a missing field support is handed
  // out as null.
  int checkConsistency(CVelmoraSession** session, IPlugInModule** module, IFieldSupport** recordFields,
                       IFieldSupport** categoryFields);
  // Lets go of the module and the session; the field supports stay until
  // destruction.
  void reset() override;

  // ---- Names and types

  // The module's name in `language`; the built-in module's is its string
  // resource in the default language, whatever the language asked.
  int getName(unsigned language, CXString* name);
  // 1 when the module is of kind `type` (one bit of tNativeModuleType).
  int supportsType(unsigned type);
  // The same for any plug-in: 0 for a null module, for kModuleTypeBuiltIn
  // and for anything that is not a single kind.
  static int supportsType(IPlugInModule* module, unsigned type);

  // ---- Fields

  // One entry per field of the record (category) field support, each with
  // one reference held by the set; empty without a field support. The
  // first failure stops, leaving the entries made so far.
  int getAvailableRecordFields(CStdPtrSet<CFieldListEntry*>* entries);
  int getAvailableCategoryFields(CStdPtrSet<CFieldListEntry*>* entries);

  // ---- Module services. A null `session` uses the handle's own module;
  // another session asks its default environment's asset-store manager for
  // the module of this class ID (on a remote session, the server's).

  // The store's reference of `asset`, saved into a new memory stream.
  int createAssetReferenceData(CVelmoraSession* session, CAsset* asset, IDataStream** out);
  // The asset the reference bytes name (found in `related` when given),
  // owned by this handle. Its session: `session`, else the related asset's,
  // else the handle's.
  int resolveAssetReferenceData(CVelmoraSession* session, IDataStream* data, int mode, CAsset* related,
                                CAsset** out);
  // Whether `asset` is a side-car of the bridge; 0 for a module that keeps
  // no side-cars.
  int isMetadataAsset(CVelmoraSession* session, CAsset* asset, int* result);
  // The side-car the bridge keeps for `asset`, owned by this handle.
  int getMetadataAsset(CVelmoraSession* session, CAsset* asset, CAsset** out);
  // The store's answer for the reference bytes and `catalog`; a store that
  // does not tell answers 1 with both outputs (each may be null) 0.
  int validateExclusiveAssetReference(CVelmoraSession* session, const CXString& catalog, IDataStream* reference,
                                      int* valid, int* exclusive);
  // The video store's streaming address of the item's shot.
  int getStreamingServerURL(CItem* item, const CXString& server, unsigned port, const CXString& path, unsigned flags,
                            CXString* url);
  // The handle's packer's package of every asset of `assets` (without
  // side-cars) in `folder`, with 'Parm' = `parameters`; the package belongs
  // to the local session.
  int packageAssets(CAssetCollection* assets, CAsset* folder, const CXString& parameters, CAsset** out);

  // ---- User interface: none is offered; each answers 0 and does nothing.

  int showAboutDialog();
  int hasSetup(CVelmoraSession* session);
  int showSetupDialog(CVelmoraSession* session, IPack* in, IPack** out);
  int hasParametersDialog(CVelmoraSession* session);
  int showParametersDialog(CVelmoraSession* session, IPack* in, CMultiRecordItemCollection* records, IPack** out);
  int hasFormatPreferencesDialog(CVelmoraSession* session, IPack* preferences, int format);
  int showFormatPreferencesDialog(CVelmoraSession* session, IPack* preferences, int format, IPack** out);
  int canBrowseForAsset(CVelmoraSession* session, int flags, int multiple);
  int browseForAsset(CVelmoraSession* session, int flags, int multiple, const CXString& prompt,
                     const CXString& startName, CAsset** out);

 protected:
  CNativeModule();

 private:
  int initialize(const _GUID& moduleUID);
  int initializeBuiltIn();
  int initializePlugIn(IAssetStoreMgr* stores, IFilterMgr* filters);
  // The module of this class ID that serves `session` (see above).
  int moduleFor(CVelmoraSession* session, IPlugInModule** module);
  // The module of this class ID as `Service` (one reference), or null
  // when it lacks it.
  template <class Service>
  int serviceFor(CVelmoraSession* session, const _GUID& iid, Service** service);
  int listFields(IFieldSupport* support, CStdPtrSet<CFieldListEntry*>* entries);
  // `access` as an asset owned by this handle.
  int ownedAsset(CVelmoraSession* session, IAssetAccess* access, CAsset** out);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CVelmoraSession> m_session;
  _GUID m_moduleUID = NULL_GUID;
  CInterfacePtr<IPlugInModule> m_module;
  CInterfacePtr<IFieldSupport> m_recordFieldSupport;
  CInterfacePtr<IFieldSupport> m_categoryFieldSupport;
};

#endif  // C_NATIVE_MODULE_H
