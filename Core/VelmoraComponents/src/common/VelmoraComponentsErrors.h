// The module error numbers that the components of this bundle raise with
// uerNoError (uerErrors.h) under the bundle's name; their texts are the
// bundle's string resources (resources/VelmoraComponents.lproj). The base
// library's numbers (1000 and up) that the components raise are its own.

#ifndef VELMORA_COMPONENTS_ERRORS_H
#define VELMORA_COMPONENTS_ERRORS_H

// A component cannot be created: the default database selector (without a
// parameter), or the component the parameter names.
constexpr int kgdbErrCannotCreateComponent = 2;
// An operation that this process cannot carry out: one that needs the
// server root, in a process without one.
constexpr int kgdbErrNotInThisProcess = 4;
// A missing or invalid argument or request item.
constexpr int kgdbErrInvalidArgument = 6;
// A request or reply pack that the request needs is missing or malformed,
// or a server object holds no table (it was reset or its table closed).
constexpr int kgdbErrNoTable = 8;
// The user's record has no such field (the user context), or no member
// table of a multi-catalog collection has the field asked about.
constexpr int kgdbErrNoSuchUserField = 10;
// The catalog object asked for is not there: a string-list table detached
// from its engine table, or no users catalog.
constexpr int kgdbErrNoCatalogObject = 11;
// A component holds no object to work on: no catalog object bound yet or
// its table closed, a listener list not bound or not registered, an open
// catalog's entry without its server root.
constexpr int kgdbErrNotBound = 14;
// A lock of a component cannot be taken or released.
constexpr int kgdbErrLockFailed = 15;
// The user may not see the category whose ID is the parameter.
constexpr int kgdbErrCategoryNotAccessible = 17;
// A category record made, deleted or changed in a field of the category
// tree (name, parent, kind) as a plain table record, which only the
// category operations may do (tables/CategoryRecordRule.h).
constexpr int kgdbErrCategoryTreeField = 124;
// The table has no update source to listen to.
constexpr int kgdbErrNoUpdateSource = 20;
// An object or buffer cannot be allocated.
constexpr int kgdbErrCannotAllocate = 22;
// No open catalog has the given ID (the server root's question).
constexpr int kgdbErrNoOpenCatalog = 32;
// A listener registration was asked for without a message sink.
constexpr int kgdbErrNoListenerSink = 30;
// A listener-list request holds an unknown command, or a server object
// gets a message code it does not serve.
constexpr int kgdbErrUnknownListenerCommand = 42;
// What an operation needs is gone: the table has no field properties, or
// the catalog server object that made a table server has let it go; or a
// statistics request asks for the most frequent values of a field that is
// not text.
constexpr int kgdbErrUnavailable = 43;
// A table server was given an object that is not a table.
constexpr int kgdbErrNotATable = 45;
// No loaded server plug-in has the given name.
constexpr int kgdbErrNoSuchPlugIn = 55;
// No open catalog has the given ID.
constexpr int kgdbErrNoSuchOpenCatalog = 62;
// The engine has no new field ID to give.
constexpr int kgdbErrNoNewFieldID = 68;
// An index beyond the connected clients.
constexpr int kgdbErrClientIndexOutOfRange = 64;
// No installed database selector has the given class ID.
constexpr int kgdbErrNoSelectorWithClassID = 67;
// A database selector cannot be found or created: the engine's (without a
// parameter) or the one of the name given as the parameter.
constexpr int kgdbErrNoSelector = 70;
// No database selector is installed, or an index beyond them.
constexpr int kgdbErrNoSelectorsInstalled = 71;
// A listener list is already bound or registered.
constexpr int kgdbErrAlreadyRegistered = 75;
// The calling user may not see the catalog.
constexpr int kgdbErrCatalogNotVisible = 76;
// The asset-store manager: no such filter module loaded, or a format
// entry without its filter; no candidate store, module or remote manager;
// no filter could handle the asset; a module loaded but not active for the
// role asked for.
constexpr int kgdbErrFilterNotLoaded = 85;
constexpr int kgdbErrNoCandidate = 86;
constexpr int kgdbErrNoFilterForAsset = 89;
constexpr int kgdbErrModuleNotActive = 508;
// The system's random source cannot be read (the authenticator's session
// identifier).
constexpr int kgdbErrNoRandomSource = 513;
// Another process holds the claim on the catalog list (a server of the
// same installation runs).
constexpr int kgdbErrCatalogListInUse = 514;
// Base library: the user cancelled (never silenced); out of memory; an index at or past the end.
constexpr int kgdbErrUserCanceled = 1;
constexpr int kgdbErrOutOfMemory = 1000;
constexpr int kgdbErrIndexPastEnd = 1003;
// The caller lacks the permission or the administrator login that the
// request needs.
constexpr int kgdbErrPermissionMissing = 27;
// A request that the server no longer serves once it is shutting down.
constexpr int kgdbErrShuttingDown = 77;

// The authenticator: the users catalog is not available (the number is the
// module's 2, whose text covers both uses); the operation is not
// permitted; the password or user is wrong; the account is inactive or
// has expired; the password must be changed first.
constexpr int kuaErrUsersCatalogUnavailable = kgdbErrCannotCreateComponent;
constexpr int kuaErrNotPermitted = 27;
constexpr int kuaErrAuthenticationFailed = 99;
constexpr int kuaErrAccountInactive = 104;
constexpr int kuaErrPasswordMustBeChanged = 505;
// No such user: a user module that is loaded does not know the key.
constexpr int kuaErrNoSuchUser = 113;
// User administration: no such role, or a role or department outside
// those that the caller administers.
constexpr int kuaErrNoSuchRole = 112;
// User administration: the login name is another user's.
constexpr int kuaErrNameInUse = 111;
// User administration: the role name is another role's.
constexpr int kuaErrRoleNameInUse = 110;
// User administration: the client's release is older than the first that
// may administer users; the caller administers neither users nor any
// department.
constexpr int kuaErrClientTooOld = 509;
constexpr int kuaErrNoAdministrationRights = 511;
// A client proxy has no target on the server yet, or the server handed out
// no object where one was due.
constexpr int kgdbErrNoTarget = 9;
// A client proxy was closed and takes no new listeners.
constexpr int kgdbErrProxyClosed = 51;
// A catalog ID that is not in the server's catalog list.
constexpr int kgdbErrCatalogNotListed = 106;
// A collection server was closed and serves no more requests.
constexpr int kgdbErrCollectionClosed = 63;
// An object lacks an interface that the operation needs (the number of the
// table's missing update source, in general).
constexpr int kgdbErrNoInterface = kgdbErrNoUpdateSource;
// A catalog that is closed, in maintenance or of a kind without backups.
constexpr int kgdbErrCannotBackUp = 81;

// The asset object: it has no reference to resolve; the store of its
// reference is not active (the parameter names it); no reference of it
// resolved.
constexpr int kgdbErrNoReferences = 90;
constexpr int kgdbErrStoreNotActive = 93;
constexpr int kgdbErrNothingResolved = 2008;

// A remote data stream has lost its server: no target, or the target is no
// longer connected. Base library: an answer of the server reported a
// failure without saying which.
constexpr int kgdbErrStreamNotConnected = 95;
constexpr int kgdbErrRemoteFailure = 2000;

// A login holds as many collections as the server's configuration allows
// (the parameter: the bound).
constexpr int kgdbErrLoginHoldsTooManyCollections = 520;

#endif  // VELMORA_COMPONENTS_ERRORS_H
