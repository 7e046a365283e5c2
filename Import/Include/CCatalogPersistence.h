// CCatalogPersistence: the catalog reference, a record pack that names an
// open catalog (CCatalog.h) well enough to open it again in another process
// or after a restart. Collection files embed one per catalog, items hand
// theirs to metadata bridges, and the cataloging pipeline passes it on.
//
// The pack holds, in this order:
//
//   'Orig' pack    the persistence pack of the catalog's database client
//                  (IPersistence::saveToPack), kept as it is
//   'ClID' GUID    that client's class (IPersistence::getClassID)
//   and, for a catalog of a server only:
//   'Logi' string  the user's login name
//   'Pass' bytes   the password's UTF-8 text protected with
//                  kCatalogReferencePasswordVariant (uscTextProtection.h),
//                  only when the user asked to remember it
//   'Addr' string  the server address as the user gave it
//   'AAdr' string  its numeric address when the pack was made, with the
//                  same port suffix
//
// A pack without 'Addr' is a local reference. A local reference opens the
// catalog of the process that it names, else the file; a remote one always
// logs in anew, at 'Addr' (or where the login callback moves it), and once
// more at 'AAdr' when that fails for another reason than a cancel.
//
// Operations return 1 on success and 0 on failure, with the error on the
// calling thread; out-parameters get one added reference.

#ifndef C_CATALOG_PERSISTENCE_H
#define C_CATALOG_PERSISTENCE_H

class CCatalog;
class CXString;
class IPack;

// The text-protection variant of 'Pass', the same for writer and reader.
inline constexpr int kCatalogReferencePasswordVariant = 0x43526566;

// Asks for the login of a remote reference that carries no password: the
// address and the login name may be changed, the password filled and the
// remember flag (0 on entry) set. Non-zero goes on, 0 cancels.
typedef int (*tCatalogLoginCallback)(CXString* address, CXString* login, CXString* password, int* remember,
                                     void* context);

class CCatalogPersistence {
 public:
  CCatalogPersistence() = delete;

  // The reference of `catalog`. A remote catalog whose server address
  // cannot be resolved has none.
  static int getPersistencePack(CCatalog* catalog, IPack** reference);
  // Whether `reference` names `catalog` (`answer` 1) or not (0); a
  // reference of another catalog class answers 0 with success.
  static int isCatalogPack(IPack* reference, CCatalog* catalog, int* answer);
  // The catalog `reference` names. `callback` (may be null) is asked, with
  // `context`, for the login of a remote reference without a password and
  // with a login name. A reference whose login name or password cannot be
  // read fails before any connection is tried; a catalog the server does
  // not know is error 45254; a class or local client that cannot be made
  // is error 32917.
  static int openCatalog(IPack* reference, tCatalogLoginCallback callback, void* context, CCatalog** catalog);
};

#endif  // C_CATALOG_PERSISTENCE_H
