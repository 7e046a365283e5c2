// The cached temporary files of the video readers (TmpFileHandling.h).
// They rely on the asset-store manager's temporary assets and copies, and
// on the POSIX file store for the files of the cache folder, whose owner
// and modes are checked through the file system itself.

#include "TmpFileHandling.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "CByteReader.h"
#include "DataReading.h"
#include "IDataStream.h"
#include "uStringUtils.h"

namespace {

constexpr char kNewFileStem[] = "VlmVideo";
constexpr char kProbeExtension[] = "info";
constexpr char kReferenceExtension[] = ".tmp";
constexpr u32 kHashDigits = 8;
constexpr u32 kLengthDigits = 16;
constexpr u32 kFingerprintBytes = 7;
constexpr u64 kShortestFinalName = 27;
constexpr u64 kLongestFinalName = 29;
constexpr u32 kHashModulus = 1800000271u;
constexpr mode_t kOwnerOnly = 0700;
constexpr mode_t kUserFile = 0600;

typedef CInterfacePtr<IAssetAccess> tAccessRef;

// The name hash folds each byte as code = (code * 52 + byte) mod 2^32 mod M.
// Each step wraps at 32 bits before the remainder, as the stored names were
// made, so the chain is serial and its latency is the hash's speed. A
// 32-bit value lies below 3M, so its remainder takes away 0, M or 2M.
inline u32 hashRemainder(u32 value) {
  return value - (value >= 2 * kHashModulus ? 2 * kHashModulus : value >= kHashModulus ? kHashModulus : 0);
}

// The loop carries the value before its remainder, u = 52 code + byte mod
// 2^32. With k M the remainder's subtrahend, the next is 52 u + byte -
// 52 k M mod 2^32: the multiply no longer waits for the choice of k, which
// runs beside it, and a byte costs four cycles where the plain form costs
// six. Compilers make a branch of the choice, which the data mispredicts
// every other byte; two conditional moves make it here. The value is kept
// zero-extended in 64 bits so that no move lengthens the chain.
inline u64 nextUnreduced(u64 unreduced, u64 byte) {
#if defined(__x86_64__)
  constexpr u32 kLessOnce = 0u - 52u * kHashModulus, kLessTwice = 0u - 104u * kHashModulus;
  u64 product, addend, lessOnce, lessTwice;
  asm("imul $52, %k[unreduced], %k[product]\n\t"
      "mov %k[byte], %k[addend]\n\t"
      "lea %c[lessOnceBy](%[byte]), %k[lessOnce]\n\t"
      "lea %c[lessTwiceBy](%[byte]), %k[lessTwice]\n\t"
      "cmp %k[once], %k[unreduced]\n\t"
      "cmovae %k[lessOnce], %k[addend]\n\t"
      "cmp %k[twice], %k[unreduced]\n\t"
      "cmovae %k[lessTwice], %k[addend]\n\t"
      "add %k[product], %k[addend]"
      : [product] "=&r"(product), [addend] "=&r"(addend), [lessOnce] "=&r"(lessOnce), [lessTwice] "=&r"(lessTwice)
      : [unreduced] "r"(unreduced), [byte] "r"(byte), [once] "r"(u64(kHashModulus)),
        [twice] "r"(u64(2 * kHashModulus)), [lessOnceBy] "i"(int64(int32(kLessOnce))),
        [lessTwiceBy] "i"(int64(int32(kLessTwice)))
      : "cc");
  return addend;
#else
  return u32(hashRemainder(u32(unreduced)) * 52u + u32(byte));
#endif
}

// The extension without its leading dot.
std::string bareExtension(const char* ext) { return ext[0] == '.' ? ext + 1 : ext; }

// Whether a final name ends with the extension `ext`.
bool hasExtension(const CXString& name, const char* ext) {
  const std::string text = name.getUTF8String(), wanted = "." + bareExtension(ext);
  return text.size() > wanted.size() && text.compare(text.size() - wanted.size(), wanted.size(), wanted) == 0;
}

// Calls `body` with `text` as a new UTF-16 text, disposed of afterwards.
template <class Body>
tResultCode withUnits(const std::string& text, Body body) {
  unsigned short* units = nullptr;
  if (!CXString(text.c_str()).getNewUString(&units)) return kcomFailure;
  const tResultCode result = body(units);
  uStringDispose(units);
  return result;
}

bool pathOf(IAssetAccess* access, std::string* path) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char buffer[PATH_MAX];
  if (!access || access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      !file || file->getPathname(buffer, sizeof buffer) != kcomSuccess) {
    return false;
  }
  buffer[sizeof buffer - 1] = 0;
  *path = buffer;
  return true;
}

