// IAuthenticator, IAuthenticator2, IUserFields and IUserFieldDefs: what a
// server plug-in module (IServerPlugInModule.h) answers when it supplies
// users of its own: it checks their logins, finds them, gives their field
// values and role names and describes the fields it adds. Each such module
// is one authentication method of the users catalog, named there by the
// braced text of the module's class ID; the built-in and operating-system
// methods have fixed IDs of their own.
//
// Texts are NUL-terminated UTF-16 buffers. The caller makes and frees the
// texts it passes; a text a module returns is allocated with the base
// library's string functions and freed by the caller with uStringDispose.
// An interface a module returns carries one reference for the caller.
// Results are result codes: negative means failure. The identifiers and
// slot orders are the contract with plug-in modules outside this system.

#ifndef I_AUTHENTICATOR_H
#define I_AUTHENTICATOR_H

#include "IUnknown.h"

// {24C067C2-7B40-4EF0-9557-2227C43E6DE7}
inline constexpr _GUID IID_IAuthenticator = {
    0x24C067C2, 0x7B40, 0x4EF0, {0x95, 0x57, 0x22, 0x27, 0xC4, 0x3E, 0x6D, 0xE7}};
// {24C067C3-7B40-4EF0-9557-2227C43E6DE7}
inline constexpr _GUID IID_IAuthenticator2 = {
    0x24C067C3, 0x7B40, 0x4EF0, {0x95, 0x57, 0x22, 0x27, 0xC4, 0x3E, 0x6D, 0xE7}};

// The authentication methods that need no plug-in: the users catalog's
// own passwords, and the operating system's logins.
// {98CA1422-0171-4D1D-8B84-8CDDA4AB70AE}
inline constexpr _GUID AUTHENTICATION_METHOD_UID_BUILTIN = {
    0x98CA1422, 0x0171, 0x4D1D, {0x8B, 0x84, 0x8C, 0xDD, 0xA4, 0xAB, 0x70, 0xAE}};
// {98CA1423-0171-4D1D-8B84-8CDDA4AB70AE}
inline constexpr _GUID AUTHENTICATION_METHOD_UID_SYSTEM = {
    0x98CA1423, 0x0171, 0x4D1D, {0x8B, 0x84, 0x8C, 0xDD, 0xA4, 0xAB, 0x70, 0xAE}};

// One user of a module.
class IUserFields : public IUnknown {
 public:
  // The field's value as text, numbers in decimal; null when the user has
  // none. Every user has a non-empty g_fidUserUniqueID, the key of its
  // unique user ID.
  virtual tResultCode getFieldValue(const _GUID& field, unsigned short** value) = 0;
  virtual tResultCode countRoles(unsigned* count) = 0;
  // A role's name; it counts when a role of that name is in the users
  // catalog.
  virtual tResultCode getRoleName(unsigned index, unsigned short** name) = 0;

 protected:
  ~IUserFields() = default;
};

// The fields a module supplies.
class IUserFieldDefs : public IUnknown {
 public:
  virtual tResultCode countFields(unsigned* count) = 0;
  virtual tResultCode getIndFieldID(unsigned index, _GUID* field) = 0;
  // A field type code; values are taken of the string, 32-bit integer,
  // real and 64-bit integer types only.
  virtual tResultCode getFieldType(const _GUID& field, unsigned* type) = 0;
  // Null when the module has no name in that language.
  virtual tResultCode getFieldName(const _GUID& field, unsigned language, unsigned short** name) = 0;

 protected:
  ~IUserFieldDefs() = default;
};

class IAuthenticator : public IUnknown {
 public:
  // The method's name for users in `language`; an empty one, or one
  // holding "***", means the module has no name in that language.
  virtual tResultCode getMethodName(unsigned language, unsigned short** name) = 0;
  virtual tResultCode getUserFieldDefinitions(IUserFieldDefs** definitions) = 0;
  // 0 or more when the password is right for the login.
  virtual tResultCode authenticate(const unsigned short* loginName, const unsigned short* password) = 0;
  // Failure when the module does not know the login.
  virtual tResultCode getUserFields(const unsigned short* loginName, IUserFields** user) = 0;

 protected:
  ~IAuthenticator() = default;
};

class IAuthenticator2 : public IUnknown {
 public:
  // Fills at most `capacity` entries of the caller's zero-filled array
  // (entries may stay null); *more nonzero when there were more matches.
  virtual tResultCode findUsers(const unsigned short* searchText, IUserFields** users, unsigned capacity,
                                int* more) = 0;
  // The user whose g_fidUserUniqueID value is `key`.
  virtual tResultCode getUserByKey(const unsigned short* key, IUserFields** user) = 0;

 protected:
  ~IAuthenticator2() = default;
};

#endif  // I_AUTHENTICATOR_H
