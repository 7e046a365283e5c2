// CZipDestinationArchive: the archive one packing run writes into, in a
// destination folder: an existing ZIP file of the chosen name (extended
// in a temporary copy, which is written whole into a new file beside it
// that then takes its place), an empty file of that name (filled), or a
// new asset; and how a failed or cancelled run is undone for each.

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
  // Writes the central directory; for an existing archive, the finished
  // copy goes into a new file beside it, which replaces it once complete:
  // until then a failure leaves the existing archive as it was. Success
  // flag.
  int finish();
  // Leaves the destination as it was before the run.
  void undo();

  CZipEntryList list;
  CInterfacePtr<IAssetAccess> asset;
  tAssetExistMode mode = kzipNewArchive;

 private:
  int useExisting(IAssetAccess* container, const CXString& zipFileName);
  int create(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& name);
  int replaceExisting();

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IAssetAccess> m_container;
  CInterfacePtr<IDataStream> m_stream;
  CTempFileStream m_copy;
};

#endif  // ZIP_DESTINATION_ARCHIVE_H
