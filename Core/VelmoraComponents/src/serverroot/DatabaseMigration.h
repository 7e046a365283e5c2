// The silent schema migration of catalogs: before a catalog is published by
// the server or opened by the in-process catalog manager, it is brought up
// to the current schema without asking anybody.
//
// A catalog's schema version is the Long 'Vers' of its property pack of
// kind 0; a catalog without one counts as version 5. The current version is
// 16, written only after every step of a run has succeeded, so that a run
// that failed halfway repeats its steps at the next start. The callers tell
// the users catalog and the statistics catalog apart; every other catalog
// is an ordinary catalog of asset records and categories. Everything goes
// through the engine's interfaces on the caller's thread, while the catalog
// is not yet shared, and with the caller's rights: a server's start and a
// local process have no current user, whom the engine lets change
// everything, and a catalog added or cloned over the wire is the
// administrator's.

#ifndef DATABASE_MIGRATION_H
#define DATABASE_MIGRATION_H

class IDatabase;

// The schema version of a migrated catalog.
constexpr int kCurrentCatalogSchemaVersion = 16;

// Names an unnamed catalog after its file, then, unless the catalog is
// damaged (a damaged users catalog is repaired first) or read-only, runs
// the repair step of its kind, and below the current version the steps
// that the version lacks, localises the names of the fields and lists and
// writes the current version. Returns 1 on success (also for a damaged or
// read-only catalog, which stays unchanged) and 0 when a question to the
// catalog or a step failed, with the error on the thread.
int migrateDatabaseSilently(IDatabase* db, int isUsersCatalog, int isStatisticsCatalog);
// The lighter treatment of a freshly cloned ordinary catalog: its master
// categories, the current version where it has none, and the central asset
// location setting 3 turned into 0 without its folder and delete setting.
// Damaged, read-only, users and statistics catalogs stay unchanged.
int migrateDatabaseCloneSilently(IDatabase* db, int isUsersCatalog, int isStatisticsCatalog);

#endif  // DATABASE_MIGRATION_H
