// Asset and category information through the asset-store manager's active
// stores and metadata bridges, each marked as the target's information
// source while it runs (AssetStoreMgr.h).

#include "IAssetInformation.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "ICategoryInformation.h"
#include "IFieldSupport.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/SourceMarks.h"
#include "common/ComponentCalls.h"

namespace {

// Walks the modules of `list` whose `role` flag is set and that answer
// `iid`: marks each on the target with the field definitions
// `fieldsOf(desc)` gives (a module without them is passed over) and makes
// `call(module)`. 0x80000001 counts as success when `writes`. 1 when no
// step failed.
template <class tInterface, class tFieldsOf, class tCall>
int walkModules(const CAssetStoreList& list, int CModuleDesc::*role, const _GUID& iid, CSourceMarks& marks, bool writes,
                tFieldsOf fieldsOf, tCall call) {
  // Starts at 1, so a list in which no module takes part is a success.
  int walked = 1;
  list.forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<tInterface> module;
    // `role` points to the flag of CModuleDesc to test, which lets one walk serve both stores and
    // bridges. A module that has the flag but lacks the interface is skipped without failing the
    // walk.
    if (!(desc.*role) || !interfaceOf(desc.module, iid, &module)) return true;
    // When the target takes no marks, field definitions are not asked for and the module is called
    // straight away.
    if (marks.marks()) {
      CInterfacePtr<IFieldSupport> fields = fieldsOf(desc);
      if (!fields) return true;
      // The mark must be in place before the call, since it names the module as the source of what
      // the call does to the target. The comma expression records the failure and returns false to
      // end the walk.
      if (comFailed(marks.mark(desc.classID, fields))) return walked = 0, false;
    }
    const tResultCode result = call(static_cast<tInterface*>(module));
    // Example: a module answering kcomNotImplemented leaves `walked` at 1 in a writing walk, and
    // the next module is called; in a reading walk the same code sets it to 0 and ends the walk.
    walked = !comFailed(result) || (writes && result == kcomNotImplemented);
    // Because the walk stops at the first 0, a later module cannot overwrite a failure with its
    // own success.
    return walked != 0;
  });
  return walked;
}

// A bridge taking part as a store is given the target's field
// definitions; a plain store its own.
CInterfacePtr<IFieldSupport> storeFields(const CModuleDesc& desc, IFieldSupport* targetFields) {
  // Used only to find out whether the module is a bridge; nothing is called through it.
  CInterfacePtr<IUnknown> bridge;
  CInterfacePtr<IFieldSupport> fields;
  if (interfaceOf(desc.module, IID_IAssetMetadata, &bridge))
    fields = targetFields;
  else
    interfaceOf(desc.module, IID_IFieldSupport, &fields);
  // May be null, when a plain store has no field support or the target has none to lend to a
  // bridge. walkModules then passes over that module if the target takes marks.
  return fields;
}

// A record walk through the stores.
template <class tCall>
tResultCode storeRecordWalk(const CAssetStoreList& list, IUnknown* info, bool writes, tCall call) {
  // One set of marks serves the whole walk: begun on the target here, set anew before each
  // module's call, and restored at the end.
  CSourceMarks marks;
  if (!marks.beginRecord(info)) return kcomFailure;
  CInterfacePtr<IFieldSupport> targetFields;
  // The result is not tested because a target without field definitions is acceptable here; plain
  // stores bring their own.
  interfaceOf(info, IID_IFieldSupport, &targetFields);
  const int walked = walkModules<IAssetStore>(
      list, &CModuleDesc::activeAsAssetStore, IID_IAssetStore, marks, writes,
      [&](const CModuleDesc& desc) { return storeFields(desc, targetFields); }, call);
  // Reached after a failed walk as well, so the target does not keep the mark of the module that
  // failed.
  marks.restore();
  return comResultOf(walked);
}

