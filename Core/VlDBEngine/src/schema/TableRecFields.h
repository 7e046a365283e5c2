// CTableRecFields: the stored field definitions inside one table entry of
// the master table (DBMasterTable.h). The master table makes one around a
// copy of the entry for each field operation and writes the entry back
// when the operation changed it; every change lands in that entry pack.
//
// The entry keeps the fields as 'Flis', a record pack keyed by field ID
// whose values are field packs: 'FiID' the ID, 'FINm' the name, 'FENm' the
// external names (a list of {'LaID' language, 'ExNm' name}, language 0 the
// default), 'BasT' the type code and 'SENm' its qualifier (codes 7 and 10),
// 'GlID' the global identifier, 'FPro' the additional properties. Older
// catalogs keep 'Flis' as a list of field packs; it is turned into the
// record form the first time the fields are needed. 'UsdF' lists every
// field ID the table ever used, so that no ID is handed out twice.
//
// Operations return 1 on success and 0 with the error raised: 8027 a field
// ID that exists, 8028 no field of a global identifier; a field ID that is
// not in the list fails with the pack's own error.

#ifndef TABLE_REC_FIELDS_H
#define TABLE_REC_FIELDS_H

#include <vector>

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ITable.h"

class CTableRecFields {
 public:
  // The first field ID handed out ('Gen0'); later ones count up from it.
  static constexpr u32 kFirstFieldID = "Gen0"_4cc;

  explicit CTableRecFields(IPack* entry);
  virtual ~CTableRecFields();
  CTableRecFields(const CTableRecFields&) = delete;
  CTableRecFields& operator=(const CTableRecFields&) = delete;

  int countFields(int* count);
  // The field at `index` of the list's item order; each out-parameter may
  // be null.
  int getIndField(int index, unsigned* id, CXString* name, tFieldType* type);
  int getIndField(int index, IPack** field);
  int getField(unsigned id, CXString* name, tFieldType* type);
  int hasField(unsigned id, int* has);
  // A new field under a name made unique among the fields (ignoring case).
  int createField(unsigned id, const CXString& name, const tFieldType& type);
  // Stores a new field pack as given, its name also its language-0
  // external name.
  int addField(unsigned id, const CXString& name, const tFieldType& type);
  // 'UsdF' keeps the ID.
  int deleteField(unsigned id);
  // The smallest 'Gen0' + k not used yet, reserved at once in 'UsdF'.
  int makeNewFieldID(unsigned* id);
  int getDateFields(CStdSet<unsigned>* ids);
  // The field list itself ('Flis' of the entry copy).
  int getFieldsProperties(IPack** fields);
  // The first field with the global identifier, else one whose 'FPro'
  // marks it ('MlFT' 1) as answering to the identifier derived from its own
  // and its 'Lang'.
  int getByGlobalID(const _GUID& guid, unsigned* id, int* found);
  int setExternalName(unsigned id, const CXString& name, unsigned language);
  // The language's external name (*found 1), else the language-0 one (empty
  // when none) with *found 0.
  int getExternalName(unsigned id, unsigned language, CXString* name, int* found);
  int setGlobalID(unsigned id, const _GUID& guid);
  // *has 0 and success for the trigger and permission fields.
  int getGlobalID(unsigned id, _GUID* guid, int* has);
  // A new empty record pack when the field has none.
  int getFieldAdditionalProperties(unsigned id, IPack** properties);
  int setFieldAdditionalProperties(unsigned id, IPack* properties);
  // Every out-parameter may be null. *language in: the asked language
  // (null: the module's default), out: the language of the external name
  // given (0 when the language-0 name or the field name stood in).
  // *externalNames: a record pack keyed by language.
  int getFieldProperties(unsigned id, int* hasGUID, _GUID* guid, tFieldType* type, CXString* name,
                         unsigned* language, CXString* externalName, IPack** externalNames,
                         IPack** additionalProperties);
  int getFieldProperties(const _GUID& guid, unsigned* id, tFieldType* type, CXString* name, unsigned* language,
                         CXString* externalName, IPack** externalNames, IPack** additionalProperties);
  int getIndFieldProperties(int index, unsigned* id, int* hasGUID, _GUID* guid, tFieldType* type, CXString* name,
                            unsigned* language, CXString* externalName, IPack** externalNames,
                            IPack** additionalProperties);
  // A non-empty name replaces the field's; external names (a record pack
  // keyed by language) and a non-empty external name of `language` are
  // put; given additional properties replace the field's.
  int setFieldProperties(unsigned id, const CXString& name, unsigned language, const CXString& externalName,
                         IPack* externalNames, IPack* additionalProperties);

 private:
  int assureFieldList();
  int assureUsedFieldList();
  int fieldPack(unsigned id, IPack** field);
  int updateFieldPack(IPack* field, unsigned id);
  int getUniqueName(const CXString& name, CXString* unique);
  int usedFieldIDs(std::vector<int32>* ids);

  CInterfacePtr<IPack> m_entry;
  CInterfacePtr<IPack> m_fields;
};

// The type of a field pack: 'BasT', and 'SENm' for codes 7 and 10 (a code
// 10 without a qualifier reads as 5).
int getFieldType(IPack* field, tFieldType* type);
int putFieldType(IPack* field, const tFieldType& type);

#endif  // TABLE_REC_FIELDS_H
