// The POSIX file access: the operations on its file or folder
// (UnixFileAssetAccess.h).

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

#include "CAssetBundles.h"
#include "CXString.h"
#include "UnixFileAssetAccess.h"
#include "UnixFileAssetParser.h"
#include "UnixFileMacInfo.h"
#include "UnixFilePathText.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kRenameFailed = 2011;

bool exists(const char* path) {
  struct stat status;
  // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
  // existing and its name as taken.
  return lstat(path, &status) == 0;
}

// The path `folder`/`stem`` (n)``extension`, or without the number for 0.
bool numberedRenameTarget(tUnixPath out, const char* folder, const std::string& stem, const char* extension,
                          unsigned n) {
  const std::string name = n == 0 ? stem : stem + " (" + std::to_string(n) + ")";
  return unixJoinPath(out, folder, name.c_str(), extension);
}

// A type or creator of exactly four characters, in UTF-8.
bool fourCharacters(const unsigned short* code, std::string* out) {
  return code && uStringLength(code) == 4 && unixUTF8Of(code, out);
}

// Records the source's type and creator for the new file where it has both.
void carryMacFileInfo(IAssetAccess* source, const char* path) {
  // Both start as null because they are disposed of below on every path, including the one where
  // getMacFileInfo fails before setting them.
  unsigned short *type = nullptr, *creator = nullptr;
  std::string typeText, creatorText;
  if (source->getMacFileInfo(&type, &creator) == kcomSuccess && fourCharacters(type, &typeText) &&
      fourCharacters(creator, &creatorText)) {
    createMacFileInfo(path, typeText.c_str(), creatorText.c_str());
  }
  uStringDispose(type);
  uStringDispose(creator);
}

// Makes the new entry exclusively, so that an existing one, a symbolic link
// included, is never opened: 0, or errno.
int makeEntry(const char* path, bool folder, bool ownerOnly) {
  // The umask still lowers these modes: with 022, 0775 becomes 0755 and 0664 becomes 0644. The
  // owner-only modes give group and others nothing whatever the umask is.
  if (folder) return mkdir(path, ownerOnly ? 0700 : 0775) == 0 ? 0 : errno;
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0664);
  if (fd < 0) return errno;
  // Only the name is claimed here. The file stays behind empty, and its content is written later
  // through the access made for it.
  close(fd);
  return 0;
}

}  // namespace

int CUnixFileAssetAccess::unlinkPath(const char* path) { return unlink(path); }

// Reports the error that refuse() stored, with the path it stored. A refused entry can therefore
// be listed by a folder walk and fails only when its stream or parser is asked for.
tResultCode CUnixFileAssetAccess::refusal() const {
  return m_refusal ? unixModuleError(m_refusal, m_path.c_str()) : kcomSuccess;
}

// Only a regular file is read: a named pipe or a device would hold the
// reader until something wrote to it, a socket cannot be opened at all.
tResultCode CUnixFileAssetAccess::getDataStream(int write, IDataStream** out) {
  *out = nullptr;
  if (m_refusal) return refusal();
  struct stat status;
  // A failed stat and a folder both pass this test, which leaves the answer for them to
  // createFileStreamInstance.
  if (stat(m_path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return unixModuleError(kUnixFileErrorNotAFile, m_path.c_str());
  }
  osFileSpec file(m_path.c_str());
  return createFileStreamInstance(&file, 0, write != 0, out);
}

tResultCode CUnixFileAssetAccess::openAssetParser(IAssetParser** out) {
  *out = nullptr;
  if (m_refusal) return refusal();
  CUnixFileAssetParser* const parser = new (std::nothrow) CUnixFileAssetParser;
  if (!parser) return unixBaseError(kOutOfMemory);
  // m_walkFolders holds the folders already entered on the way here. The new parser adds its own
  // to them and uses the list to recognise links that lead back.
  tResultCode result = parser->initialize(m_options, m_path.c_str(), m_isFile, m_sharing, m_walkFolders);
  if (result == kcomSuccess) {
    result = parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out));
  }
  // Drops the reference held since new. After a successful query the caller's reference keeps the
  // parser alive; after a failure this destroys it.
  parser->ExternalRelease();
  return result;
}

// A Macintosh bundle is a folder that goes as a whole, with its content. Anything else goes to
// unlinkPath, and since unlink does not remove directories, an ordinary folder ends in the delete
// error.
tResultCode CUnixFileAssetAccess::deleteAsset() {
  int deleted = 0;
  if (!m_isFile && CMacBundle::isMacBundle(asAssetAccess())) {
    CuerSilentScope silent;
    deleted = ofiDeleteFolder(CXString(m_path.c_str()));
  } else {
    deleted = unlinkPath(m_path.c_str()) == 0;
  }
  if (deleted || errno == EROFS) return kcomSuccess;
  return unixModuleError(kUnixFileErrorDelete, m_path.c_str());
}

// Returns 0 or an errno value. EEXIST has to stay distinct from the other errors, because rename()
// answers it by trying the next number.
int CUnixFileAssetAccess::renameWithoutReplacing(const char* target) {
  if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, target, RENAME_NOREPLACE) == 0) return 0;
  // ENOSYS means the kernel lacks the call, EINVAL that the file system does not know the flag.
  // Other errors are real results and go back to the caller.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse to replace: test just before.
  if (exists(target)) return EEXIST;
  return ::rename(m_path.c_str(), target) == 0 ? 0 : errno;
}