// A record walk through the bridges, which need the target's field
// definitions.
template <class tCall>
tResultCode bridgeRecordWalk(const CAssetStoreList& list, IUnknown* info, bool writes, tCall call) {
  // Differs from the store walk in that a target without field definitions fails before any bridge
  // is called.
  CSourceMarks marks;
  CInterfacePtr<IFieldSupport> targetFields;
  // The interface is asked for first, so the marks are not begun on a target that is going to be
  // refused.
  if (!interfaceOf(info, IID_IFieldSupport, &targetFields) || !marks.beginRecord(info)) return kcomFailure;
  const int walked = walkModules<IAssetMetadata>(
      list, &CModuleDesc::activeAsMetadataBridge, IID_IAssetMetadata, marks, writes,
      [&](const CModuleDesc&) { return targetFields; }, call);
  marks.restore();
  return comResultOf(walked);
}

// A category or reference walk through the bridges; a failing restore
// fails it.
template <class tCall>
tResultCode bridgeCategoryWalk(const CAssetStoreList& list, IUnknown* target, bool writes, tCall call) {
  // Serves targets of two kinds, categories and asset information whose references are removed,
  // which is why the target comes as a plain IUnknown.
  CSourceMarks marks;
  CInterfacePtr<IUnknown> marked;
  CInterfacePtr<IFieldSupport> targetFields;
  // Field definitions are demanded only of a target that answers IID_IAssetInformationSrc2.
  // Another target goes on with `targetFields` null.
  if (interfaceOf(target, IID_IAssetInformationSrc2, &marked) && !interfaceOf(target, IID_IFieldSupport, &targetFields))
    return kcomFailure;
  if (!marks.beginCategory(target)) return kcomFailure;
  // Asks for IAssetMetadata2, so an active bridge that has only the older IAssetMetadata is
  // skipped without failing the walk.
  const int walked = walkModules<IAssetMetadata2>(
      list, &CModuleDesc::activeAsMetadataBridge, IID_IAssetMetadata2, marks, writes,
      [&](const CModuleDesc&) { return targetFields; }, call);
  // The restore stands on the left of && so that it runs even when the walk failed; with the
  // operands swapped, a failed walk would leave the target marked.
  return comResultOf(succeeded(marks.restore()) && walked);
}

}  // namespace

// Every active store reached is called with the same `info`, in list order, until one fails. What
// earlier stores put there is not undone by a later failure.
tResultCode CAssetStoreFilterMgr::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return storeRecordWalk(*list, info, false,
                         [&](IAssetStore* store) { return store->readAssetInformation(access, info); });
}

// Passes true for `writes`, so a store that does not implement writing does not keep the others
// from being called.
tResultCode CAssetStoreFilterMgr::writeAssetInformation(IAssetInformation* info, IAssetAccess* access) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return storeRecordWalk(*list, info, true,
                         [&](IAssetStore* store) { return store->writeAssetInformation(info, access); });
}

// Reads through the metadata bridges rather than the stores. `context`, `length` and `mode` are
// handed to the bridges untouched.
tResultCode CAssetStoreFilterMgr::readAssetInformationFromMetadata(IAssetAccess* access, void* context,
                                                                   unsigned int length, int mode,
                                                                   IAssetInformation* info) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return bridgeRecordWalk(*list, info, false, [&](IAssetMetadata* bridge) {
    return bridge->readAssetInformation(access, context, length, mode, info);
  });
}

// The target of the marks is `info`, although it is the source of the data being written; it must
// therefore offer field definitions here too.
tResultCode CAssetStoreFilterMgr::writeAssetInformationToMetadata(void* context, unsigned int length, int mode,
                                                                  IAssetInformation* info, IAssetAccess* access) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return bridgeRecordWalk(*list, info, true, [&](IAssetMetadata* bridge) {
    return bridge->writeAssetInformation(context, length, mode, info, access);
  });
}

