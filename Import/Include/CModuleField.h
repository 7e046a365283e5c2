// CModuleField: one link of field linking, read from an entry of a field's
// field-linking list ('fMtL', 'fLnk'): which field of which plug-in module
// fills the field, whether that link is active and, for the categories
// field, the master category under which the module's values are filed.
//
// The entry is a record pack:
//   'fCls' GUID     class ID of the module that supplies the value (required)
//   'fFid' GUID     that module's field ID (required)
//   'fAct' integer  non-zero: the link is used (absent: used)
//   'fCtT' text     destination master category, a category path (absent:
//                   empty, the module's default master category applies)
// The pack is kept, and 'fAct' and 'fCtT' are read from it on each call.
//
// CFieldListEntry: one field that a plug-in module offers, as its native
// module (CNativeModule.h) lists it for host applications: its name,
// type, value interpretation, enumeration values, table columns, default
// master category and support flags, each read from the module's field
// support (IFieldSupport.h) and its optional extensions.
//
// Operations return 1 on success and 0 on failure, with the error in the
// thread's error state; calls into the field support report failure by
// their result only. Counted through the object heap ("ModuleField",
// "FieldListEntry"). Each object has its own recursive lock; the field
// support is called outside it.

#ifndef C_MODULE_FIELD_H
#define C_MODULE_FIELD_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "OrvanGUID.h"

class CNativeModule;
class CVelmoraSession;
class CXString;

class CModuleField : public virtual CObjectHeap {
 public:
  // A module field read from `linkPack`, with one reference for the caller:
  // error 28 for a null pack, 1000 when memory runs out, and the pack's own
  // error when 'fCls' or 'fFid' is missing or no GUID.
  static int newObject(IPack* linkPack, CModuleField** out);

  CModuleField(const CModuleField&) = delete;
  CModuleField& operator=(const CModuleField&) = delete;
  ~CModuleField() override;

  // Null pointers are skipped; always 1.
  int getUIDs(_GUID* moduleClassID, _GUID* moduleFieldID);
  // 1 unless 'fAct' is present and 0. Error 28 without a pack.
  int isActive(int* active);
  // The 'fCtT' text, empty when absent. Error 28 without a pack.
  int getDestinationMasterCategory(CXString* path);
  // A module field holds nothing that can go missing: always 1.
  int checkConsistency();
  // The pack and the IDs stay: a module field is read-only once made.
  void reset() override;

  // The same module field of the same module.
  bool operator==(const CModuleField& other) const;
  bool operator!=(const CModuleField& other) const { return !(*this == other); }
  // The greater module class ID first (its 16 bytes compared as unsigned
  // bytes), then the greater module field ID: the order of GUID sets.
  bool operator<(const CModuleField& other) const;

 private:
  CModuleField();
  int initialize(IPack* linkPack);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IPack> m_linkPack;
  _GUID m_moduleClassID = {};
  _GUID m_moduleFieldID = {};
};

class CFieldListEntry : public virtual CObjectHeap {
 public:
  // The entry of field `fieldUID` of `module`, described by `fieldSupport`;
  // it keeps a reference to each. One reference for the caller; error 1000
  // when memory runs out.
  static int newObject(CVelmoraSession* session, CNativeModule* module, const _GUID& fieldUID,
                       IFieldSupport* fieldSupport, CFieldListEntry** out);

  CFieldListEntry(const CFieldListEntry&) = delete;
  CFieldListEntry& operator=(const CFieldListEntry&) = delete;
  ~CFieldListEntry() override;

  // Always 1.
  int getFieldUID(_GUID* uid);
  // Each member asked for (null pointers skipped) with a reference; error
  // 54 for the first one missing, and nothing handed out.
  int checkConsistency(CVelmoraSession** session, CNativeModule** module, IFieldSupport** fieldSupport);
  int getNativeModule(CNativeModule** module);
  int getVelmoraSession(CVelmoraSession** session);

  // The name in `language`, else in language 1, else the GUID's text;
  // *inLanguage (may be null) is 1 only for a name in `language`.
  int getName(unsigned language, int* inLanguage, CXString* name);
  // The same in the module's default language.
  int getName(CXString* name);
  int getFieldType(unsigned* type);
  // 0 when the field support cannot tell (no IFieldSupport4).
  int getFieldValueInterpretation(unsigned* interpretation);
  // The enumeration value IDs in the field support's order.
  int getStringEnumIDs(unsigned language, CStdVector<int>* ids);
  // The name of value `id`; the last value listed with that ID wins. An
  // unlisted ID succeeds with an empty name and *hasName 0. Either output
  // may be null.
  int getStringEnumName(int id, unsigned language, CXString* name, int* hasName);
  // Only for the categories field (else error 1003); empty when the field
  // support cannot tell (no IFieldSupport3).
  int getDefaultMasterCategoryName(CXString* name);
  // The column fields of a table field; empty without IFieldSupport5.
  int getTableFieldUIDs(CStdSet<_GUID>* columns);
  // The field's flags; without IFieldSupport2 those of the standard record
  // field of the same GUID (0x28, plus 0x1 for an editable field, 0x2 and
  // 0x4 for bits 0 and 1 of its indexing), else 0x28.
  int getFieldSupportFlags(unsigned* flags);

  // Lets go of the session and the native module, under one lock shared
  // by all entries; the field support stays until destruction.
  void reset() override;

 private:
  CFieldListEntry();
  int initialize(CVelmoraSession* session, CNativeModule* module, const _GUID& fieldUID, IFieldSupport* support);
  // The field support with a reference; error 54 without one.
  int fieldSupport(IFieldSupport** support);
  // The field support's extension `iid`, or null when it has none.
  template <class Extension>
  CInterfacePtr<Extension> extension(const _GUID& iid);

  CCthRecursiveLock m_lock;
  CVelmoraSession* m_session = nullptr;
  CNativeModule* m_nativeModule = nullptr;
  _GUID m_fieldUID = {};
  CInterfacePtr<IFieldSupport> m_fieldSupport;
};

#endif  // C_MODULE_FIELD_H
