// The error numbers of the catalog engine (8000 to 8072), raised with
// uerNoError (uerErrors.h) under this module's name; their texts are the
// module's string resources. The base library's numbers (1000 and up) that
// the engine raises itself are named here as well.

#ifndef VLDB_ENGINE_ERRORS_H
#define VLDB_ENGINE_ERRORS_H

#include "IUnknown.h"

// An engine object lacks what the operation needs (a physical file without
// its page cache, a structure without its logical file, a record to store
// without its pack).
constexpr int kdbeErrInternal = 8000;
// A structure in a catalog file is damaged: a value read from it breaks its
// layout.
constexpr int kdbeErrDamaged = 8003;
// An older-format file (17-bit page numbers) would grow beyond 0x20000
// pages.
constexpr int kdbeErrFileTooLarge = 8004;
// No such entry: a record ID that a record file does not hold, or an
// index position that holds no entry.
constexpr int kdbeErrNotFound = 8008;
// A category that the catalog's category tree does not have.
constexpr int kdbeErrUnknownCategory = 8009;
// An offset, length or number outside its range: a byte range beyond a
// cached page; free, logical file 0 or a negative number where a logical
// file is needed, shrinking by more pages than it has, or a page number that
// cannot be a data page.
constexpr int kdbeErrOutOfRange = 8010;
// A file's header area contradicts itself or the file: sizes, the super
// record or the page maps. The parameter is the file's name.
constexpr int kdbeErrFileDamaged = 8011;
// A catalog or temporary file of a format version outside 11 to 16.
constexpr int kdbeErrBadVersion = 8012;
// A catalog file without the catalog mark in either byte order.
constexpr int kdbeErrNotACatalog = 8013;
// No room for another logical file; the parameter is the file's name and
// the count in parentheses.
constexpr int kdbeErrTooManyLogicalFiles = 8014;
// A byte range or page past the end of a logical file.
constexpr int kdbeErrPastEnd = 8015;
// An object of the engine does not answer an interface it should.
constexpr int kdbeErrNoInterface = 8016;
// A lock of the engine could not be taken or released.
constexpr int kdbeErrLockFailed = 8017;
// A logical file used after it was removed.
constexpr int kdbeErrLogicalFileRemoved = 8018;
// A structure used without its logical file.
constexpr int kdbeErrNoLogicalFile = 8020;
// An index header that is not its kind's: a magic of another kind, or a
// count that the logical file cannot hold.
constexpr int kdbeErrBadIndexHeader = 8021;
// A new table under a name that the catalog has (the parameter).
constexpr int kdbeErrTableExists = 8023;
// A table that the catalog does not have (the parameter).
constexpr int kdbeErrNoSuchTable = 8024;
// A table used after it was closed; the parameter is the table's name.
constexpr int kdbeErrTableClosed = 8026;
// A new field under an ID that the table has.
constexpr int kdbeErrFieldExists = 8027;
// No field of a table answers to a global identifier.
constexpr int kdbeErrUnknownField = 8028;
// A field without the index definition an operation needs.
constexpr int kdbeErrNoIndexDefinition = 8030;
// A stored record-ID list whose header is not one: a magic that is not the
// list's in either byte order, or a count that the logical file cannot hold.
constexpr int kdbeErrBadIDListHeader = 8031;
// A catalog without its category tree.
constexpr int kdbeErrCategoryTreeMissing = 8032;
// An operation that this kind of structure does not offer.
constexpr int kdbeErrNotOffered = 8033;
// A category-tree operation without a tree, or without its out-parameter.
constexpr int kdbeErrNoCategoryTree = 8034;
// A search condition whose value does not fit the type of its field, or a
// date text that reads as no date (the parameter).
constexpr int kdbeErrConditionMismatch = 8035;
// A collection used after it was closed.
constexpr int kdbeErrCollectionClosed = 8036;
// A catalog used after it was closed (or before it was opened); the
// parameter is the catalog's name.
constexpr int kdbeErrCatalogClosed = 8038;
// A database selector asked to open a file that is not a catalog (a
// backup is restored, not opened).
constexpr int kdbeErrNotCatalogFile = 8040;
// The database object's class cannot be made.
constexpr int kdbeErrNoDatabaseClass = 8041;
// A write into a file that is not open for writing.
constexpr int kdbeErrReadOnly = 8042;
// A backup or other non-catalog engine file without its kind's mark.
constexpr int kdbeErrWrongFileKind = 8045;
// A field without the sort index that sorting its records needs.
constexpr int kdbeErrNoSortIndex = 8049;
// No field ID is left to hand out.
constexpr int kdbeErrNoMoreFieldIDs = 8050;
// A record file is being repaired; a catalog is under maintenance (repair,
// rebuild or initial mirroring; the parameter is the catalog's name).
constexpr int kdbeErrRepairing = 8054;
// A table is being repaired or its indexes rebuilt; the parameter is the
// table's name.
constexpr int kdbeErrTableBusy = 8055;
// A string-list entry under an ID that the list has.
constexpr int kdbeErrEntryIDInUse = 8056;
// A catalog is being compressed; the parameter is the catalog's name.
constexpr int kdbeErrCompressing = 8059;
// A table's record file is being compressed; the parameter is the table's
// name.
constexpr int kdbeErrTableCompressing = 8060;
// The "Categories" table failed its check while the category tree was
// rebuilt.
constexpr int kdbeErrCategoryTableBroken = 8066;
// A structure in the engine's temporary file is damaged.
constexpr int kdbeErrTempFileDamaged = 8067;
// A long operation stopped because its file closed or is shutting down.
constexpr int kdbeErrInterrupted = 8068;
// The temporary file of a collection's sort index is gone.
constexpr int kdbeErrTempFileGone = 8071;
// A login's temporary file holds as many structures as the server's
// configuration allows; the parameter is the bound.
constexpr int kdbeErrLoginHoldsTooManyTempFiles = 8072;
// A full backup started while one of the same catalog runs; the parameter
// is the catalog's name.
constexpr int kdbeErrBackupRunning = 8061;
// A backup-kind file of a format version other than 5.
constexpr int kdbeErrBadBackupVersion = 8063;
// A copy of records into a table that has records already; the parameter
// is the table's name.
constexpr int kdbeErrTableNotEmpty = 8064;

