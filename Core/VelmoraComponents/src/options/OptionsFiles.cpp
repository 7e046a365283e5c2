// The option files and their binary caches (OptionsFiles.h).

#include "options/OptionsFiles.h"

#include <filesystem>
#include <chrono>
#include <string>
#include <system_error>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "options/ExpirationSets.h"
#include "options/OptionPackMigration.h"
#include "options/OptionsFolders.h"
#include "upkPack.h"
#include "xmlPackXML.h"

namespace {

// A cache as big as this is not a pack this store wrote.
constexpr unsigned kMaxBinarySize = 0x7FFFFFFF;

std::filesystem::path nativePath(IFileRef* ref) {
  CXString path;
  return succeeded(ref->getNativePath(&path)) ? std::filesystem::path(path.getUTF8String())
                                              : std::filesystem::path();
}

// The descriptor is closed whether or not the read succeeds. An empty file counts as read and
// leaves `bytes` empty; bytesToPack is where empty input is refused.
int readBytes(const std::filesystem::path& path, std::string* bytes) {
  int fd = -1;
  if (!ofiOpenFile(CXString(path.string().c_str()), kofiRead, &fd)) return 0;
  unsigned size = 0;
  // The bound keeps the size within a positive int, which the cast in the ofiRead call relies on.
  int read = ofiGetEOF(fd, &size) && size < kMaxBinarySize;
  if (read) {
    bytes->resize(size);
    read = size == 0 || ofiRead(fd, int(size), bytes->data());
  }
  ofiClose(fd);
  return read;
}

int writeBytes(const std::filesystem::path& path, const void* data, u32 size) {
  return ofiReplaceFile(CXString(path.string().c_str()), data, size);
}

// The pack's bytes in host order.
int packBytes(IPack* pack, std::string* bytes) {
  // The pointer is borrowed from the pack until releasePtr, so the bytes are copied out before it
  // is given back.
  const unsigned char* data = nullptr;
  unsigned size = 0;
  if (!succeeded(pack->getSize(&size)) || !succeeded(pack->getPtr(&data))) return 0;
  bytes->assign(reinterpret_cast<const char*>(data), size);
  pack->releasePtr();
  return 1;
}

// Drops the sets whose expiry date has passed from a list read from disk;
// the store registers those still to come once the list is in place.
int checkExpirationDateSetList(IPack* list, int* dropped) {
  *dropped = 0;
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  // Read once, so that all sets of the list are judged against the same moment.
  const u32 now = expirationClockNow();
  // Walks from the last entry down, since a deletion shifts the entries behind it. With three
  // sets, deleting index 1 moves the old index 2 to 1, which was already looked at, and the walk
  // goes on at 0.
  for (unsigned i = count; i-- > 0;) {
    CInterfacePtr<IPack> set;
    int has = 0;
    u32 date = 0;
    if (!succeeded(list->getIndPack(i, &set)) || !readExpiryDate(set, &has, &date)) return 0;
    // A date equal to now has already expired; a set without a date is kept for good.
    if (has && date <= now) {
      if (!succeeded(list->deleteIndItem(i))) return 0;
      *dropped = 1;
    }
  }
  return 1;
}

// The list of the file pair, from the cache when it is not older than the
// XML file and decodes, else from the XML file.
int readNewerForm(const std::filesystem::path& xmlPath, const std::filesystem::path& binPath, IPack** list) {
  // Without a readable time for the XML file the read fails, whatever the cache holds. A missing
  // cache merely sets `failed` again, which leads to the XML file below.
  std::error_code failed;
  const auto xmlTime = std::filesystem::last_write_time(xmlPath, failed);
  if (failed) return 0;
  const auto binTime = std::filesystem::last_write_time(binPath, failed);
  std::string bytes;
  // Both times are cut to whole seconds, so a cache written at 5.2 s still counts as current
  // beside an XML file written at 5.9 s.
  if (!failed && std::chrono::floor<std::chrono::seconds>(binTime) >=
                     std::chrono::floor<std::chrono::seconds>(xmlTime)) {
    // Trouble with the cache is no failure of the read, because the XML file is tried next. The
    // scope ends before that, so errors of the XML file are reported as usual.
    CuerSilentScope silent;
    if (readBytes(binPath, &bytes) && bytesToPack(bytes, false, list)) return 1;
  }
  return readBytes(xmlPath, &bytes) && bytesToPack(bytes, true, list);
}

int putEmptyList(IPack* parent, u32 key) {
  CInterfacePtr<IPack> empty;
  return succeeded(createListPackInstance(&empty)) && succeeded(parent->putPack(key, empty));
}

}  // namespace

