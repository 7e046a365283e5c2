// The index types of fields (IndexTypes.h). Relies on the master table
// (DBMasterTable.h) for the field's type, global ID and properties.

#include "indexes/IndexTypes.h"

#include "CPackUtils.h"
#include "schema/DBMasterTable.h"
#include "FieldIdentifiers.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// Chooses how a field's index compares its keys, from the field's type, the kind of index and the
// format version. The caller passes the field's details itself or has them looked up in the master
// table; the same rules then apply. Sort indexes map each field type to a comparison, while the
// contain and word kinds accept certain types and raise an error for the others.
constexpr u32 kValueInterpretationKey = "fVlI"_4cc;
// From this format version on integers and string enumerations compare
// signed.
constexpr unsigned kSignedVersion = 14;

constexpr unsigned kSortKind = 1;
constexpr unsigned kContainKind = 2;
constexpr unsigned kContainWithoutBreaksKind = 10;
constexpr unsigned kWordKind = 4;

tSortIndexType sortIndexType(u32 type, int valueInterpretation, bool signedVersion) {
  switch (type) {
    case kFieldCodeText:
      return kSortIndexString;
    case kFieldCodeBoolean:
    case kFieldCodeDate:
      return kSortIndexUnsigned32;
    case kFieldCodeInteger:
      // Signed comparison needs both version 14 or later and interpretation 0; with interpretation
      // 1 an integer compares unsigned in every version.
      return signedVersion && valueInterpretation == 0 ? kSortIndexSigned32 : kSortIndexUnsigned32;
    case kFieldCodeReal:
      return kSortIndexReal;
    case kFieldCodeStringEnum:
      return signedVersion ? kSortIndexSigned32 : kSortIndexUnsigned32;
    case kFieldCodeLongInteger:
      return signedVersion ? kSortIndexSigned64 : kSortIndexUnsigned64;
    default:
      return kSortIndexNone;
  }
}

}  // namespace

int dbeGetIndexType(const tFieldType& type, const _GUID& field, int valueInterpretation, unsigned version,
                    unsigned kind, tSortIndexType* indexType) {
  const bool signedVersion = version >= kSignedVersion;
  switch (kind) {
    case kSortKind:
      *indexType = sortIndexType(type.type, valueInterpretation, signedVersion);
      return 1;
    case kContainKind:
    case kContainWithoutBreaksKind:
      if (type.type == kFieldCodeText || (type.type == kFieldCodeBinary && dbeIsAssetRelationField(field))) {
        *indexType = kSortIndexString;
      } else if (type.type == kFieldCodeStringEnum) {
        *indexType = signedVersion ? kSortIndexSigned32 : kSortIndexUnsigned32;
      } else {
        // The caller's *indexType is left as it was when the type is refused.
        return uerNoError(kdbeErrOutOfRange);
      }
      return 1;
    case kWordKind:
      if (type.type != kFieldCodeText) return uerNoError(kdbeErrOutOfRange);
      *indexType = kSortIndexString;
      return 1;
    default:
      *indexType = kSortIndexNone;
      // An unknown kind is no error: the caller gets 1 and must look for kSortIndexNone.
      return 1;
  }
}

int dbeGetFieldIndexType(CDBMasterTable* master, const CXString& table, unsigned id, unsigned kind, unsigned version,
                         tSortIndexType* indexType) {
  // Answered without the master table. As an integer with interpretation 0 this field sorts signed
  // from version 14 on, unsigned before, and is refused for the contain and word kinds.
  if (id == CDBMasterTable::kCategoriesField) {
    return dbeGetIndexType(tFieldType{kFieldCodeInteger, ""}, g_fidCategories, 0, version, kind, indexType);
  }
  tFieldType type;
  _GUID guid = {};
  int hasGUID = 0, interpretation = 0;
  CInterfacePtr<IPack> properties;
  // The first failing look-up ends the chain. When the key is absent, interpretation stays 0,
  // which lets integers compare signed from version 14 on.
  if (!master->getField(table, id, nullptr, &type) || !master->getGlobalID(table, id, &guid, &hasGUID) ||
      !master->getFieldAdditionalProperties(table, id, &properties) ||
      (packHasKey(properties, kValueInterpretationKey) &&
       comFailed(properties->getLong(kValueInterpretationKey, &interpretation)))) {
    return 0;
  }
  return dbeGetIndexType(type, hasGUID ? guid : NULL_GUID, interpretation, version, kind, indexType);
}