// A master category's name that another master category has in any
// letter case, or "$All".
constexpr int kdbeErrMasterCategoryNameTaken = 97;
// A parent that a category may not have (the parent's name).
constexpr int kdbeErrParentNotAllowed = 12005;
// A category name that the catalog has already although it keeps names
// unique (the name).
constexpr int kdbeErrCategoryNameExists = 12007;

// Mirroring switched on without the mirror module's configuration
// ('MCnf'); a mirror whose queue of undelivered changes stood still for
// more than 30 seconds while a rebuild waited for it (module numbers).
constexpr int kdbeErrNoMirrorConfiguration = 8;
constexpr int kdbeErrMirrorQueueStuck = 19;

// An operation whose work this build of the engine does not do yet (the
// framework's not-implemented result, raised as the error number).
constexpr int kdbeErrNotImplemented = int(kcomNotImplemented);

// The user canceled the operation through its progress object (a base
// library number, never silenced).
constexpr int kdbeErrCanceled = 1;

// An index that a record file needs is missing (a base library number).
constexpr int kdbeErrNoIndex = 11;

// A search that could not be completed: it ran out of its time limit, or a
// placeholder of a condition gave no usable value (the parameter: the
// placeholder, " == " and what it gave).
constexpr int kdbeErrSearchNotCompleted = 12;

// A sort that ran past its time limit ("MaxSortTime").
constexpr int kdbeErrSortTimeLimit = 14;

// The base library's numbers: no object (a paged file without a file
// reference, or without an open file), an index outside its range (a page
// that a journal transaction does not hold), exhausted memory and a full
// disk; a bad argument (a backup aimed at its own catalog's file).
constexpr int kdbeErrBadArgument = 2;
constexpr int kdbeErrNoObject = 9;
constexpr int kdbeErrIndexOutOfRange = 6;
constexpr int kdbeErrOutOfMemory = 1000;
constexpr int kdbeErrInvalidArgument = 1003;
// A language's sort map that is missing or breaks its layout; the
// parameter is the locale name.
constexpr int kdbeErrBadSortMap = 2001;
constexpr int kdbeErrDiskFull = 2017;
// The current user lacks the permission that the operation needs (the
// permission's name as parameter); a permission check without a current
// user (a module number).
constexpr int kdbeErrPermissionDenied = 3006;
constexpr int kdbeErrNoCurrentUser = 6;
// A trigger source type that the catalog does not keep.
constexpr int kdbeErrUnknownTriggerSource = 6;
// A catalog that is closed or under maintenance (the engine's text).
constexpr int kdbeErrNotAccessible = 2006;
// Byte access to a physical file that is not open; opening a file that is
// already open elsewhere (in this process or another).
constexpr int kdbeErrFileNotOpen = 2009;
constexpr int kdbeErrFileInUse = 2010;

#endif  // VLDB_ENGINE_ERRORS_H