bool ownedByUser(const struct stat& status) { return status.st_uid == geteuid(); }

// A regular file (not a link) of the process's user that nobody else may
// write: only such a file in the cache is trusted to hold what its name
// says.
bool isTrustedFile(IAssetAccess* access) {
  std::string path;
  struct stat status;
  return pathOf(access, &path) && lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ownedByUser(status) &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder (not a link) of the process's user that nobody else may enter.
bool isOwnerOnlyFolder(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && ownedByUser(status) &&
         (status.st_mode & 077) == 0;
}

// Makes `path` the user's owner-only folder: created with mode 0700, or an
// existing folder (not a link) of the user's brought to that mode.
bool makeOwnerOnlyFolder(const std::string& path) {
  if (mkdir(path.c_str(), kOwnerOnly) != 0 && errno != EEXIST) return false;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || !ownedByUser(status)) return false;
  return (status.st_mode & 077) == 0 || chmod(path.c_str(), kOwnerOnly) == 0;
}

// A new empty temporary asset of the manager named `name`, copied into a
// plain POSIX file of the manager's temporary folder.
bool createManagerTempFile(IAssetStoreMgr* mgr, const std::string& name, const std::string& ext, IAssetAccess** out) {
  CInterfacePtr<IDataStream> empty;
  if (!mgr || !CEmptyDataStream::createInstance(&empty)) return false;
  tAccessRef made;
  const tResultCode result = withUnits(name, [&](unsigned short* nameUnits) {
    return withUnits(ext, [&](unsigned short* extUnits) {
      return mgr->createTempAssetAccessFromData(&nameUnits, empty, nullptr, nullptr, nullptr,
                                                ext.empty() ? nullptr : &extUnits, nullptr, nullptr, &made);
    });
  });
  if (result != kcomSuccess || !made) return false;
  const tResultCode copied = mgr->createTempAssetAccessCopy(made, IID_IUnixFileAssetAccess, out);
  made->deleteAsset();
  return copied == kcomSuccess && *out;
}

// The folder of the cache: the manager's temporary folder (found through a
// probe file made and deleted again) when only the user may enter it, else
// the user's own folder inside it.
bool findCacheFolder(IAssetStoreMgr* mgr, IAssetAccess** out) {
  tAccessRef probe, container;
  if (!createManagerTempFile(mgr, std::string(kNewFileStem) + "." + kProbeExtension, kProbeExtension, &probe)) {
    return false;
  }
  const bool contained = probe->getContainer(&container) == kcomSuccess && container;
  probe->deleteAsset();
  std::string path;
  if (!contained || !pathOf(container, &path)) return false;
  if (isOwnerOnlyFolder(path)) {
    *out = container.detach();
    return true;
  }
  const std::string own = std::string(kNewFileStem) + "-" + std::to_string(geteuid());
  if (!makeOwnerOnlyFolder(path + "/" + own)) return false;
  return withUnits(own,
                   [&](unsigned short* units) {
                     return container->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, out);
                   }) == kcomSuccess &&
         *out;
}

// The trusted file `name` of the cache folder.
bool findInCache(IAssetStoreMgr* mgr, const std::string& name, IAssetAccess** out) {
  tAccessRef folder, found;
  if (!findCacheFolder(mgr, &folder)) return false;
  const tResultCode result = withUnits(name, [&](unsigned short* units) {
    return folder->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &found);
  });
  if (result != kcomSuccess || !found || !isTrustedFile(found)) return false;
  *out = found.detach();
  return true;
}

