// The base library's error numbers that the class library raises itself
// (with uerNoError, uerErrors.h).

#ifndef CLASS_LIBRARY_ERRORS_H
#define CLASS_LIBRARY_ERRORS_H

// The user cancelled.
constexpr int kUserCancelled = 1;
// A bad argument, or stored bytes that are not what they should be.
constexpr int kBadArgument = 2;
// A permission that the user lacks, or a search that the collection
// refuses.
constexpr int kNotGranted = 22;
// A statistics range that has lost its pack.
constexpr int kRangeWithoutPack = 25;
// An iterator asked for its next asset when none was found for it: it is
// at the end, or hasNext was not asked first. The same number and text as
// kRangeWithoutPack: nothing is there to take.
constexpr int kNoNextAsset = 25;
// An imaging pixmap asked for pixels when it holds no picture: never loaded,
// or closed. The same number and text: nothing is there to take.
constexpr int kNoPicture = 25;
// An action that holds no collection to work on. The same number and
// text: nothing is there to take.
constexpr int kNoCollection = 25;
// An operation that the field, value, name or table does not allow.
constexpr int kNotAllowed = 28;
// The class library has not been started: no connection manager yet.
constexpr int kNotStarted = 37;
// A new item was asked of a collection that belongs to no host item.
constexpr int kHostItemMissing = 42;
// An object used after its reset: its session, server or other member is
// gone.
constexpr int kMissingMember = 54;
// Only a top-level category can become a master category.
constexpr int kNotTopLevelCategory = 98;
// A picture turn that is not a multiple of 90 degrees.
constexpr int kNotQuarterTurns = 223;
// A field GUID that the table's layout does not know.
constexpr int kFieldMissing = 146;
// A field value that holds nothing was asked for what it holds.
constexpr int kNoValue = 261;
// The worker channel moved no bytes for as long as its time-out.
constexpr int kChannelTimedOut = 263;
// No module of the asset-store manager has the name or class ID asked for.
constexpr int kNoSuchConverterModule = 265;
// A catalog offered twice to a multi-catalog collection.
constexpr int kCatalogAlreadyMember = 266;
// The records of an asset kept changing while its new record was stored.
constexpr int kCatalogChangedDuringSave = 267;
// The server serves the user no catalog of the name asked for.
constexpr int kNoSuchServedCatalog = 268;
// The connection to the server of a run's catalog was lost.
constexpr int kServerConnectionLost = 269;
// An update-only cataloging run met an asset that no record holds.
constexpr int kNoRecordToUpdate = 18489;
// Memory ran out.
constexpr int kOutOfMemory = 1000;
// A record that the collection does not hold, answered as the catalog
// engine answers a record that does not exist.
constexpr int kItemNotInCollection = 8008;
// The class of a catalog reference, or the in-process catalog client,
// cannot be made.
constexpr int kCatalogClientNotCreated = 32917;
// The catalog cannot be backed up.
constexpr int kBackupNotPossible = 45226;
// The server does not know the catalog of a catalog reference.
constexpr int kReferencedCatalogNotFound = 45254;
// An item that was never saved cannot be deleted.
constexpr int kItemNotSaved = 45255;

#endif  // CLASS_LIBRARY_ERRORS_H
