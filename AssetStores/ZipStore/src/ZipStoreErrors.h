// The module errors of the ZIP store's units; their texts are the module's
// string resources (resources/ZipStore.lproj).

#ifndef ZIP_STORE_ERRORS_H
#define ZIP_STORE_ERRORS_H

#include "IUnknown.h"
#include "ZipUtils.h"

// The data of an encrypted entry were asked for without its key.
constexpr int kzipErrNoKey = 13;
// A folder inside an archive has no data of its own.
constexpr int kzipErrNoDataStream = 507;
constexpr int kzipErrOutOfMemory = 1000;
// The entry access has given up its archive (after deleting the entry);
// the same number as the archive kept in a file of ZipUtils.h, the module's
// input/output error.
constexpr int kzipErrNoArchive = kzipErrArchiveKeptInFile;

// Records `number` as the module's error and answers 0x80000008.
tResultCode zipStoreError(int number, const char* file, int line);

#endif  // ZIP_STORE_ERRORS_H
