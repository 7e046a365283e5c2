// CFieldDefinition: one field of one catalog table as the class library sees
// it, built by the table's layout from the field definition pack that the
// table component delivers: short ID (key 34), GUID (44), names per
// language ('Nmes'), type (36), indexing (33), options (46) and, for table
// and string-enumeration fields, the value table's name (37). A definition
// never writes its pack back; the layout replaces it on a field event.
//
// A string-enumeration field (type 7) holds the string-list table of its
// values and listens to it: the order of the IDs is computed once per
// language and kept until the table reports a change of its entries.
//
// The scalar members and the packs do not change after initialisation and
// are read without the lock; the lock (not recursive) guards the session,
// the layout, the string-list table, the validators and the caches. Every
// operation returns 1 on success, else 0.

#ifndef C_FIELD_DEFINITION_H
#define C_FIELD_DEFINITION_H

#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdMap.h"
#include "CStdPtrSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IPack.h"
#include "StringListTableListener.h"

class CLayout;
class CModuleField;
class CUserContext;
class CVelmoraSession;
class IStringListTable;
typedef int32 tAssetUsage;

// Field type codes.
enum : u32 {
  kFieldTypeString = 0,
  kFieldTypeBoolean = 1,
  kFieldTypeInt32 = 2,
  kFieldTypeReal = 3,
  kFieldTypeDate = 4,
  kFieldTypeBinary = 5,
  kFieldTypePicture = 6,
  kFieldTypeStringEnum = 7,
  kFieldTypeAudio = 8,
  kFieldTypeInt64 = 9,
  kFieldTypeTable = 10,
};

// Value interpretations of 32-bit integer fields that hold a date without
// a time, or a time without a date.
enum : u32 { kValueInterpretationDateOnly = 5, kValueInterpretationTimeOnly = 6 };

// Value interpretations of string-enumeration fields whose entries hold one
// text for every language.
enum : u32 { kValueInterpretationColourLabel = 8, kValueInterpretationRating = 9 };
// A string-enumeration field that holds several of its values.
enum : u32 { kValueInterpretationMultipleValues = 7 };

// Flag bits of a field.
enum : u32 {
  kFieldFlagEditable = 0x1,
  kFieldFlagLinkOnAdd = 0x4,
  kFieldFlagLinkOnUpdate = 0x8,
  kFieldFlagLinkOnSave = 0x10,
  kFieldFlagLinkOnAddSecond = 0x20,
  kFieldFlagLinkOnUpdateSecond = 0x40,
  kFieldFlagLinkAllMatching = 0x80,
  kFieldFlagEditRestricted = 0x100,
  kFieldFlagMandatory = 0x200,
  kFieldFlagHiddenInSort = 0x400,
  kFieldFlagHiddenInFind = 0x800,
  kFieldFlagLinkOnUpdateThird = 0x1000,
};

// How a field's value comes about: 1 computed from its formula.
typedef int32 tFieldValueMode;

class CFieldDefinition : public virtual CObjectHeap, public CStringListTableListener {
 public:
  // Creates and initialises a definition (error 1000 when memory runs out);
  // a definition whose initialisation fails is released, not handed out. A
  // string-enumeration field opens the string-list table of its value table
  // name through the layout's catalog.
  static int newObject(CVelmoraSession* session, CLayout* layout, IPack* definition, CFieldDefinition** out);
  // The same with the string-list table given: the one that the layout's
  // catalog holds under the field's value table name. Other field types
  // hold no table and ignore it.
  static int newObject(CVelmoraSession* session, CLayout* layout, IPack* definition, IStringListTable* table,
                       CFieldDefinition** out);

  ~CFieldDefinition() override;
  // Stops listening, empties the caches and lets go of the layout, the
  // session and the string-list table; afterwards what needs them fails
  // with error 54. The packs and the values read from them stay.
  void reset() override;
  // Stops listening to the string-list table, so that the table's hold on
  // the definition does not keep it alive.
  void clearChildren() override;

  // The session and the string-list table, each with a reference and each
  // out-parameter optional; a requested one that is missing gives error 54
  // (the session is checked first).
  int checkConsistency(CVelmoraSession** session, IStringListTable** table);

  int getShortID(u32* id);
  int getFieldUID(_GUID* uid);
  int getFieldType(u32* type);
  int getValueInterpretation(u32* interpretation);
  int getIndexing(u32* indexing);
  int getFlags(u32* flags);
  int getValueTableName(CXString* name);
  int isSortIndexed(int* indexed);
  int isContentIndexed(int* indexed);
  int isWordIndexed(int* indexed);
  int isMandatory(int* mandatory);
  int showInSortPopup(int* show);
  int showInFindWindow(int* show);
  // Each out-parameter may be null.
  int getFieldLinkingModeForAdding(int* first, int* second);
  int getFieldLinkingModeForUpdating(int* first, int* second, int* third);
  int getFieldLinkingModeForSaving(int* linking);
  int getFieldLinkingUseAllMatchingFields(int* all);

  u32 hashCode();
  // Whether both come from the same layout under the same short ID.
  int equals(CFieldDefinition* other);

  // The layout, respectively the definition pack, with a reference.
  int getParent(CLayout** layout);
  int getFieldDefinitionPack(IPack** pack);
  int getVelmoraSession(CVelmoraSession** session);