// A new empty file of the cache folder named after `name` (numbered when
// the name is taken), which only the user may write.
bool createInCache(IAssetStoreMgr* mgr, const std::string& name, const std::string& ext, IAssetAccess** out) {
  CInterfacePtr<IDataStream> empty;
  tAccessRef folder, model, made;
  if (!findCacheFolder(mgr, &folder) || !CEmptyDataStream::createInstance(&empty)) return false;
  tResultCode result = withUnits(name, [&](unsigned short* nameUnits) {
    return withUnits(ext, [&](unsigned short* extUnits) {
      return mgr->createTempAssetAccessFromData(&nameUnits, empty, nullptr, nullptr, nullptr,
                                                ext.empty() ? nullptr : &extUnits, nullptr, nullptr, &model);
    });
  });
  if (result != kcomSuccess || !model) return false;
  result = folder->createRelatedAsset(ID_AssetRelationContains, 0, model, &made);
  model->deleteAsset();
  std::string path;
  if (result != kcomSuccess || !made) return false;
  if (!pathOf(made, &path) || chmod(path.c_str(), kUserFile) != 0) {
    made->deleteAsset();
    return false;
  }
  *out = made.detach();
  return true;
}

// The size of the asset's data and its first (up to) four bytes.
bool readSizeAndStart(IAssetAccess* access, u64* size, u8 start[4], u32* startCount) {
  CInterfacePtr<IDataStream> stream;
  if (access->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(size) != kcomSuccess) {
    return false;
  }
  *startCount = u32(*size < 4 ? *size : 4);
  return *startCount == 0 || (stream->setPos(0) == kcomSuccess && stream->read(start, *startCount) == kcomSuccess);
}

// Whether the first bytes fit an extracted file of `ext`.
bool startFitsExtension(const std::string& ext, const u8* start, u32 count) {
  CByteReader reader(start, count);
  if (ext == "wav" || ext == "mp3" || ext == "mp4" || ext == "avi" || ext == "mov" || ext == "m4a") return true;
  if (ext == "swf") return reader.startsWith("FWS", 3);
  const u32 first = reader.readBE32();
  if (reader.failed()) return false;
  if (ext == "mpeg") return first == 0x000001BA;
  if (ext == "mpg") return first == 0x000001B3;
  if (ext == "dv") return first == 0x1F07003F || first == 0x1F0700BF;
  return false;
}

// The length of a final name with the extension `ext` (without its dot);
// 0 for an extension that names no extracted file.
u64 finalNameLength(const std::string& ext) {
  static const char* const kExtensions[] = {"dv", "mpg", "swf", "wav", "mp3", "mp4", "m4a", "avi", "mov", "mpeg"};
  for (const char* known : kExtensions) {
    if (ext == known) return kHashDigits + kLengthDigits + 1 + ext.size();
  }
  return 0;
}

std::string hexDigits(u64 value, u32 count) {
  std::string digits(count, '0');
  for (u32 i = 0; i < count; ++i) digits[count - 1 - i] = CTmpFileHandling::getHexChar(u8((value >> (4 * i)) & 0xF));
  return digits;
}

// The path of the folder that holds the file `access`.
bool containingFolderOf(IAssetAccess* access, std::string* folder) {
  if (!pathOf(access, folder)) return false;
  const size_t slash = folder->rfind('/');
  if (slash == std::string::npos) return false;
  folder->resize(slash);
  return true;
}

bool deleteAndFail(IAssetAccess* access) {
  if (access) access->deleteAsset();
  return false;
}

}  // namespace

// ---- Names and codes

int CTmpFileHandling::hash(const u8* data, u64 length, u32* code) {
  if ((!data && length) || !code) return 0;
  if (length == 0) return 1;
  u64 unreduced = u32(*code * 52u + data[0]);
  for (u64 i = 1; i < length; ++i) unreduced = nextUnreduced(unreduced, data[i]);
  *code = hashRemainder(u32(unreduced));
  return 1;
}

int CTmpFileHandling::buildHexStringFromInt(u64 value, u32 bits, CXString* out) {
  if (!out || bits < 4 || bits > 64 || bits % 4 != 0) return 0;
  if (bits < 64 && (value >> bits) != 0) return 0;
  *out = CXString(hexDigits(value, bits / 4).c_str());
  return 1;
}

