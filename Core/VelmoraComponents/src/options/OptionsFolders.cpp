// The options store's folders and their names (OptionsFolders.h). Listing,
// removing and renaming a role folder go through the file system itself:
// file references do neither.

#include "options/OptionsFolders.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "CInterfacePtr.h"
#include "IFileRef.h"
#include "MD5.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "ospAppFolders.h"

namespace {

// Counted in bytes after escaping. A shortened name has 30 + 1 + 32 = 63 bytes, one more than the
// longest name kept whole, so the two kinds can never coincide. Changing either constant can break
// this, and also changes which folder an existing user is found in.
constexpr size_t kMaxWholeNameBytes = 62;
constexpr size_t kShortenedPrefixBytes = 30;

// Compares byte ranges directly, so the result does not depend on the locale; bytes of 0x80 and
// above are never kept.
bool keptAsIs(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         std::string("-_.!~'()").find(char(byte)) != std::string::npos;
}

// A reference that cannot be queried counts as missing.
int exists(IFileRef* ref) {
  int found = 0;
  return succeeded(ref->fileExists(&found)) && found;
}

// `name` below `folder`, made when missing and `create` is set; fails when
// it is missing afterwards. *made tells whether it was made here.
int subfolder(IFileRef* folder, const CXString& name, bool create, IFileRef** out, bool* made = nullptr) {
  // `*out` is set only on success, and `*made` becomes true only after createDir has succeeded. A
  // folder that is already there is a success with `*made` false.
  CInterfacePtr<IFileRef> child;
  if (!childRef(folder, name, &child)) return 0;
  if (made) *made = false;
  if (!exists(child)) {
    if (!create || !succeeded(child->createDir())) return 0;
    if (made) *made = true;
  }
  *out = child.detach();
  return 1;
}

std::filesystem::path nativePath(IFileRef* ref) {
  CXString path;
  return succeeded(ref->getNativePath(&path)) ? std::filesystem::path(path.getUTF8String())
                                              : std::filesystem::path();
}

// The folder of a role below "Roles", which need not exist.
int roleFolderPath(const CXString& roleUID, std::filesystem::path* out) {
  // The options folder itself is made if needed, but "Roles" and the role's folder are not. The
  // UID is escaped without shortening, exactly as in createRoleDirectoryLocal; the two must agree,
  // or deleting and renaming would look for another folder.
  CInterfacePtr<IFileRef> options;
  CXString escaped;
  if (!getOptionsDirRef(false, true, &options) || !escapeForFileName(roleUID, false, &escaped)) return 0;
  *out = nativePath(options) / "Roles" / escaped.getUTF8String();
  return 1;
}

}  // namespace