  // The name in the module's default language, else the one under
  // language 0.
  int getName(CXString* name);
  // `found` tells whether the names hold the language; the text is copied
  // only then. Either out-parameter may be null.
  int getName(unsigned language, CXString* name, int* found);
  int getDescription(unsigned language, int* found, CXString* description);
  int getValueMode(tFieldValueMode* mode);
  int getFormula(CXString* formula);
  int getInitialValue(CXString* value);
  // Whether an enabled validator is configured.
  int hasValidators(int* has);
  // The multiple-languages kind and language; the GUID is the field's own
  // for kind 0, the derived language-field GUID for kind 1, else the
  // related field's. Each out-parameter may be null.
  int getMultipleLanguagesInformation(int* kind, unsigned* language, _GUID* uid);
  int isAssetUsageLoggingEnabled(tAssetUsage usage, int* enabled);
  // Formula fields and the record ID, catalog name and host item ID fields
  // are not editable, every other field is. The session's user may edit an
  // editable field whose editing flag is set: an administrator always, any
  // user while editing is not restricted, else only a user listed in
  // 'ERLs' by unique ID or by one of the user's roles. Both out-parameters
  // may be null; fails without the session or its user context.
  int isEditable(int* editable, int* editableByUser);
  // The editable answer of isEditable alone, without asking the session for
  // its user: for a writer that asked isEditable once for the record it
  // fills.
  bool takesValues();

  // The enumeration IDs of a string-enumeration field in the order
  // configured for `language` (StringEnumOrder.h) and the sort type that
  // gave it (`sortType` may be null). Colour label and rating fields keep
  // the table order for every language. Each order is computed once and
  // reported alike until the table changes. Error 54 for a field without a
  // string-list table.
  int getStringEnumIDs(unsigned language, int32* sortType, CStdVector<int>* ids);
  // The same in the module's default language.
  int getStringEnumIDs(CStdVector<int>* ids);
  // The name of an enumeration value in `language` (language 0 for colour
  // label and rating fields, whose entries hold one text); `found` (may be
  // null) tells whether the entry has a name in that language.
  int getStringEnumName(int id, unsigned language, CXString* name, int* found);
  // The same in the module's default language.
  int getStringEnumName(int id, CXString* name);

  // The module fields of the field-linking lists 'fMtL' and 'fLnk', each
  // with a reference held by `fields`: all of them when `filter` is 0, else
  // those whose active flag equals it. The list is read once, on the first
  // call, with that call's filter.
  int getLinkedModuleFields(int filter, CStdPtrSet<CModuleField*>* fields);

  // Any change of the string-list table's entries empties the order cache.
  int stringListTableEntryAdded(long long source, int32 entryID, int32 position) override;
  int stringListTableEntryUpdated(long long source, int32 entryID) override;
  int stringListTableEntryDeleted(long long source, int32 entryID) override;
  int stringListTableEntryEntriesChanged(long long source) override;

 private:
  // One language's order and the sort type reported with it.
  struct tStringEnumOrder {
    std::vector<int> ids;
    int32 sortType = 0;
    bool operator==(const tStringEnumOrder&) const = default;
  };

  CFieldDefinition();
  int initialize(CVelmoraSession* session, CLayout* layout, IPack* definition, IStringListTable* table);
  int readValidators();
  int readDescriptions();
  int openStringListTable(IStringListTable** table);
  int attachStringListTable(IStringListTable* table);
  // REQUIRES: m_lock is held. Computes the order of `language` into the
  // cache.
  int cacheStringEnumOrder_locked(IStringListTable* table, unsigned language, tStringEnumOrder* order);
  // REQUIRES: m_lock is held.
  int parseFieldLinkingPack_locked(u32 option, int filter);
  bool hasOneTextPerEntry() const {
    return m_interpretation == kValueInterpretationColourLabel || m_interpretation == kValueInterpretationRating;
  }
  int userMayEdit(CUserContext* user, int* may);
  // Whether the user's unique ID or a role ID is listed in 'ERLs'.
  int listedAsEditor(CUserContext* user, int* listed);
  int flag(u32 mask) const { return (m_flags & mask) != 0; }
  // A long option, or `absent` when the options lack it.
  int longOption(u32 key, int absent);
  int stringOption(u32 key, CXString* text);

  CCthSimpleLock m_lock;
  CVelmoraSession* m_session = nullptr;
  CLayout* m_layout = nullptr;
  CInterfacePtr<IStringListTable> m_stringListTable;
  u32 m_shortID = 0;
  _GUID m_uid = {};
  u32 m_type = 0;
  u32 m_interpretation = 0;
  u32 m_indexing = 0;
  u32 m_flags = 0;
  CXString m_valueTableName;
  CInterfacePtr<IPack> m_definition;
  CInterfacePtr<IPack> m_names;
  CInterfacePtr<IPack> m_options;
  CStdMap<_GUID, CInterfacePtr<IPack>> m_validators;
  CStdMap<unsigned, CXString> m_descriptions;
  CStdMap<unsigned, tStringEnumOrder> m_stringEnumOrders;
  CStdPtrSet<CModuleField*> m_linkedModuleFields;
};

#endif  // C_FIELD_DEFINITION_H
