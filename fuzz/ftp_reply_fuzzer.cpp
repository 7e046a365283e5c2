// Arbitrary bytes as what an FTP server sends: a reply line, a PWD and a
// PASV reply, and a LIST listing read for a folder, a file and a URL of
// unknown type, and as the fallback listing. Besides running clean, it
// checks that a folder's entries are named inside the folder, that a read
// reply code has at most three digits, and that no handle stays locked.
//
// The reader is compiled in (UrlStack).

#include <cstddef>
#include <cstdint>

#include "CFTPParser.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

PtrReference<CFileInfo> infoOfType(const char* text, tFileType type) {
  PtrReference<CURL> url(new CURL(nullptr, CXString(text)));
  url->setFileType(type);
  return PtrReference<CFileInfo>(new CFileInfo(url));
}

void checkFolderEntries(const PtrReference<CFileInfo>& folder) {
  u32 count = 0;
  folder->getNbRelatedAssets(&count);
  for (u32 i = 0; i < count; ++i) {
    PtrReference<CFileInfo> entry;
    fuzzCheck(folder->getIndFileInfo(i, entry) == 1);
    fuzzCheck(entry->getURL()->getPath().startsWith(CXString("/pub/"), kStringCompareExact));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  unsigned char** handle = nullptr;
  fuzzCheck(ummNewHdlFromPtr(data, u32(size), &handle) == 1);

  unsigned short code = 0;
  int continued = 0;
  CXString text;
  if (CFTPParser::parseFTPReply(handle, &code, &continued, text)) fuzzCheck(code <= 999);
  CXString path;
  CFTPParser::getPwd(handle, path);
  PtrReference<CSockInAddr> address;
  CFTPParser::getRemoteAddr(handle, address);

  PtrReference<CFileInfo> folder = infoOfType("ftp://h/pub/", kFileTypeFolder);
  CFTPParser::parseFTPList(handle, folder);
  checkFolderEntries(folder);
  PtrReference<CFileInfo> file = infoOfType("ftp://h/pub/a.txt", kFileTypeFile);
  CFTPParser::parseFTPList(handle, file);
  PtrReference<CFileInfo> unknown = infoOfType("ftp://h/pub/thing", kFileTypeUnknown);
  CFTPParser::parseFTPList(handle, unknown);
  PtrReference<CFileInfo> fallbackFolder = infoOfType("ftp://h/pub/", kFileTypeFolder);
  CFTPParser::parseFileList(handle, fallbackFolder);
  checkFolderEntries(fallbackFolder);
  CFTPParser::parseFileList(handle, file);
  fuzzCheck(ommGetHdlLock(handle) == 0);

  ommDisposeHdl(handle);
  uerResetError();
  return 0;
}
