// The users catalog's migration steps (UsersMigrationSteps.h): not built
// until the server root exists.

#include "serverroot/UsersMigrationSteps.h"

#include "IUnknown.h"
#include "uerErrors.h"

namespace {

int usersStepNotImplemented() { return uerNoError(int(kcomNotImplemented)); }

}  // namespace

int assureValidUsersCategoryTree(IDatabase*) { return usersStepNotImplemented(); }
int assureUsersRecordFields_6_1(IDatabase*) { return usersStepNotImplemented(); }
int assureUsersRecordFields_7_0(IDatabase*) { return usersStepNotImplemented(); }
int migrateUsersCategoryTable(IDatabase*) { return usersStepNotImplemented(); }
int migrateUserCategoriesTo_6_1(IDatabase*) { return usersStepNotImplemented(); }
int migrateUserRecordsTo_6_1(IDatabase*) { return usersStepNotImplemented(); }
int migrateUserCategoriesTo_6_6(IDatabase*) { return usersStepNotImplemented(); }
int migratePermissionsCategoriesTo_7_0(IDatabase*) { return usersStepNotImplemented(); }
int migrateUserRecordsTo_7_0(IDatabase*) { return usersStepNotImplemented(); }
int migratePermissionsCategoriesTo_8_0(IDatabase*) { return usersStepNotImplemented(); }
