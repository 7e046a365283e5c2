// The type codes of a field (tFieldType::type, ITable.h), as the engine's
// tables, indexes and queries tell fields apart, and the binary fields that
// hold asset relations (indexed and searched by the assets' GUIDs).

#ifndef FIELD_TYPE_CODES_H
#define FIELD_TYPE_CODES_H

#include "FieldIdentifiers.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

enum tFieldTypeCode : u32 {
  kFieldCodeText = 0,
  kFieldCodeBoolean = 1,
  kFieldCodeInteger = 2,  // 32 bits
  kFieldCodeReal = 3,
  kFieldCodeDate = 4,
  kFieldCodeBinary = 5,
  kFieldCodePicture = 6,
  kFieldCodeStringEnum = 7,
  kFieldCodeAudio = 8,
  kFieldCodeLongInteger = 9,  // 64 bits
  kFieldCodeTable = 10,
};

// The contained and the container assets.
inline bool dbeIsAssetRelationField(const _GUID& field) {
  return field == g_fidContainedAssets || field == g_fidContainerAssets;
}

#endif  // FIELD_TYPE_CODES_H