// The row returned lies in the constant table, so the pointer stays valid and is not to be freed.
const tSupportedSet* findSupportedSet(u32 code) {
  for (const tSupportedSet& row : g_supportedSets) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// `*out` is set only on success; until then the new pack belongs to `made` and goes away with it
// on each early return.
int bytesToPack(const std::string& bytes, bool isXML, IPack** out) {
  if (bytes.empty()) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IPack> made;
  if (!succeeded(createPackInstance(&made))) return 0;
  if (isXML) {
    unsigned char** read = nullptr;
    if (!xmlBufferToPack(bytes.data(), int(bytes.size()), &read)) return 0;
    // The parsed pack is copied into `made` and then disposed of here, so the result is kept in a
    // variable until the handle has been released. The binary form below needs no handle, but has
    // to be swapped to host order after loading.
    const int copied = succeeded(made->readFromBuffer(*read, ommGetHdlSize(read)));
    upkDispose(read);
    if (!copied) return 0;
  } else if (bytes.size() >= kMaxBinarySize ||
             !succeeded(made->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             unsigned(bytes.size()))) ||
             !succeeded(made->swap(0))) {
    return 0;
  }
  *out = made.detach();
  return 1;
}

// The whole XML text is built in memory first, so a pack that cannot be converted never touches
// the file on disk. The stream is set back to its start before reading, and the size bound keeps
// the cast to u32 exact.
int saveToXMLFile(IPack* pack, IFileRef* xmlFile) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  std::string bytes;
  if (!succeeded(createMemoryStreamInstance(&stream)) || !xmlIPackToXMLDataStream(pack, 0, 1, stream) ||
      !succeeded(stream->getSize(&size)) || size >= kMaxBinarySize || !succeeded(stream->setPos(0))) {
    return 0;
  }
  bytes.resize(size);
  return succeeded(stream->read(bytes.data(), size)) && writeBytes(nativePath(xmlFile), bytes.data(), u32(size));
}

// The swap to the cache's byte order is done on a copy, as the caller goes on using `pack` in host
// order.
int saveToBinFile(IPack* pack, IFileRef* binFile) {
  CInterfacePtr<IPack> external;
  std::string bytes;
  return succeeded(pack->createCopy(&external)) && succeeded(external->swap(1)) && packBytes(external, &bytes) &&
         writeBytes(nativePath(binFile), bytes.data(), u32(bytes.size()));
}

int saveToFile(IPack* pack, IFileRef* xmlFile) {
  const std::filesystem::path xmlPath = nativePath(xmlFile);
  const std::filesystem::path binPath = xmlPath.parent_path() / getBinFilename(CXString(xmlPath.filename().c_str())).getUTF8String();
  std::error_code failed;
  // The comparison is made only when both files exist; if either is missing, both are written.
  if (std::filesystem::exists(xmlPath, failed) && std::filesystem::exists(binPath, failed)) {
    std::string cached;
    if (!readBytes(binPath, &cached)) return 0;
    CInterfacePtr<IPack> stored;
    std::string current;
    // A cache that does not decode is no error here; it just means that the pair is written anew.
    CuerSilentScope silent;
    // `cached` first holds the file's bytes and is then overwritten with the decoded pack's bytes
    // in host order, the form in which `pack` yields its own. Comparing the raw file bytes with
    // `current` would fail on a little-endian machine even for equal lists.
    if (bytesToPack(cached, false, &stored) && packBytes(stored, &cached) && packBytes(pack, &current) &&
        cached == current) {
      return 1;
    }
  }
  CInterfacePtr<IFileRef> binFile;
  CXString binName(binPath.filename().c_str());
  CInterfacePtr<IFileRef> folder;
  // The XML file goes first so that the cache ends up not older than it, which readNewerForm
  // demands before it uses the cache. If the XML write fails, the cache is left alone.
  return saveToXMLFile(pack, xmlFile) && succeeded(xmlFile->getDirectory(&folder)) &&
         childRef(folder, binName, &binFile) && saveToBinFile(pack, binFile);
}