// A bridge that answers kcomNotImplemented fails this call, as it is a reading walk.
tResultCode CAssetStoreFilterMgr::readCategoryInformationFromMetadata(void* context, unsigned int length, int mode,
                                                                      ICategoryInformation* category) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return bridgeCategoryWalk(*list, category, false, [&](IAssetMetadata2* bridge) {
    return bridge->readCategoryInformation(context, length, mode, category);
  });
}

// Fails also when the bridges succeed but the marks on `category` cannot be restored.
tResultCode CAssetStoreFilterMgr::writeCategoryInformationToMetadata(void* context, unsigned int length, int mode,
                                                                     ICategoryInformation* category) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return bridgeCategoryWalk(*list, category, true, [&](IAssetMetadata2* bridge) {
    return bridge->writeCategoryInformation(context, length, mode, category);
  });
}

// Uses the category walk although its target is asset information, because the call belongs to
// IAssetMetadata2.
tResultCode CAssetStoreFilterMgr::removeRecordReference(void* context, unsigned int length, int mode,
                                                        IAssetInformation* info, IAssetAccess* access) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return bridgeCategoryWalk(*list, info, true, [&](IAssetMetadata2* bridge) {
    return bridge->removeRecordReference(context, length, mode, info, access);
  });
}

// Treated as a writing walk, so bridges that do not implement the removal are passed over.
tResultCode CAssetStoreFilterMgr::removeCategoryReference(void* context, unsigned int length, int mode,
                                                          ICategoryInformation* category) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  return bridgeCategoryWalk(*list, category, true, [&](IAssetMetadata2* bridge) {
    return bridge->removeCategoryReference(context, length, mode, category);
  });
}

// The parts: all eight on IAssetStoreMgr, the four record ones on
// IAssetStoreMgrSDK.
#define ASM_FORWARD(Part, name, parameters, arguments)         \
  tResultCode CAssetStoreFilterMgr::X##Part::name parameters { \
    ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, Part);         \
    return pThis->name arguments;                              \
  }
// The parameter and argument lists are in parentheses so that the preprocessor takes each as one
// macro argument despite its commas. The two lists must name the same parameters in the order of
// the manager's method.
#define ASM_FORWARD_RECORD_INFORMATION(Part)                                                                  \
  ASM_FORWARD(Part, readAssetInformation, (IAssetAccess * access, IAssetInformation * info), (access, info))  \
  ASM_FORWARD(Part, writeAssetInformation, (IAssetInformation * info, IAssetAccess * access), (info, access)) \
  ASM_FORWARD(Part, readAssetInformationFromMetadata,                                                         \
              (IAssetAccess * access, void* context, unsigned int length, int mode, IAssetInformation* info), \
              (access, context, length, mode, info))                                                          \
  ASM_FORWARD(Part, writeAssetInformationToMetadata,                                                          \
              (void* context, unsigned int length, int mode, IAssetInformation* info, IAssetAccess* access),  \
              (context, length, mode, info, access))
// A method added to the record macro is defined on both interface parts and so must be declared in
// both; the category and reference methods that follow are expanded for IAssetStoreMgr alone.
ASM_FORWARD_RECORD_INFORMATION(IAssetStoreMgr)
ASM_FORWARD_RECORD_INFORMATION(IAssetStoreMgrSDK)
ASM_FORWARD(IAssetStoreMgr, readCategoryInformationFromMetadata,
            (void* context, unsigned int length, int mode, ICategoryInformation* category),
            (context, length, mode, category))
ASM_FORWARD(IAssetStoreMgr, writeCategoryInformationToMetadata,
            (void* context, unsigned int length, int mode, ICategoryInformation* category),
            (context, length, mode, category))
ASM_FORWARD(IAssetStoreMgr, removeRecordReference,
            (void* context, unsigned int length, int mode, IAssetInformation* info, IAssetAccess* access),
            (context, length, mode, info, access))
ASM_FORWARD(IAssetStoreMgr, removeCategoryReference,
            (void* context, unsigned int length, int mode, ICategoryInformation* category),
            (context, length, mode, category))
#undef ASM_FORWARD_RECORD_INFORMATION
#undef ASM_FORWARD