int CTmpFileHandling::buildTempFileName(u32 hash, const u64& length, const char* ext, CXString* out) {
  if (!ext || !out) return 0;
  *out = CXString((hexDigits(hash, kHashDigits) + hexDigits(length, kLengthDigits) + "." + bareExtension(ext)).c_str());
  return 1;
}

int CTmpFileHandling::getValueFromHexString(const char* text, u32 count, u64* out) {
  if (!text || !out || count < 1 || count > 16) return 0;
  u64 value = 0;
  for (u32 i = 0; i < count; ++i) {
    u8 digit = 0;
    if (!getIntFromHex(text[i], &digit)) return 0;
    value = value << 4 | digit;
  }
  *out = value;
  return 1;
}

int CTmpFileHandling::getFileInfoFromName(CXString name, u32* hash, u64* length) {
  if (!hash || !length) return 0;
  const std::string text = name.getUTF8String();
  const size_t dot = kHashDigits + kLengthDigits;
  if (text.size() <= dot + 1 || text[dot] != '.' || text.size() != finalNameLength(text.substr(dot + 1))) return 0;
  u64 code = 0, size = 0;
  if (!getValueFromHexString(text.c_str(), kHashDigits, &code) ||
      !getValueFromHexString(text.c_str() + kHashDigits, kLengthDigits, &size)) {
    return 0;
  }
  *hash = u32(code);
  *length = size;
  return 1;
}

int CTmpFileHandling::getIntFromHex(char ch, u8* out) {
  int upper = 0, lower = 0;
  if (!out || !CDataReading::isHex(u8(ch), &upper, &lower)) return 0;
  *out = upper ? u8(ch - 'A' + 10) : lower ? u8(ch - 'a' + 10) : u8(ch - '0');
  return 1;
}

char CTmpFileHandling::getHexChar(u8 nibble) { return nibble > 15 ? 'x' : "0123456789ABCDEF"[nibble]; }

void CTmpFileHandling::addIntroductionCharactersIfNecessary(CXString& text) {
  const std::string value = text.getUTF8String();
  if (value.find(' ') != std::string::npos) text = CXString(("\"" + value + "\"").c_str());
}

int CTmpFileHandling::getAssetName(IAssetAccess* access, CXString* out) {
  if (!access || !out) return 0;
  unsigned short* name = nullptr;
  CInterfacePtr<IAssetAccess2> second;
  if (access->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&second)) == kcomSuccess && second &&
      second->getAssetOriginalName(&name) == kcomSuccess && name) {
    *out = CXString(name);
    uStringDispose(name);
    return 1;
  }
  name = nullptr;
  if (access->getNameInContainer(&name) != kcomSuccess || !name) return 0;
  *out = CXString(name);
  uStringDispose(name);
  return 1;
}

int CTmpFileHandling::nameEndsWith(IAssetAccess* access, const char* suffix) {
  CXString name;
  if (!suffix || !getAssetName(access, &name)) return 0;
  const std::string text = name.getUTF8String();
  const size_t length = std::strlen(suffix);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

// ---- Files in the cache folder

int CTmpFileHandling::createTempFileAssetAccess(IAssetStoreMgr* mgr, const char* ext, IAssetAccess** out) {
  if (!ext || !out) return 0;
  const std::string extension = bareExtension(ext);
  const std::string name = extension.empty() ? kNewFileStem : std::string(kNewFileStem) + "." + extension;
  return createInCache(mgr, name, extension, out);
}

int CTmpFileHandling::findTempFileAssetAccess(IAssetStoreMgr* mgr, CTempFileInfo* info, const char* ext) {
  u32 code = 0;
  u64 length = 0;
  CXString name;
  if (!info || !ext || !info->getHashCode(&code) || !info->getDataLength(&length) ||
      !buildTempFileName(code, length, ext, &name)) {
    return 0;
  }
  tAccessRef found;
  u64 size = 0;
  u8 start[4];
  u32 startCount = 0;
  if (!findInCache(mgr, name.getUTF8String(), &found) || !readSizeAndStart(found, &size, start, &startCount) ||
      size != length || !startFitsExtension(bareExtension(ext), start, startCount)) {
    return 0;
  }
  info->setTempFileAssetAccess(found);
  return 1;
}

int CTmpFileHandling::buildReferenceFileName(IAssetAccess* source, u64 value, CXString* out) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!source || !out || source->getDataStream(0, &stream) != kcomSuccess || !stream ||
      stream->getSize(&size) != kcomSuccess) {
    return 0;
  }
  std::string name;
  for (u64 k = 1; k <= kFingerprintBytes; ++k) {
    u8 byte = 0;
    if (stream->setPos(k * (size / 8)) != kcomSuccess || !CDataReading::moveAndRead8(stream, 0, &byte, 1)) return 0;
    name += hexDigits(byte, 2);
  }
  name += hexDigits(size, kLengthDigits);
  if (value != kNoExtraValue) name += hexDigits(value, kLengthDigits);
  *out = CXString((name + kReferenceExtension).c_str());
  return 1;
}

