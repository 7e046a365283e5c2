// CFieldDefinition: one field of one catalog table as the class library sees
// it, built by the table's layout from the field definition pack that the
// table component delivers: short ID (key 34), GUID (44), names per
// language ('Nmes'), type (36), indexing (33), options (46) and, for table
// and string-enumeration fields, the value table's name (37). A definition
// never writes its pack back; the layout replaces it on a field event.
//
// The scalar members and the packs do not change after initialisation and
// are read without the lock; the lock guards the session, the layout and
// the validators. Every operation returns 1 on success, else 0.

#ifndef C_FIELD_DEFINITION_H
#define C_FIELD_DEFINITION_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdMap.h"
#include "CXString.h"
#include "IPack.h"

class CLayout;
class CUserContext;
class CVelmoraSession;
typedef int32 tAssetUsage;

// Field type codes.
enum : u32 { kFieldTypeStringEnum = 7, kFieldTypeTable = 10 };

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

class CFieldDefinition : public virtual CObjectHeap {
 public:
  // Creates and initialises a definition (error 1000 when memory runs out);
  // a definition whose initialisation fails is released, not handed out.
  static int newObject(CVelmoraSession* session, CLayout* layout, IPack* definition, CFieldDefinition** out);

  ~CFieldDefinition() override;
  // Lets go of the layout and the session; afterwards what needs them fails
  // with error 54. The packs and the values read from them stay.
  void reset() override;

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

 private:
  CFieldDefinition();
  int initialize(CVelmoraSession* session, CLayout* layout, IPack* definition);
  int readValidators();
  int readDescriptions();
  int openStringListTable();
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
};

#endif  // C_FIELD_DEFINITION_H
