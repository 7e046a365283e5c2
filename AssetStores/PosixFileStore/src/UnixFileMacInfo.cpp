// The Macintosh information of POSIX files (UnixFileMacInfo.h). It relies
// on the AppleDouble reader, the components factory's file streams and
// windows, the fork stream and the platform's catalog services.

#include "UnixFileMacInfo.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FileStream.h"
#include "IDataStream.h"
#include "ValueHelpers.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "osFileSpec.h"
#include "platform/ufpCatalog.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Answers each question about a file by trying its sources in turn and stopping at the first
// usable one. The EtherShare header is read from disk again for each request and nothing is cached
// here; what carries over between calls is the caller's AppleDouble reader. That reader takes part
// in type, creator, flags and fork, while dates, comment and file ID go from EtherShare straight
// to the platform. Header and comment are read through a plain descriptor, the fork through data
// streams, and both paths check the header with isValidHeader.
static_assert(std::endian::native == std::endian::little, "EtherShare numbers are swapped from big-endian");
// File bytes are read straight into this struct, so its packing must match the layout on disk. A
// changed field stops the build here instead of shifting the values after it.
static_assert(sizeof(tEtherShareFileInfo) == 64 && offsetof(tEtherShareFileInfo, fileID) == 20 &&
              offsetof(tEtherShareFileInfo, finderInfo) == 32 && offsetof(tEtherShareFileInfo, extendedFinderInfo) == 48);

constexpr int kErrorFileNotFound = 3;

// One length byte at 116 is followed by at most 199 bytes of text from 117, so the area ends at
// 316, well before the fork at 512.
constexpr u32 kCommentLengthOffset = 116;
constexpr u32 kCommentOffset = kCommentLengthOffset + 1;
constexpr u32 kMostCommentBytes = 199;
constexpr u32 kCommentAreaEnd = kCommentOffset + kMostCommentBytes;
constexpr u64 kForkOffset = 512;

// Comments that are not UTF-8 were written by Macintosh clients in their
// system encoding.
constexpr tMultiByteEncoding kMacClientEncoding = 0;  // MacRoman

tResultCode fileNotFound(const char* path) {
  CXString param(path);
  uerNoErrorParam(kErrorFileNotFound, &param);
  return kcomFailure;
}

// Swaps the header in place, so it must be called exactly once on raw bytes; a second call would
// turn the fields back. The version bytes 01 02 load as 0x0201 on a little-endian host and become
// 0x0102 here. Callers may use the numbers only after this.
bool isValidHeader(tEtherShareFileInfo* header) {
  swapESFileInfo(header);
  return header->magic == kEtherShareMagic && header->version == kEtherShareVersion;
}

// Up to `size` bytes from the start of the file's EtherShare information
// file: the count read, 0 when there is none. A companion that is not a
// regular file (a pipe left in the folder) is not waited for.
u32 readEtherShareStart(const char* path, void* buffer, u32 size) {
  char companion[kofiPathBufferSize];
  getRsrcFileName(path, kEtherShareFolder, companion);
  const int fd = open(companion, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat status;
  u32 count = 0;
  // The check is made on the open descriptor, so it concerns the very file that is then read, even
  // if the name is replaced meanwhile.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    while (count < size) {
      // pread may deliver less than asked, so the loop goes on from the bytes already there. An
      // interrupted call is repeated; end of file or another error ends the loop with the count so
      // far, and callers compare that count with what they need.
      const ssize_t done = pread(fd, static_cast<u8*>(buffer) + count, size - count, off_t(count));
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) break;
      count += u32(done);
    }
  }
  close(fd);
  return count;
}

// The header of the file's EtherShare information file, when it is valid.
bool readEtherShareHeader(const char* path, tEtherShareFileInfo* header) {
  // The size is tested first, so a header that was only partly read is never swapped or judged.
  return readEtherShareStart(path, header, sizeof *header) == sizeof *header && isValidHeader(header);
}

// Four characters of a type or creator, up to the first zero byte.
void setFourChars(const char (&code)[4], CXString* text) {
  // The code has no terminator of its own, so the search is bounded to 4 bytes: "AB", 0, 0 gives a
  // length of 2, while four non-zero bytes give 4.
  const void* const zero = std::memchr(code, 0, sizeof code);
  const u32 length = zero ? u32(static_cast<const char*>(zero) - code) : u32(sizeof code);
  text->setChars(code, length, nullptr);
}

