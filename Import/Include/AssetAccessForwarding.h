// What the asset access wrappers (CZipFileInputAssetAccess.h,
// CCollectionAssetAccess.h, CFileAccessWrapper.h) pass to the access they
// wrap: the IAssetAccess operations that none of them answers itself, as
// one list that each wrapper expands with its own way of forwarding.
//
// ASSET_ACCESS_FORWARDED(PASS) calls PASS(name, parameters, arguments) for
// each such operation; the names, text-out operations and the data-stream
// test are left to the wrappers, which treat them differently.

#ifndef ASSET_ACCESS_FORWARDING_H
#define ASSET_ACCESS_FORWARDING_H

#include "IAssetAccess.h"

// clang-format off
#define ASSET_ACCESS_FORWARDED(PASS)                                                                 \
  PASS(getMacFileInfo, (unsigned short** type, unsigned short** creator), (type, creator))           \
  PASS(getFileNameExtension, (unsigned short** extension), (extension))                              \
  PASS(deleteAsset, (), ())                                                                          \
  PASS(getContainer, (IAssetAccess** container), (container))                                        \
  PASS(getDataStream, (int mode, IDataStream** stream), (mode, stream))                              \
  PASS(openAssetParser, (IAssetParser** parser), (parser))                                           \
  PASS(createRelatedAsset, (_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** out), \
       (relation, interactive, model, out))                                                          \
  PASS(isSameAsset, (IAssetAccess* other, int* same), (other, same))                                 \
  PASS(copyFrom, (IAssetAccess* source), (source))                                                   \
  PASS(getRsrcStream, (int mode, IDataStream** stream), (mode, stream))                              \
  PASS(getAssetDates, (unsigned int* created, unsigned int* modified), (created, modified))          \
  PASS(findRelatedAssetByName, (_GUID relation, unsigned short* name, IAssetAccess* hint, IAssetAccess** out), \
       (relation, name, hint, out))
// clang-format on

#endif  // ASSET_ACCESS_FORWARDING_H
