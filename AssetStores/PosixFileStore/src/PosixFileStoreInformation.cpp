// CPosixFileStore::readAssetInformation (PosixFileStore.h): the file-system
// fields of an asset's record, from the file's status, its path, its
// Macintosh companions and the file shares that hold it. Every field whose
// source is missing is left unset; the read as a whole never fails.

#include "PosixFileStore.h"

#include <sys/stat.h>

#include <cstring>

#include "AlmostUniqueAssetID.h"
#include "AssetInformationText.h"
#include "CAssetUtils.h"
#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FolderCategories.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "MD5.h"
#include "UnixFileAssetRef.h"
#include "UnixFileMacInfo.h"
#include "uStringUtils.h"

namespace {

constexpr unsigned kPathBufferSize = 1023;

// The first four bytes of the path's MD5 digest, read big-endian.
int unixFileID(const char* path) {
  tMD5Context context;
  unsigned char digest[16];
  MD5Init(&context);
  MD5Update(&context, path, int(std::strlen(path)));
  MD5Final(digest, &context);
  return int(CByteReader(digest, sizeof digest).readBE32());
}

// Sets a text field directly, whether or not the information asks for it.
void setText(IAssetInformation* information, const _GUID& field, const CXString& text) {
  unsigned short* units = nullptr;
  if (text.getNewUString(&units)) information->setFieldStringValue(field, units);
  uStringDispose(units);
}

// Takes a new UTF-16 text handed out by a call.
CXString adopt(unsigned short* units) {
  CXString text(units ? units : reinterpret_cast<const unsigned short*>(u""));
  uStringDispose(units);
  return text;
}

void setDates(IAssetAccess* access, IAssetInformation* information) {
  unsigned created = 0, modified = 0;
  if (access->getAssetDates(&created, &modified) != kcomSuccess) return;
  information->setFieldDateValue(g_fidAssetCreationDate, created);
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
}

void setSizes(const struct stat& status, IAssetAccess* access, IAssetInformation* information) {
  CInterfacePtr<IAssetInformation4> wide;
  if (information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) == kcomSuccess) {
    wide->setFieldInt64Value(g_fidAssetDataSize64Bit, status.st_size);
  }
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(u64(status.st_size))));
  CInterfacePtr<IDataStream> fork;
  u64 size = 0;
  if (access->getRsrcStream(0, &fork) == kcomSuccess && fork && fork->getSize(&size) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidAssetRsrcSize, int(u32(size)));
  }
}

void setName(IAssetAccess* access, IAssetInformation* information) {
  unsigned short* const name = CAssetUtils::getPreferredName(access);
  if (name) setText(information, g_fidAssetName, adopt(name));
}

void setMacInformation(const char* path, IAssetAccess* access, IAssetInformation* information) {
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  if (access->getMacFileInfo(&type, &creator) == kcomSuccess) {
    setText(information, g_fidMacFileType, adopt(type));
    setText(information, g_fidMacFileCreator, adopt(creator));
  } else {
    uStringDispose(type);
    uStringDispose(creator);
  }
  CXString comment;
  if (getMacFinderComment(path, &comment) == kcomSuccess) {
    setFieldStringValue(information, g_fidFinderComment, comment);
  }
}

}  // namespace

// The server and volume of the share holding the path, else this machine
// as the server.
void CPosixFileStore::setLocation(const char* path, IAssetInformation* information) {
  CXString zone, server, volume, macPath;
  if (m_sharing.mapFromUnixPath(path, &zone, &server, &volume, &macPath)) {
    setFieldStringValue(information, g_fidServerName, server);
    setFieldStringValue(information, g_fidVolumeName, volume);
  } else if (getHostName(&server) && !server.isEmpty()) {
    setFieldStringValue(information, g_fidServerName, server);
  }
}

// The folder categories come from the path as Windows clients see it when a
// share holds it, so that every client finds the same categories.
void CPosixFileStore::setCategories(const char* path, IAssetInformation* information) {
  int canSet = 0;
  if (information->canSetFieldValue(g_fidCategories, &canSet) != kcomSuccess || !canSet) return;
  CXString unc;
  AddDirNamesAsCategories(m_sharing.mapFromUnixPath(path, &unc) ? unc : CXString(path), information,
                          &m_categoryLock);
}

tResultCode CPosixFileStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char path[kPathBufferSize];
  struct stat status;
  if (!access || !information ||
      access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(path, sizeof path) != kcomSuccess || stat(path, &status) != 0) {
    return kcomSuccess;
  }
  u32 created = 0;
  if (getMacAssetDates(path, &created, nullptr) != kcomSuccess) created = u32(status.st_mtime);
  information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, int(withoutHoursOfDay(created)));
  information->setFieldIntegerValue(g_fidUnixFileID, unixFileID(path));
  CXString modification;
  if (CStringUtils::formatDateTimeUniversal(unsigned(status.st_mtime), &modification)) {
    setText(information, g_fidAssetModificationID, modification);
  }
  setDates(access, information);
  setSizes(status, access, information);
  const CXString pathText(path);
  const int32 slash = pathText.lastIndexOf('/');
  if (slash >= 0) setFieldStringValue(information, g_fidFolderName, pathText.substring(0, u32(slash)));
  setName(access, information);
  setLocation(path, information);
  setMacInformation(path, access, information);
  setCategories(path, information);
  return kcomSuccess;
}