// Works on single bytes, so a UTF-8 character of two bytes becomes two escapes: "a é" gives
// "a%20%c3%a9". The percent sign is escaped too, as "%25", so different inputs never give the same
// output. Three bytes per input byte is the worst case, hence the reserve.
std::string encodeFileName(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const unsigned char byte : bytes) {
    if (keptAsIs(byte)) {
      out += char(byte);
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
  return out;
}

int folderRef(const std::string& path, IFileRef** out) {
  CInterfacePtr<IFileRef> made;
  const CXString text(path.c_str());
  if (!succeeded(createFileRefInstance(&made)) || !succeeded(made->setNativePath(&text))) return 0;
  *out = made.detach();
  return 1;
}

int escapeForFileName(const CXString& text, bool shorten, CXString* out) {
  std::string escaped = encodeFileName(text.getUTF8String());
  // The digest is taken over the full escaped text before lower-casing, so long names that share
  // their first 30 bytes, or differ only in case, still get different digests. The cut may fall
  // inside an escape such as "%c3", which does no harm because the name is not decoded here.
  if (shorten && escaped.size() > kMaxWholeNameBytes) {
    char digest[33] = {};
    MD5String(digest, escaped.data(), int(escaped.size()));
    escaped = escaped.substr(0, kShortenedPrefixBytes) + "_" + std::string(digest);
  }
  // Lower-cases ASCII letters only; other characters are already escaped by now. Short names that
  // differ only in case therefore share one file name.
  for (char& c : escaped) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  *out = CXString(escaped.c_str());
  return 1;
}

CXString getBinFilename(const CXString& xmlName) {
  std::string name = xmlName.getUTF8String();
  // Only the last extension is replaced: "a.b.xml" becomes "a.b.pack". A name without a dot just
  // gets ".pack" added.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return CXString((name + ".pack").c_str());
}

// The layout is 'U' or 'R', a colon, 38 characters, a colon at index 40, and the name from index
// 41. The length test comes first so that the indexes are valid; with exactly 41 characters the
// name is empty, which is accepted. Either output may be null.
int splitUserOrRoleUID(const CXString& uid, CXString* guid, CXString* name) {
  const std::string text = uid.getUTF8String();
  if (text.size() < 41 || (text[0] != 'U' && text[0] != 'R') || text[1] != ':' || text[40] != ':') {
    return uerNoError(kgdbErrInvalidArgument);
  }
  if (guid) *guid = CXString(text.substr(2, 38).c_str());
  if (name) *name = CXString(text.substr(41).c_str());
  return 1;
}

int getUserNameFromBuildInUserUID(const CXString& uid, CXString* name) {
  const std::string text = uid.getUTF8String();
  const std::string prefix = kBuiltInUserUIDPrefix;
  // A text shorter than the prefix compares unequal, so the substr below stays in range. Returning
  // 0 records no error here, and `*name` is left untouched.
  if (text.compare(0, prefix.size(), prefix) != 0) return 0;
  *name = CXString(text.substr(prefix.size()).c_str());
  return 1;
}

// Builds a new reference from the folder's path, because appending a name alters the reference it
// is called on and `folder` must keep its place. Whether the child exists is not checked.
int childRef(IFileRef* folder, const CXString& name, IFileRef** out) {
  CInterfacePtr<IFileRef> child;
  CXString path;
  if (!succeeded(folder->getNativePath(&path)) || !folderRef(path.getUTF8String(), &child) ||
      !succeeded(child->appendFileOrFolder(&name))) {
    return 0;
  }
  *out = child.detach();
  return 1;
}

namespace {

// Empty means that no folder was set and getOptionsDirRef chooses one itself.
std::string g_configurationFolder;

}  // namespace

void setOptionsConfigurationFolder(const char* folder) { g_configurationFolder = folder ? folder : ""; }

int getOptionsDirRef(bool systemOnly, bool create, IFileRef** out) {
  // A folder that was set wins over both others, even with `systemOnly`.
  if (!g_configurationFolder.empty()) {
    CInterfacePtr<IFileRef> folder;
    return folderRef(g_configurationFolder, &folder) && subfolder(folder, CXString("Options"), create, out);
  }
  const char* const userFolder = ospGetUserConfDir();
  std::error_code failed;
  // The user's folder is used only if it already exists as a directory; otherwise the system
  // folder takes its place. With `create` only "Options" is made, not the folder above it.
  const bool useUserFolder = !systemOnly && userFolder && std::filesystem::is_directory(userFolder, failed);
  const char* const base = useUserFolder ? userFolder : ospGetConfDir();
  CInterfacePtr<IFileRef> folder;
  if (!base || !folderRef(base, &folder)) return 0;
  return subfolder(folder, CXString("Options"), create, out);
}

// Makes "Options" and "Server" when they are missing. An empty `fileName` asks for the folder
// itself; a file named here need not exist.
int getOptionsServerRef(const CXString& fileName, IFileRef** out) {
  CInterfacePtr<IFileRef> options;
  CInterfacePtr<IFileRef> server;
  if (!getOptionsDirRef(false, true, &options) || !subfolder(options, CXString("Server"), true, &server)) return 0;
  if (fileName.length() == 0) {
    *out = server.detach();
    return 1;
  }
  return childRef(server, fileName, out);
}

int getOptionsUserRef(const CXString& userUID, const CXString& fileName, bool create, IFileRef** out,
                      bool* created) {
  *created = false;
  CXString guid;
  CXString name;
  CXString guidFolder;
  CXString nameFolder;
  if (userUID.length() == 0) return uerNoError(kgdbErrInvalidArgument);
  // The UID is taken apart before any folder is touched, so a malformed one creates nothing.
  if (!splitUserOrRoleUID(userUID, &guid, &name) || !escapeForFileName(guid, false, &guidFolder) ||
      !escapeForFileName(name, true, &nameFolder)) {
    return 0;
  }
  CInterfacePtr<IFileRef> options;
  CInterfacePtr<IFileRef> users;
  CInterfacePtr<IFileRef> byGuid;
  CInterfacePtr<IFileRef> user;
  // The path is Options/Users/<guid>/<name>, with the name shortened when long. `*created` speaks
  // of the innermost folder only. "Options" is made even without `create`, while a missing folder
  // below it then fails the call.
  if (!getOptionsDirRef(false, true, &options) || !subfolder(options, CXString("Users"), create, &users) ||
      !subfolder(users, guidFolder, create, &byGuid) || !subfolder(byGuid, nameFolder, create, &user, created)) {
    return 0;
  }
  if (fileName.length() == 0) {
    *out = user.detach();
    return 1;
  }
  return childRef(user, fileName, out);
}

// An existing folder counts as success, so repeated calls do no harm. The UID is escaped as a
// whole, prefix included: "R:" at its start becomes "r%3a".
int createRoleDirectoryLocal(const CXString& roleUID) {
  CInterfacePtr<IFileRef> options;
  CInterfacePtr<IFileRef> roles;
  CInterfacePtr<IFileRef> role;
  CXString escaped;
  return getOptionsDirRef(false, true, &options) && escapeForFileName(roleUID, false, &escaped) &&
         subfolder(options, CXString("Roles"), true, &roles) && subfolder(roles, escaped, true, &role);
}

// The folder is removed only if it is empty or all of its entries have names starting with a dot;
// any other entry keeps it whole. The result is 1 in each of these cases, so it does not tell
// whether the folder is gone.
int deleteRoleDirectoryLocal(const CXString& roleUID) {
  std::filesystem::path folder;
  std::error_code failed;
  if (!roleFolderPath(roleUID, &folder) || !std::filesystem::is_directory(folder, failed)) return 1;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    if (entry.path().filename().string().rfind('.', 0) != 0) return 1;
  }
  // A folder that could not be listed is kept as well.
  if (!failed) std::filesystem::remove_all(folder, failed);
  return 1;
}

int renameRoleDirectoryLocal(const CXString& oldRoleUID, const CXString& newRoleUID) {
  std::filesystem::path from;
  std::filesystem::path to;
  std::error_code failed;
  // An existing target is never replaced or merged, and if its existence cannot be determined,
  // `failed` stops the rename. The caller gets 1 even when nothing was renamed.
  if (roleFolderPath(oldRoleUID, &from) && roleFolderPath(newRoleUID, &to) &&
      std::filesystem::is_directory(from, failed) && !std::filesystem::exists(to, failed) && !failed) {
    std::filesystem::rename(from, to, failed);
  }
  return 1;
}