int CTmpFileHandling::writeFileNameInReferenceFile(IAssetAccess* reference, const char* ext, CTempFileInfo* info) {
  u32 code = 0;
  u64 length = 0;
  CXString name;
  CInterfacePtr<IDataStream> stream;
  if (!reference || !info || !info->getHashCode(&code) || !info->getDataLength(&length) ||
      !buildTempFileName(code, length, ext, &name) || reference->getDataStream(1, &stream) != kcomSuccess || !stream) {
    return 0;
  }
  std::string bytes = name.getUTF8String();
  for (char& ch : bytes) ch = char(~u8(ch));
  return stream->write(bytes.data(), bytes.size()) == kcomSuccess && stream->flush() == kcomSuccess;
}

int CTmpFileHandling::readFileNameFromReferenceBytes(const u8* bytes, u64 count, CXString* out) {
  if (!out || count < kShortestFinalName || count > kLongestFinalName) return 0;
  CByteReader reader(bytes, count);
  std::string name;
  while (!reader.atEnd()) name += char(~reader.readU8());
  u32 code = 0;
  u64 length = 0;
  // A zero byte would end the name early and pass a shorter one off as
  // what the file holds.
  if (reader.failed() || name.find('\0') != std::string::npos ||
      !getFileInfoFromName(CXString(name.c_str()), &code, &length)) {
    return 0;
  }
  *out = CXString(name.c_str());
  return 1;
}

int CTmpFileHandling::readFileNameInReferenceFile(IAssetAccess* reference, CXString* out) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u8 bytes[kLongestFinalName];
  if (!reference || reference->getDataStream(0, &stream) != kcomSuccess || !stream ||
      stream->getSize(&size) != kcomSuccess || size < kShortestFinalName || size > kLongestFinalName ||
      stream->setPos(0) != kcomSuccess || stream->read(bytes, size) != kcomSuccess) {
    return 0;
  }
  return readFileNameFromReferenceBytes(bytes, size, out);
}

int CTmpFileHandling::createReferenceFileAssetAccess(IAssetStoreMgr* mgr, const char* ext, CXString name,
                                                     CTempFileInfo* info) {
  tAccessRef reference;
  const std::string text = name.getUTF8String();
  if (!ext || !info || !createInCache(mgr, text, "", &reference)) return 0;
  unsigned short* current = nullptr;
  bool named =
      reference->getNameInContainer(&current) == kcomSuccess && current && CXString(current).getUTF8String() == text;
  uStringDispose(current);
  // Another reader may have written the same reference meanwhile; the
  // numbered file this one got would never be looked for.
  if (!named || !writeFileNameInReferenceFile(reference, ext, info)) return deleteAndFail(reference);
  return 1;
}

int CTmpFileHandling::findReferenceFileAndTmpAssetAccess(IAssetStoreMgr* mgr, IAssetAccess* source, CTempFileInfo* info,
                                                         u64 value, const char* ext, CXString* name,
                                                         int* referenceFound) {
  if (!info || !ext || !name || !referenceFound) return 0;
  *referenceFound = 0;
  if (!buildReferenceFileName(source, value, name)) return 0;
  tAccessRef reference, found;
  if (!findInCache(mgr, name->getUTF8String(), &reference)) return 0;
  *referenceFound = 1;
  CXString finalName;
  u32 code = 0;
  u64 length = 0, size = 0;
  u8 start[4];
  u32 startCount = 0;
  // Sources whose fingerprints agree may have left files of other kinds
  // (the sound of one, the video of another): only the kind asked for is
  // taken.
  if (!readFileNameInReferenceFile(reference, &finalName) || !hasExtension(finalName, ext) ||
      !getFileInfoFromName(finalName, &code, &length) || !findInCache(mgr, finalName.getUTF8String(), &found) || !readSizeAndStart(found, &size, start, &startCount) ||
      size != length) {
    return 0;
  }
  info->setTempFileAssetAccess(found);
  info->setHashCode(code);
  info->setDataLength(length);
  return 1;
}

