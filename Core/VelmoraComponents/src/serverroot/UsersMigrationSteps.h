// The migration steps of the users catalog (users, roles and permissions),
// which the silent schema migration (DatabaseMigration.h) runs when the
// server root opens its users catalog: four repair steps at every start and
// the ladder steps by schema version.
//
// Each takes the catalog and returns 1 on success and 0 on failure, the
// failing call's error left on the thread, and adds only what is missing,
// so that the next start repeats a step that failed halfway.
// assureUsersRecordFields_6_1 lists the authentication methods of the
// server root's plug-ins (IAuthenticator.h): in a process without server
// root it fails with error 4 before it makes the password fields.

#ifndef USERS_MIGRATION_STEPS_H
#define USERS_MIGRATION_STEPS_H

class IDatabase;

// Repair steps.
int assureValidUsersCategoryTree(IDatabase* db);
int assureUsersRecordFields_6_1(IDatabase* db);
int assureUsersRecordFields_7_0(IDatabase* db);
int migrateUsersCategoryTable(IDatabase* db);

// Ladder steps.
int migrateUserCategoriesTo_6_1(IDatabase* db);
int migrateUserRecordsTo_6_1(IDatabase* db);
int migrateUserCategoriesTo_6_6(IDatabase* db);
int migratePermissionsCategoriesTo_7_0(IDatabase* db);
int migrateUserRecordsTo_7_0(IDatabase* db);
int migratePermissionsCategoriesTo_8_0(IDatabase* db);

#endif  // USERS_MIGRATION_STEPS_H