int readPack(IFileRef* folder, const CXString& xmlName, IPack* parent, u32 key, bool createEmptyIfMissing,
             bool writeBinaryAfterRead, bool checkExpiry) {
  const std::filesystem::path folderPath = nativePath(folder);
  const std::filesystem::path xmlPath = folderPath / xmlName.getUTF8String();
  const std::filesystem::path binPath = folderPath / getBinFilename(xmlName).getUTF8String();
  std::error_code failed;
  // Without `createEmptyIfMissing` a missing file is still a success, and `parent` then has no
  // item under `key`; callers must be ready for that.
  if (!std::filesystem::is_regular_file(xmlPath, failed)) return !createEmptyIfMissing || putEmptyList(parent, key);
  CInterfacePtr<IPack> list;
  int dropped = 0;
  int migrated = 0;
  // Expired sets are dropped and the layout is migrated before the list enters `parent`, so a
  // failure in either step leaves `parent` without the new list.
  if (!readNewerForm(xmlPath, binPath, &list) || (checkExpiry && !checkExpirationDateSetList(list, &dropped)) ||
      !migrateOptionsPack(key, list, &migrated) || !succeeded(parent->putPack(key, list))) {
    return 0;
  }
  CInterfacePtr<IFileRef> xmlFile;
  CInterfacePtr<IFileRef> binFile;
  if (!childRef(folder, xmlName, &xmlFile) || !childRef(folder, getBinFilename(xmlName), &binFile)) return 0;
  // The cache follows the XML file only once that holds the changed list.
  if ((migrated || dropped) && !saveToXMLFile(list, xmlFile)) return 1;
  // The result is ignored on purpose of the read: `parent` already holds the list, and a cache can
  // be made again from the XML file.
  if (writeBinaryAfterRead) saveToBinFile(list, binFile);
  return 1;
}

// Lists read before a failing one stay in `parent`, so after a 0 it may be partly filled.
int readAnySets(IFileRef* folder, IPack* parent, bool createEmptyIfMissing, bool writeBinaryAfterRead,
                bool checkExpiry) {
  for (const tSupportedSet& row : g_supportedSets) {
    if (!readPack(folder, CXString(row.fileName), parent, row.code, createEmptyIfMissing, writeBinaryAfterRead,
                  checkExpiry)) {
      return 0;
    }
  }
  return 1;
}

// A missing file leaves `parent` without 'MLRU' instead of adding an empty list. The expiry check
// is off, and the cache is rewritten after each read.
int readLRUs(IFileRef* folder, IPack* parent) {
  return readPack(folder, CXString(kRecentlyUsedListsFile), parent, kRecentlyUsedListsKey, false, true, false);
}

// The record is filled first and put into `root` last, so a failed read leaves `root` as it was.
// When the folder exists, each list whose file is missing is present but empty; without the folder
// the record has no lists at all.
int readServerOptions(IFileRef* optionsFolder, IPack* root) {
  CInterfacePtr<IPack> shared;
  CInterfacePtr<IFileRef> server;
  int exists = 0;
  if (!succeeded(createRecPackInstance(&shared)) || !childRef(optionsFolder, CXString("Server"), &server) ||
      !succeeded(server->fileExists(&exists)) || (exists && !readAnySets(server, shared, true, true, true))) {
    return 0;
  }
  return succeeded(root->putPack("SSET"_4cc, shared));
}