int CTmpFileHandling::renameTempFileAsset(CTempFileInfo* info) {
  IAssetAccess* const access = info ? info->peekAssetAccess() : nullptr;
  u32 code = 0;
  u64 length = 0;
  unsigned short* extension = nullptr;
  if (!access || !info->getHashCode(&code) || !info->getDataLength(&length) ||
      access->getFileNameExtension(&extension) != kcomSuccess || !extension) {
    return 0;
  }
  CXString name;
  const bool built = buildTempFileName(code, length, CXString(extension).getUTF8String().c_str(), &name);
  uStringDispose(extension);
  CInterfacePtr<IAssetAccess4> renaming;
  if (!built || access->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&renaming)) != kcomSuccess ||
      !renaming) {
    return 0;
  }
  return withUnits(name.getUTF8String(), [&](unsigned short* units) { return renaming->rename(units, 0); }) ==
         kcomSuccess;
}

// ---- The extraction protocol

int CTmpFileHandling::extract(IAssetStoreMgr* mgr, IAssetAccess* source, const char* ext, tTmpFileSettings* kept,
                              CTempFileInfo* info, const tExtractionWriter& writer) {
  if (!mgr || !source || !ext || !info || !writer) return 0;
  // The file the caller's kept settings (or its own description) name.
  CTempFileInfo found;
  u32 code = 0;
  u64 length = 0;
  if (kept) {
    found.setHashCode(kept->hashCode);
    found.setDataLength(kept->dataLength);
  } else if (info->getHashCode(&code) && info->getDataLength(&length)) {
    found.setHashCode(code);
    found.setDataLength(length);
  }
  if (findTempFileAssetAccess(mgr, &found, ext)) {
    *info = found;
    return 1;
  }
  found.reset();
  CXString referenceName;
  int referenceFound = 0;
  if (findReferenceFileAndTmpAssetAccess(mgr, source, &found, kNoExtraValue, ext, &referenceName, &referenceFound)) {
    *info = found;
    if (kept && info->getHashCode(&code) && info->getDataLength(&length)) *kept = {code, length};
    return 1;
  }

  tAccessRef made;
  if (!createTempFileAssetAccess(mgr, ext, &made)) return 0;
  code = kHashStart;
  length = 0;
  {
    CInterfacePtr<IDataStream> stream;
    if (made->getDataStream(1, &stream) != kcomSuccess || !stream || !writer(stream, &code, &length) ||
        stream->flush() != kcomSuccess) {
      return deleteAndFail(made);
    }
  }
  CTempFileInfo written;
  written.setTempFileAssetAccess(made);
  written.setHashCode(code);
  written.setDataLength(length);
  // A reference the lookup did not find is written now; one it found but
  // could not follow is left for the reader that wrote it.
  if (!referenceFound && referenceName.length() != 0) createReferenceFileAssetAccess(mgr, ext, referenceName, &written);

  CTempFileInfo twin;
  twin.setHashCode(code);
  twin.setDataLength(length);
  if (findTempFileAssetAccess(mgr, &twin, ext)) {
    made->deleteAsset();
    *info = twin;
  } else {
    // Whatever else holds the final name (a file of the wrong content, or
    // not the user's) gives way to the data just written.
    CXString finalName;
    std::string folder;
    if (buildTempFileName(code, length, ext, &finalName) && containingFolderOf(made, &folder)) {
      unlink((folder + "/" + finalName.getUTF8String()).c_str());
    }
    if (!renameTempFileAsset(&written)) return deleteAndFail(made);
    *info = written;
  }
  if (kept) *kept = {code, length};
  return 1;
}
