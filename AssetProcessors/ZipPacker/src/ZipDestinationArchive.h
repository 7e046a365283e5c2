// CZipDestinationArchive: the archive one packing run writes into, in a
// destination folder: an existing ZIP file of the chosen name (extended
// in a temporary copy that replaces it only when complete), an empty file
// of that name (filled), or a new asset; and how a failed or cancelled run
// is undone for each.

#ifndef ZIP_DESTINATION_ARCHIVE_H
#define ZIP_DESTINATION_ARCHIVE_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "TempFileStream.h"
#include "ZipUtils.h"

class IAssetAccess;
class IAssetStoreMgr;

// How the destination archive came to be, and how to undo a failed run.
enum tAssetExistMode { kzipNewArchive = 0, kzipReusedEmptyFile = 1, kzipExistingArchive = 2 };

// The archive of one run: the entry list over its stream, and what a
// failure or cancel must undo.
class CZipDestinationArchive {
 public:
  int assure(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& zipFileName, const CXString& name);
  // Writes the central directory (and, for an existing archive, copies the
  // finished copy over it); success flag.
  int finish();
  // Leaves the destination as it was before the run.
  void undo();

  CZipEntryList list;
  CInterfacePtr<IAssetAccess> asset;
  tAssetExistMode mode = kzipNewArchive;

 private:
  int useExisting(IAssetAccess* container, const CXString& zipFileName);
  int create(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& name);

  CInterfacePtr<IDataStream> m_stream;
  CTempFileStream m_copy;
};

#endif  // ZIP_DESTINATION_ARCHIVE_H
