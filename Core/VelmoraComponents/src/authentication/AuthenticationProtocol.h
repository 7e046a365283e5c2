// The user administration's messages between the client proxy
// (AuthenticationManagerClient.h) and the server sink
// (AuthenticationManagerServer.h): request codes, notification codes, pack
// keys and the request templates (comsCreatePack).

#ifndef AUTHENTICATION_PROTOCOL_H
#define AUTHENTICATION_PROTOCOL_H

#include "FourCharCode.h"
#include "IComponentsFactory.h"

// The sink's listener list.
inline constexpr u32 kauthListenerListCode = "AUTL"_4cc;
// The transport's notice that the peer has gone.
inline constexpr u32 kauthPeerGone = 0xFFFFFFFFu;

// ---- Requests
inline constexpr u32 kauthGetUsersFieldValues = "Aguf"_4cc;
inline constexpr u32 kauthGetFieldDefinitionGUIDs = "Afdg"_4cc;
inline constexpr u32 kauthGetFieldDefinitions = "Afds"_4cc;
inline constexpr u32 kauthGetFieldDefinition = "Agfd"_4cc;
inline constexpr u32 kauthCreateFieldDefinition = "Acfd"_4cc;
inline constexpr u32 kauthSaveFieldDefinition = "Asfd"_4cc;
inline constexpr u32 kauthDeleteFieldDefinition = "Adlf"_4cc;
inline constexpr u32 kauthGetUserNames = "Auns"_4cc;
inline constexpr u32 kauthGetRoleNames = "Aros"_4cc;
inline constexpr u32 kauthGetServerSettings = "Asvs"_4cc;
inline constexpr u32 kauthGetUser = "Agup"_4cc;
inline constexpr u32 kauthGetRole = "Agrp"_4cc;
inline constexpr u32 kauthCreateUser = "Acus"_4cc;
inline constexpr u32 kauthSaveUser = "Asus"_4cc;
inline constexpr u32 kauthCreateRole = "Acro"_4cc;
inline constexpr u32 kauthRenameRole = "Arro"_4cc;
inline constexpr u32 kauthSaveRole = "Asro"_4cc;
inline constexpr u32 kauthDeleteUser = "Adus"_4cc;
inline constexpr u32 kauthDeleteRole = "Adro"_4cc;
inline constexpr u32 kauthIsSimpleMode = "Aism"_4cc;
inline constexpr u32 kauthSetAdvancedMode = "Asam"_4cc;
inline constexpr u32 kauthGetDepartments = "GDpt"_4cc;
inline constexpr u32 kauthSetDepartments = "SDpt"_4cc;
inline constexpr u32 kauthUserHasPermission = "Ahpe"_4cc;
inline constexpr u32 kauthDuplicateUser = "AdUs"_4cc;
inline constexpr u32 kauthDuplicateRole = "AdRo"_4cc;
inline constexpr u32 kauthSetUserSettings = "SUSe"_4cc;

// ---- Notifications, pushed to the listener targets without waiting
inline constexpr u32 kauthUserAdded = "AUUA"_4cc;
inline constexpr u32 kauthUserUpdated = "AUUU"_4cc;
inline constexpr u32 kauthUserDeleted = "AUUD"_4cc;
inline constexpr u32 kauthRoleAdded = "AURA"_4cc;
inline constexpr u32 kauthRoleUpdated = "AURU"_4cc;
inline constexpr u32 kauthRoleDeleted = "AURD"_4cc;
inline constexpr u32 kauthRoleRenamed = "AURR"_4cc;
inline constexpr u32 kauthFieldAdded = "AUFA"_4cc;
inline constexpr u32 kauthFieldUpdated = "AUFU"_4cc;
inline constexpr u32 kauthFieldDeleted = "AUFD"_4cc;
inline constexpr u32 kauthDepartmentStructureChanged = "DSCh"_4cc;