// Renames within the same folder. With `unique` set, a taken name gets a number before its
// extension: if Report.pdf exists, Report (1).pdf is tried, then Report (2).pdf. Without it, the
// first collision is an error.
tResultCode CUnixFileAssetAccess::rename(const unsigned short* name, int unique) {
  std::string newName;
  if (!name || !unixUTF8Of(name, &newName)) return unixBaseError(kRenameFailed);
  const size_t slash = m_path.rfind('/');
  // The folder keeps its trailing slash: /a/b.txt gives /a/. A path without a slash gives an empty
  // folder.
  const std::string folder = slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1);
  tUnixPath candidate;
  if (!unixJoinPath(candidate, folder.c_str(), newName.c_str())) return unixBaseError(kRenameFailed, newName.c_str());
  const char* const dot = unixExtensionDotOf(candidate);
  // Copied because `dot` points into `candidate`, which the loop overwrites with each numbered
  // name.
  const std::string extension = dot ? dot : "";
  const std::string stem = newName.substr(0, newName.size() - extension.size());
  for (unsigned n = 1;; ++n) {
    const int failure = renameWithoutReplacing(candidate);
    if (failure == 0) {
      // The path changes only after the rename succeeded, so after a failure this object still
      // names the file where it is.
      m_path = candidate;
      return kcomSuccess;
    }
    // The next candidate is built inside this condition, and only after a collision with `unique`
    // set. A name that can no longer be joined into a path ends the loop.
    if (failure != EEXIST || !unique || !numberedRenameTarget(candidate, folder.c_str(), stem, extension.c_str(), n)) {
      return unixBaseError(kRenameFailed, candidate);
    }
  }
}

// A date of 0 means that none was given. The stat comes first, so a missing file is reported even
// when there is no date to set.
tResultCode CUnixFileAssetAccess::setAssetDates(u32 created, u32 modified) {
  struct stat status;
  if (stat(m_path.c_str(), &status) != 0) return unixModuleError(kUnixFileErrorNotFound, m_path.c_str());
  if (created == 0 && modified == 0) return kcomSuccess;
  // The platform keeps no creation date to set, so only a modification
  // date can be carried out.
  if (modified == 0) return kcomFailure;
  // The first element is the access time, which UTIME_OMIT leaves as it is. `modified` counts
  // seconds since 1970.
  const timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified), 0}};
  return comResultOf(utimensat(AT_FDCWD, m_path.c_str(), times, 0) == 0);
}

// Makes an empty file or folder named after `source` inside this folder and returns an access to
// it; no content is copied here. Relations other than containment, and a file as the parent, are
// refused.
tResultCode CUnixFileAssetAccess::createRelatedAsset(const _GUID& relation, IAssetAccess* source, IAssetAccess** out) {
  *out = nullptr;
  if (!(relation == ID_AssetRelationContains) || m_isFile || !source) {
    return unixModuleError(kUnixFileErrorCreate, m_path.c_str());
  }
  tUnixPath name;
  tResultCode result = getAssetName(source, name, sizeof name);
  if (result != kcomSuccess) return result;
  unsigned short* extensionText = nullptr;
  std::string extension;
  if (source->getFileNameExtension(&extensionText) == kcomSuccess && extensionText) {
    unixUTF8Of(extensionText, &extension);
  }
  uStringDispose(extensionText);
  const std::string suffix = extension.empty() ? std::string() : "." + extension.substr(0, kofiPathBufferSize - 1);
  std::string stem = name;
  // The preferred name may already end in the extension. Taking it off first keeps Map.pdf from
  // becoming Map.pdf.pdf and puts a number before the extension: Map.pdf, Map1.pdf, Map2.pdf.
  if (!suffix.empty() && stem.ends_with(suffix)) stem.resize(stem.size() - suffix.size());
  // A nonzero answer selects a folder, in line with copyFrom, which then copies the source as a
  // container.
  const bool folder = source->hasDataStream() != 0;
  tUnixPath candidate;
  for (unsigned n = 0;; ++n) {
    const std::string numbered = n == 0 ? stem : stem + std::to_string(n);
    if (!unixJoinPath(candidate, m_path.c_str(), numbered.c_str(), suffix.c_str())) {
      return unixModuleError(kUnixFileErrorCreate, numbered.c_str());
    }
    const int failure = makeEntry(candidate, folder, (m_flags & kUnixFilePrivateEntries) != 0);
    if (failure == 0) break;
    // Only a taken name is worth another number. An error such as a missing permission would come
    // back for each number and keep the loop running.
    if (failure != EEXIST) return unixModuleError(kUnixFileErrorCreate, candidate);
  }
  if (!folder) carryMacFileInfo(source, candidate);
  return accessFor(candidate, out);
}

tResultCode CUnixFileAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  // The leading :: selects the free function, which the member of the same name hides here. The
  // forwarding methods below do the same.
  return ::getMacFileInfo(m_path.c_str(), &m_appleDouble, type, creator);
}

tResultCode CUnixFileAssetAccess::getFinderFlags(unsigned short* flags) {
  return ::getFinderFlags(m_path.c_str(), &m_appleDouble, flags);
}

tResultCode CUnixFileAssetAccess::getMacFileID(unsigned int* id) { return ::getMacFileID(m_path.c_str(), id); }

tResultCode CUnixFileAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  return ::getAssetDates(m_path.c_str(), created, modified);
}

tResultCode CUnixFileAssetAccess::getRsrcStream(int write, IDataStream** out) {
  return ::getRsrcStream(m_path.c_str(), &m_appleDouble, write, out);
}
