// CCollectionSet: one collection set, a named set of the list 'Cols'
// (CCollectionSets.h): a saved collection. Its pack names the collection
// file ('File', a plain name in the "Collections" folder of its owner's
// options folder), the set it was copied from ('Orig', whose file it
// shares), the catalogs it draws on ('List', one 'Ctlg' location text per
// element), its flags ('Flgs': 1 automatic, 4 pinned, 0 a user
// collection; other bits are carried), custom data ('Cust'; a pinned
// collection's 'GuPN' display name and 'GuUI' user UID) and the hardware
// ID of the client computer it belongs to ('HWID').
//
// Operations return 1 on success and 0 on failure; objects and packs
// handed out carry one reference. Errors: 2008 the collections folder is
// missing, 33087 the set has no collection file name (a 'File' holding a
// slash, or "." or "..", counts as none); other failures record nothing of
// their own.

#ifndef C_COLLECTION_SET_H
#define C_COLLECTION_SET_H

#include "CPrefsSet.h"
#include "CStdVector.h"

class CServer;
class IFileRef;

class CCollectionSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference; `serverSet` says
  // whether it is a set of the server's list. The session may be null.
  // Error 1000 when it cannot be allocated.
  static int createCollectionSet(CVelmoraSession* session, int childReference, IPack* set, int serverSet,
                                 CCollectionSet** out);

  // Bit 0 of 'Flgs' of this set, or of a bare set pack.
  int getIsAutoCollection(int* isAuto);
  static int getIsAutoCollection(IPack* set, int* isAuto);
  // Bit 2 of 'Flgs'.
  int getIsPinCollection(int* isPin);
  // 1 when 'Flgs' is 0 or missing.
  int getIsUserCollection(int* isUser);
  // 'File'; the empty text and 0 when missing.
  int getCollectionFileName(CXString* name);
  // 'Orig'; the empty text when missing.
  int getOriginalSetName(CXString* name);
  // Whether there is 'Cust', and 'Cust'.
  int hasCustomData(int* has);
  int getCustomData(IPack** custom);
  // The set name, or for a pinned collection the 'GuPN' of its 'Cust'.
  int getPinCollectionDisplayName(CXString* name);
  // A pinned collection's 'GuUI', else the empty text.
  int getPinCollectionUserUID(CXString* uid);
  // The set pack itself (null when there is none); returns 1.
  int getIPack(IPack** pack);
  // The 'Ctlg' texts of 'List', in order; fails without 'List' and at the
  // first element that cannot be read (what came before stays).
  int getListOfCatalogLocations(CStdVector<CXString>* locations);
  // The IDs at `server` of the set's catalog locations, in the set's order;
  // locations the server does not know are left out and clear `allFound`
  // (may be null).
  int getListOfDatabaseIDs(CServer* server, CStdVector<int>* ids, int* allFound);
  // Whether 'HWID' is this computer's first hardware ID (0 without
  // 'HWID'); stores that ID as 'HWID' of a set pack.
  int hasThisClientsHardwareID(int* has);
  static int setThisClientsHardwareID(IPack* set);

  // The "Collections" folder in the options folder of the server
  // (`serverSet`) or of the session's user (without a session: of the
  // thread's user), made when missing and `create` is set, else error
  // 2008. Only an options store of this process can say where that is
  // (IOptionsMgrServer.h): through any other the call fails.
  static int getCollectionsFolderRef(CVelmoraSession* session, int serverSet, int create, IFileRef** folder);
  // The reference of this set's collection file, which need not exist, and
  // its name (`fileName` may be null).
  int getCollectionFile(IFileRef** file, CXString* fileName);
  // Deletes the collection file of `set` in the "Collections" folder of
  // `optionsFolder` (the options folder of its owner, left unchanged). A
  // set copied from another ('Orig') keeps the file and succeeds; a set
  // without a file name fails; a file that is not there is no failure.
  static int deleteCollectionFileOnDisk(IPack* set, IFileRef* optionsFolder);

  // Stores the whole set pack at its option path: "/SSET/Cols/[SNam]:[...]"
  // for a server set, else below the session's user's option path.
  int save() override;

 private:
  CCollectionSet();

  int flags();

  int m_serverSet = 0;
};

#endif  // C_COLLECTION_SET_H