bool isUTF8(const char* bytes, u32 count) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  // A measuring call with no output buffer. Well-formed text normally ends in the overflow status,
  // because the capacity is 0, and so counts as a success; malformed bytes give a different error.
  u_strFromUTF8(nullptr, 0, &units, bytes, int32_t(count), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

void decodeComment(const char* bytes, u32 count, CXString* text) {
  // Plain ASCII passes as UTF-8. The bytes "caf" and 0x8E do not, as 0x8E cannot start a UTF-8
  // sequence, so they are read as MacRoman, where 0x8E is an e with an acute accent.
  if (isUTF8(bytes, count)) {
    text->setChars(bytes, count, nullptr);
  } else {
    text->setChars(bytes, count, kMacClientEncoding);
  }
}

// A file stream on the file's companion in `folder`.
bool openCompanion(const char* path, const char* folder, int write, IDataStream** out) {
  char companion[kofiPathBufferSize];
  getRsrcFileName(path, folder, companion);
  osFileSpec file(companion);
  return createFileStreamInstance(&file, 0, write, out) == kcomSuccess;
}

// The resource fork behind a valid header of the EtherShare information
// file.
bool openEtherShareFork(const char* path, int write, IDataStream** out) {
  CInterfacePtr<IDataStream> file;
  u64 size = 0;
  tEtherShareFileInfo header;
  // The size is checked before the subtraction below, which is unsigned and would wrap for a
  // shorter file. A file of 812 bytes gives a fork of 300 bytes at 512, and one of exactly 512
  // gives an empty fork.
  if (!openCompanion(path, kEtherShareFolder, write, &file) || file->getSize(&size) != kcomSuccess ||
      size < kForkOffset || file->setPos(0) != kcomSuccess || file->read(&header, sizeof header) != kcomSuccess ||
      !isValidHeader(&header)) {
    return false;
  }
  return createSubStreamInstance(file, kForkOffset, size - kForkOffset, out) == kcomSuccess;
}

// The resource fork of the AppleDouble companion, which the reader keeps
// open once it has read it.
bool openAppleDoubleFork(const char* path, CAppleDoubleUtils* reader, int write, IDataStream** out) {
  if (!reader->isInitialized()) {
    CInterfacePtr<IDataStream> file;
    if (!openCompanion(path, kAppleDoubleFolder, write, &file) || !reader->init(file)) return false;
  }
  return reader->getRsrcStream(out);
}

// The type and creator of the first source that has them; both stay empty
// when none has.
void findTypeAndCreator(const char* path, CAppleDoubleUtils* reader, CXString* type, CXString* creator) {
  tEtherShareFileInfo header;
  tFInfo info;
  // A valid header ends the search, even when its codes begin with a zero byte and so give empty
  // texts.
  if (readEtherShareHeader(path, &header)) {
    setFourChars(header.finderInfo.fdType, type);
    setFourChars(header.finderInfo.fdCreator, creator);
  } else if (!(reader->isInitialized() && reader->getMacFileInfo(type, creator)) && ufpGetFinderInfo(path, &info)) {
    setFourChars(info.fdType, type);
    setFourChars(info.fdCreator, creator);
  }
}

}  // namespace

// Swapping is its own inverse, so the same function serves reading and writing. After reading, it
// must run before a numeric field is used.
void swapESFileInfo(tEtherShareFileInfo* info) {
  for (u32* field : {&info->magic, &info->unused4, &info->unused16, &info->fileID, &info->creationDate,
                     &info->unused28}) {
    *field = swap32(*field);
  }
  for (u16* field : {&info->version, &info->unused10, &info->unused12, &info->unused14}) *field = swap16(*field);
  swapFInfo(&info->finderInfo);
  swapFXInfo(&info->extendedFinderInfo);
}

void getRsrcFileName(const char* path, const char* companionFolder, char* out) {
  // "/a/b.tif" becomes "/a/.rsrc/b.tif" and "b.tif" becomes ".rsrc/b.tif". For "/b" the folder
  // part is empty and the result is "/.rsrc/b".
  const char* const slash = std::strrchr(path, '/');
  if (slash) {
    std::snprintf(out, kofiPathBufferSize, "%.*s/%s/%s", int(slash - path), path, companionFolder, slash + 1);
  } else {
    std::snprintf(out, kofiPathBufferSize, "%s/%s", companionFolder, path);
  }
}