// ---- Keys
inline constexpr u32 kauthUserNameKey = "UsrN"_4cc;
inline constexpr u32 kauthNewUserNameKey = "NUsN"_4cc;
inline constexpr u32 kauthRoleNameKey = "RolN"_4cc;
inline constexpr u32 kauthNewRoleNameKey = "NRoN"_4cc;
inline constexpr u32 kauthFieldGUIDKey = "FGUI"_4cc;
inline constexpr u32 kauthFieldNameKey = "FiNa"_4cc;
inline constexpr u32 kauthFieldTypeKey = "FiTy"_4cc;
inline constexpr u32 kauthFieldDefinitionKey = "Fidf"_4cc;
inline constexpr u32 kauthUserPackKey = "User"_4cc;
inline constexpr u32 kauthRolePackKey = "Role"_4cc;
inline constexpr u32 kauthCatalogNameKey = "CatN"_4cc;
inline constexpr u32 kauthPermissionNameKey = "PerN"_4cc;
inline constexpr u32 kauthHasPermissionKey = "HasP"_4cc;
inline constexpr u32 kauthIsSimpleKey = "IsSi"_4cc;
inline constexpr u32 kauthUniqueUserIDKey = "UsID"_4cc;
inline constexpr u32 kauthUserSettingsKey = "Usrs"_4cc;
inline constexpr u32 kauthGUIDItemKey = "gUid"_4cc;
// The role pack: the role's name, catalogs, preselection queries, users
// and department (its property lists have the keys of RolePropertyKinds.h).
inline constexpr u32 kauthRolePackNameKey = "RNam"_4cc;
inline constexpr u32 kauthRoleCatalogsKey = "Cata"_4cc;
inline constexpr u32 kauthPreselectionQueriesKey = "LQer"_4cc;
inline constexpr u32 kauthRoleUserNamesKey = "UNms"_4cc;
inline constexpr u32 kauthDepartmentKey = "Dept"_4cc;
// The user pack's roles (its field values and login name: UserFields.cpp).
inline constexpr u32 kauthUserRolesKey = "Rols"_4cc;
// The option sets' name and query (getSetsNames).
inline constexpr u32 kauthSetNameKey = "SNam"_4cc;
inline constexpr u32 kauthSetQueryKey = "QryS"_4cc;

// The server settings ('Asvs'): the mode, the names of users, roles,
// catalogs and permissions in use; the shared set lists have the keys of
// their kinds.
inline constexpr u32 kauthSimpleModeKey = "SiMo"_4cc;
inline constexpr u32 kauthUserNamesKey = "UNms"_4cc;
inline constexpr u32 kauthRoleNamesKey = "RNms"_4cc;
inline constexpr u32 kauthCatalogNamesKey = "CNms"_4cc;
inline constexpr u32 kauthPermissionNamesKey = "PNms"_4cc;
// The department pack ('GDpt', 'SDpt'): a department's name, category ID
// and sub-departments.
inline constexpr u32 kauthDepartmentNameKey = "Name"_4cc;
inline constexpr u32 kauthDepartmentIDKey = "ID  "_4cc;
inline constexpr u32 kauthDepartmentKidsKey = "Kids"_4cc;

// ---- Item types of the templates
inline constexpr u32 kauthStringType = "UChr"_4cc;
inline constexpr u32 kauthGUIDType = "gUid"_4cc;
inline constexpr u32 kauthLongType = "Long"_4cc;

// ---- Request templates, filled in order (comsCreatePack)
inline constexpr tPackPart AUTH_PACK_GET_FIELDDEFGUIDS_PACK[] = {{0, 0}};
inline constexpr tPackPart AUTH_PACK_GET_FIELDDEFS_PACK[] = {{0, 0}};
inline constexpr tPackPart AUTH_PACK_GET_FIELDDEF_PACK[] = {{kauthFieldGUIDKey, kauthGUIDType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_CREATE_FIELDDEF[] = {
    {kauthFieldGUIDKey, kauthGUIDType}, {kauthFieldNameKey, kauthStringType}, {kauthFieldTypeKey, kauthLongType},
    {0, 0}};
inline constexpr tPackPart AUTH_PACK_SAVE_FIELDDEF[] = {{kauthFieldGUIDKey, kauthGUIDType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_DEL_FIELDDEF[] = {{kauthFieldGUIDKey, kauthGUIDType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_GET_USER_PACK[] = {{kauthUserNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_CREATE_USER[] = {{kauthUserNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_SAVE_USR[] = {{kauthUserNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_DELETE_USR[] = {{kauthUserNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_DUP_USER[] = {
    {kauthUserNameKey, kauthStringType}, {kauthNewUserNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_GET_ROLE_PACK[] = {{kauthRoleNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_CREATE_ROLE[] = {{kauthRoleNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_SAVE_ROLE[] = {{kauthRoleNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_DELETE_ROLE[] = {{kauthRoleNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_RENAME_ROLE[] = {
    {kauthRoleNameKey, kauthStringType}, {kauthNewRoleNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_DUP_ROLE[] = {
    {kauthRoleNameKey, kauthStringType}, {kauthNewRoleNameKey, kauthStringType}, {0, 0}};
inline constexpr tPackPart AUTH_PACK_HAS_PERM[] = {{kauthUserNameKey, kauthStringType},
                                                   {kauthCatalogNameKey, kauthStringType},
                                                   {kauthPermissionNameKey, kauthStringType},
                                                   {0, 0}};
inline constexpr tPackPart AUTH_PACK_SET_USER_SETTINGS[] = {{kauthUniqueUserIDKey, kauthStringType}, {0, 0}};
// The server's answer to 'Aism'.
inline constexpr tPackPart AUTH_PACK_IS_SIMPLE_MODE_ACK[] = {{kauthIsSimpleKey, kauthLongType}, {0, 0}};

#endif  // AUTHENTICATION_PROTOCOL_H
