// CCollectionFile_7: collection files, which save a multi-catalog
// collection (CMultiItemCollection.h) with its settings
// (CCollectionSpec.h) so that a client can open it again later: how to
// reach each catalog again, the items in order, and the settings'
// layouts and ID lists. Format: Core/VelmoraClasses/doc/collection_files.md.
//
// Files of the current format start with "Velmora Collection 7.0" and are
// the only ones written; files that start with "Velmora Collection 6.0"
// are read too, their window layouts rebuilt (CollectionFileLayout6.h).
//
// The class has no state: all operations are static and run on the
// caller's thread. They return 1 on success and 0 on failure, with the
// error on the calling thread, except where said otherwise.

#ifndef C_COLLECTION_FILE_7_H
#define C_COLLECTION_FILE_7_H

#include "CCatalogPersistence.h"
#include "CStdVector.h"
#include "ItemIdentifier.h"

class CCatalog;
class CCollectionSpec;
class CMultiItemCollection;
class CServer;
class CXString;
class IPack;

// Called with each catalog of a file once it is open; 0 cancels the load.
typedef int (*tCollectionFileCatalogCallback)(CCatalog* catalog);

class CCollectionFile_7 {
 public:
  CCollectionFile_7() = delete;

  // Writes the file at the POSIX path `path`, replacing an earlier file
  // only once the new one is complete. Without `settings` the file holds no
  // layouts and ID lists. The catalogs' references keep their stored
  // passwords only while the "RememberPassword" preference is set.
  static int saveUnicode(CCollectionSpec* settings, CMultiItemCollection* collection, const CXString& path);

  // Reads the file at `path` (opened as an asset of the local session)
  // into `settings` (required) and the collection. When `*collection` holds a
  // collection, the file's catalogs and items are added to it; when it is
  // null, the collection is made (in this process, or on the server of the
  // first remote catalog) and handed out with one reference; it is handed
  // out even when the load fails later, for the caller to release.
  // `*server` receives the server of the last remote catalog opened, with
  // one reference (one handed out before in the same load is released),
  // and is left alone when every catalog is local. `catalogCallback` and
  // `loginCallback` may be null; the latter is passed to
  // CCatalogPersistence::openCatalog.
  //
  // Errors: 32829 a file that is no collection file, 2001 a file that ends
  // after its header, 530 no catalog that could be opened (or the last
  // catalog's own error). A load in which only some catalogs could be
  // opened succeeds with error 530 pending, without the items of the
  // others; items that name no catalog of the file are not restored.
  static int loadUnicode(const CXString& path, CCollectionSpec* settings,
                         tCollectionFileCatalogCallback catalogCallback, tCatalogLoginCallback loginCallback,
                         CMultiItemCollection** collection, CServer** server);

  // Puts the collection's items as 'ATCL', catalogs named by their position
  // in `catalogIDs`.
  static int saveCollectionToPack(CMultiItemCollection* collection, const CStdVector<int>& catalogIDs, IPack* pack);
  // Appends the items of 'ATCL' (none without it) to the collection, which
  // becomes freely sorted; items of catalogs whose ID is -1 are left out.
  // Fails, adding nothing, when an item names a position beyond the list.
  static int loadCollectionFromPack(CMultiItemCollection* collection, const CStdVector<int>& catalogIDs, IPack* pack);

  // Each catalog ID becomes its first position in `catalogIDs`, -1 when
  // absent.
  static void mapToCatalogIndex(const CStdVector<int>& catalogIDs, CStdVector<tItemIdentifier>& identifiers);
  // Each position becomes the catalog ID there; fails, leaving the
  // identifiers partly mapped, at a position beyond the list.
  static int mapToCatalogID(const CStdVector<int>& catalogIDs, CStdVector<tItemIdentifier>& identifiers);
};

#endif  // C_COLLECTION_FILE_7_H
