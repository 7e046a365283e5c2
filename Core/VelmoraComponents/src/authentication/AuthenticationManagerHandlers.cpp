// The handlers of the user administration sink that later units serve:
// the creation, renaming, duplication and deletion of roles, departments
// and server settings. Until then each fails honestly with
// kcomNotImplemented (0x80000001), which the client receives as the
// failure of its request.

#include "authentication/AuthenticationManagerServer.h"

namespace {

int servedLater() { return uerNoError(int(kcomNotImplemented)); }

}  // namespace

int CAuthenticationManagerServer::getServerSettings(IPack**) { return servedLater(); }
int CAuthenticationManagerServer::createRole(IPack*, IPack**) { return servedLater(); }
int CAuthenticationManagerServer::renameRole(IPack*) { return servedLater(); }
int CAuthenticationManagerServer::deleteRole(IPack*) { return servedLater(); }
int CAuthenticationManagerServer::setAdvancedMode() { return servedLater(); }
int CAuthenticationManagerServer::getDepartments(IPack**) { return servedLater(); }
int CAuthenticationManagerServer::setDepartments(IPack*) { return servedLater(); }
int CAuthenticationManagerServer::duplicateRole(IPack*, IPack**) { return servedLater(); }
int CAuthenticationManagerServer::setUserSettings(IUserInfo*, IPack*) { return servedLater(); }
