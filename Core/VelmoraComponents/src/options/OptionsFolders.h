// The folders of the options store below the configuration folder, and the
// names the store gives them:
//
//   Options/Server              the shared sets
//   Options/Users/<guid>/<name> one user's options: the escaped GUID part of
//                               the UID, then its escaped, shortened name
//   Options/Roles/<uid>         one role's options, by its escaped UID
//
// User and role UIDs read "U:" or "R:", a GUID in braces, ":" and the name;
// built-in users have the fixed GUID of kBuiltInUserUIDPrefix. Every
// function returns 1, or 0 with the error recorded (6 for a malformed UID or
// name).

#ifndef OPTIONS_FOLDERS_H
#define OPTIONS_FOLDERS_H

#include <string>

#include "CXString.h"

class IFileRef;

// "U:" and the GUID of the built-in users, with the ':' before the name.
inline constexpr const char* kBuiltInUserUIDPrefix = "U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:";
// The built-in user whose options seed every new user, and the one under
// which a server process keeps options when no user context is given.
inline constexpr const char* kDefaultUserName = "DefaultUser";
inline constexpr const char* kServerProcessUserName = ".__VelmoraServer";

// The UTF-8 `bytes` with every byte but letters, digits and "-_.!~'()"
// escaped as "%xx", case kept: the form of the oldest user folders.
std::string encodeFileName(const std::string& bytes);
// `text` as a file name: its UTF-8 bytes with every byte but letters,
// digits and "-_.!~'()" escaped as "%xx", lower-cased. With `shorten`, a
// result longer than 62 bytes keeps its first 30 and gets "_" and the MD5
// of the whole escaped text (63 bytes in all).
int escapeForFileName(const CXString& text, bool shorten, CXString* out);
// The binary cache's name of an option file: "Collections.pack" for
// "Collections.xml".
CXString getBinFilename(const CXString& xmlName);
// The GUID part (braces included) and the name part of a user or role UID.
int splitUserOrRoleUID(const CXString& uid, CXString* guid, CXString* name);
// The name of a built-in user's UID; 0 (nothing recorded) for other UIDs.
int getUserNameFromBuildInUserUID(const CXString& uid, CXString* name);

// Makes `folder` (null: the application's configuration folders again) the
// configuration folder that holds "Options": the application's folders are
// fixed for the life of a process, and the tests of the store need one of
// their own each. Not for use while the store works on other threads.
void setOptionsConfigurationFolder(const char* folder);
// "Options" in the per-user configuration folder when that exists, else in
// the configuration folder (only that one with `systemOnly`), made when
// missing and `create` is set.
int getOptionsDirRef(bool systemOnly, bool create, IFileRef** out);
// "Server" in the options folder (made when missing), then `fileName` when
// not empty.
int getOptionsServerRef(const CXString& fileName, IFileRef** out);
// The user's folder of `userUID` (each level made when missing and `create`
// is set, else the first missing level fails), then `fileName` when not
// empty; *created tells whether the user's own folder was made here.
int getOptionsUserRef(const CXString& userUID, const CXString& fileName, bool create, IFileRef** out,
                      bool* created);
// A reference to the native path `path`.
int folderRef(const std::string& path, IFileRef** out);
// `name` appended to a copy of `folder`.
int childRef(IFileRef* folder, const CXString& name, IFileRef** out);

// The role folders. Deleting removes the folder only while every entry in
// it is hidden (its name begins with "."); renaming happens only when the
// new folder does not exist. Both report success whatever they found.
int createRoleDirectoryLocal(const CXString& roleUID);
int deleteRoleDirectoryLocal(const CXString& roleUID);
int renameRoleDirectoryLocal(const CXString& oldRoleUID, const CXString& newRoleUID);

#endif  // OPTIONS_FOLDERS_H
