// CReplacedFile: a new version of a file on disk, written into a temporary
// file beside it and moved over it only once complete and on disk, so that
// until then the old file stays as it was, whatever stops the writer: a
// failed write, a full disk, the process killed. The new file takes the
// old one's permission bits (and its owner, where the process may give
// it); a symbolic link is followed to the file it names, which is the one
// replaced. A writer killed midway leaves its temporary file, a hidden one
// named after the file, behind; the old file is untouched.
//
// Failures raise error 8001 of the plug-in with the path and the system's
// reason.

#ifndef TIFF_IMPORT_WRITEBACK_REPLACED_FILE_H
#define TIFF_IMPORT_WRITEBACK_REPLACED_FILE_H

#include <string>

#include "OrvanTypes.h"

class IAssetAccess;

// The plug-in's error for a file that cannot be written; the path and the
// reason are its parameter.
inline constexpr int kTiffErrorUnwritable = 8001;

class CReplacedFile {
 public:
  explicit CReplacedFile(std::string path) : m_path(std::move(path)) {}
  // The POSIX path of the file on disk behind `asset` (or behind the
  // original of a filter manager's asset); empty when it is none.
  static std::string pathOf(IAssetAccess* asset);
  CReplacedFile(const CReplacedFile&) = delete;
  CReplacedFile& operator=(const CReplacedFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~CReplacedFile();

  // Opens the old file and creates the temporary one beside it. Each step
  // below answers 1, or 0 with the error raised.
  int begin();
  // Appends `count` bytes of the old file from `offset`.
  int copy(u64 offset, u64 count);
  // Appends `count` bytes.
  int append(const void* bytes, u64 count);
  // Writes `count` bytes at `offset` of the new file.
  int writeAt(u64 offset, const void* bytes, u64 count);
  // Puts the new file on disk and in the old one's place.
  int commit();

 private:
  int fail(const char* step);

  std::string m_path;
  std::string m_target;
  std::string m_temporary;
  int m_old = -1;
  int m_new = -1;
};

#endif  // TIFF_IMPORT_WRITEBACK_REPLACED_FILE_H
