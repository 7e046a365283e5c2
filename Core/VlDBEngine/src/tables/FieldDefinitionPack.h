// The keys of a field definition pack, the record pack by which clients
// read and edit one catalog field (VleDatabaseObject.h), and the helpers
// that reading and applying definitions share
// (VleDatabaseFieldDefinitions.cpp, VleDatabaseLayouts.cpp).

#ifndef FIELD_DEFINITION_PACK_H
#define FIELD_DEFINITION_PACK_H

#include <vector>

#include "FourCharCode.h"

class IFieldProperties5;
class IPack;

inline constexpr unsigned kDefGlobalIDKey = "GUID"_4cc;
inline constexpr unsigned kDefFieldIDKey = "ShID"_4cc;
inline constexpr unsigned kDefTypeKey = "FTyp"_4cc;
inline constexpr unsigned kDefNamesKey = "FNam"_4cc;
inline constexpr unsigned kDefIndexingKey = "Indx"_4cc;
inline constexpr unsigned kDefDeletableKey = "ISDl"_4cc;
inline constexpr unsigned kDefReadOnlyKey = "ISRO"_4cc;
inline constexpr unsigned kDefOptionsKey = "OpFl"_4cc;
inline constexpr unsigned kDefSortLanguagesKey = "SorL"_4cc;
inline constexpr unsigned kDefListTableKey = "SELK"_4cc;
inline constexpr unsigned kDefListValuesKey = "SEVl"_4cc;
inline constexpr unsigned kDefSubTableKey = "TaNa"_4cc;
inline constexpr unsigned kDefSubLayoutKey = "FiLi"_4cc;
inline constexpr unsigned kDefFlagsKey = "Flgs"_4cc;
inline constexpr unsigned kDefInterpretationKey = "VInt"_4cc;

inline constexpr unsigned kCategoriesFieldFlags = 0xED;
inline constexpr unsigned kFieldFlags = 0x8C;

enum class tSettingDefault { none, emptyString, flags, interpretation, emptyList, emptyRecord };

// A setting as the definition pack and the additional-properties pack name
// it, and what a definition reads when nothing is stored.
struct tDefinitionSetting {
  unsigned definitionKey;
  unsigned storedKey;
  tSettingDefault absent;
};

inline const tDefinitionSetting kDefinitionSettings[] = {
    {"IniV"_4cc, "fIVl"_4cc, tSettingDefault::emptyString}, {kDefFlagsKey, "fFlg"_4cc, tSettingDefault::flags},
    {kDefInterpretationKey, "fVlI"_4cc, tSettingDefault::interpretation}, {"LMFL"_4cc, "fMtL"_4cc, tSettingDefault::emptyList},
    {"LAFL"_4cc, "fLnk"_4cc, tSettingDefault::emptyList},   {"SEVS"_4cc, "fESL"_4cc, tSettingDefault::emptyRecord},
    {"ERLs"_4cc, "ERLs"_4cc, tSettingDefault::none},         {"VRLs"_4cc, "VRLs"_4cc, tSettingDefault::none},
    {"Desc"_4cc, "Desc"_4cc, tSettingDefault::none},         {"VlCn"_4cc, "VlCn"_4cc, tSettingDefault::none},
    {"FVMd"_4cc, "FVMd"_4cc, tSettingDefault::none},         {"DFFm"_4cc, "DFFm"_4cc, tSettingDefault::none},
    {"DEFB"_4cc, "DEFB"_4cc, tSettingDefault::none},         {"FalV"_4cc, "FalV"_4cc, tSettingDefault::none},
    {"AUEL"_4cc, "AUEL"_4cc, tSettingDefault::none},         {"MlFT"_4cc, "MlFT"_4cc, tSettingDefault::none},
    {"Lang"_4cc, "Lang"_4cc, tSettingDefault::none},         {"MLPF"_4cc, "MLPF"_4cc, tSettingDefault::none}};

// Whether `pack` (may be null) has `key`.
int dbePackHasKey(IPack* pack, unsigned key);
// Copies the item under `from` in `source` to `to` in `target`, whatever
// its type.
int dbeCopyPackItem(IPack* source, unsigned from, IPack* target, unsigned to);
// The field's sort languages as stored (empty: none).
int dbeSortLanguagesOf(IFieldProperties5* properties, unsigned fieldID, std::vector<unsigned>* languages);

#endif  // FIELD_DEFINITION_PACK_H