tResultCode getMacAssetDates(const char* path, u32* created, u32* modified) {
  struct stat status;
  if (stat(path, &status) != 0) return fileNotFound(path);
  tEtherShareFileInfo header;
  // A header with creation date 0 is passed over only if the creation date was asked for; a caller
  // wanting just the modification date is still served here. The header holds no modification
  // date, so that one comes from the file's status.
  if (readEtherShareHeader(path, &header) && (!created || header.creationDate != 0)) {
    if (created) *created = header.creationDate;
    if (modified) *modified = u32(status.st_mtime);
    return kcomSuccess;
  }
  tufpCatalogInfo catalog;
  if (!ufpGetCatalogInfo(path, &catalog)) return kcomFailure;
  // Fails before either output is written, even if a modification date is at hand, so that
  // getAssetDates can replace the two together.
  if (created) {
    if (!catalog.hasCreationDate || catalog.creationDate == 0) return kcomFailure;
    *created = catalog.creationDate;
  }
  if (modified) *modified = catalog.modificationDate != 0 ? catalog.modificationDate : u32(status.st_mtime);
  return kcomSuccess;
}

tResultCode getMacFinderComment(const char* path, CXString* text) {
  struct stat status;
  if (stat(path, &status) != 0) return fileNotFound(path);
  char start[kCommentAreaEnd];
  // The whole area up to 316 must be readable even for a short comment; a smaller companion leaves
  // the question to the platform.
  if (readEtherShareStart(path, start, sizeof start) == sizeof start) {
    tEtherShareFileInfo header;
    // Copied out because the character buffer need not be aligned for the struct, and so that the
    // swap leaves the raw bytes alone.
    std::memcpy(&header, start, sizeof header);
    // The length is read as an unsigned byte, since a plain char may be negative. A byte of 200 is
    // cut to 199, which keeps the text inside `start`.
    const u32 length = std::min(u32(u8(start[kCommentLengthOffset])), kMostCommentBytes);
    if (isValidHeader(&header) && length != 0) {
      decodeComment(start + kCommentOffset, length, text);
      return kcomSuccess;
    }
  }
  return ufpGetFinderComment(path, text) ? kcomSuccess : kcomFailure;
}

tResultCode getMacFileInfo(const char* path, CAppleDoubleUtils* reader, unsigned short** type,
                           unsigned short** creator) {
  *type = *creator = nullptr;
  CXString typeText, creatorText;
  // Finding no source is not a failure: both texts stay empty and are returned as new empty
  // strings. Failure below means that a string could not be made.
  findTypeAndCreator(path, reader, &typeText, &creatorText);
  if (!typeText.getNewUString(type)) return kcomFailure;
  if (!creatorText.getNewUString(creator)) {
    uStringDispose(*type);
    *type = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode getFinderFlags(const char* path, CAppleDoubleUtils* reader, u16* flags) {
  tEtherShareFileInfo header;
  tFInfo info;
  // A valid header is final here: flags of 0 in it are returned as they are, and no other source
  // is asked.
  if (readEtherShareHeader(path, &header)) {
    *flags = header.finderInfo.fdFlags;
    return kcomSuccess;
  }
  if (reader->isInitialized() && reader->getFinderFlags(flags)) return kcomSuccess;
  if (!ufpGetFinderInfo(path, &info)) return kcomFailure;
  *flags = info.fdFlags;
  return kcomSuccess;
}

tResultCode getMacFileID(const char* path, u32* id) {
  tEtherShareFileInfo header;
  tufpCatalogInfo catalog;
  if (readEtherShareHeader(path, &header)) {
    *id = header.fileID;
    return kcomSuccess;
  }
  // Without a valid header the ID is the platform catalog's node ID, so the same file may answer
  // with another number once its companion appears or goes.
  if (!ufpGetCatalogInfo(path, &catalog)) return kcomFailure;
  *id = catalog.nodeID;
  return kcomSuccess;
}

tResultCode getAssetDates(const char* path, u32* created, u32* modified) {
  struct stat status;
  if (stat(path, &status) != 0) return fileNotFound(path);
  // The two dates are not mixed: if the creation date is wanted and missing, the modification date
  // also comes from the file's status. st_ctime is the time of the last status change, so the
  // substitute for the creation date moves when, say, the permissions change.
  if (getMacAssetDates(path, created, modified) == kcomSuccess) return kcomSuccess;
  if (created) *created = u32(status.st_ctime);
  if (modified) *modified = u32(status.st_mtime);
  return kcomSuccess;
}

tResultCode getRsrcStream(const char* path, CAppleDoubleUtils* reader, int write, IDataStream** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  {
    // The silence covers just the companions. It ends with this block, so the last attempt, on the
    // file itself, can record why there is no fork.
    CuerSilentScope silent;
    // Success is judged by whether `stream` was filled; the second companion is tried only if the
    // first gives no fork.
    if (!openEtherShareFork(path, write, &stream)) openAppleDoubleFork(path, reader, write, &stream);
  }
  if (!stream) CFileStream::createStream(path, 1, write, &stream);
  if (!stream) return kcomFailure;
  *out = stream.detach();
  return kcomSuccess;
}
