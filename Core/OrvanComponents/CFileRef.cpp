// The file reference (CFileRef.h). Every file operation is the base
// library's, on the record (ofiFileRef.h); the reference adds the temporary
// flag, the streams it opens and its pack form.

#include "CFileRef.h"

#include <new>

#include "CInterfacePtr.h"
#include "CPack.h"
#include "CUnixFileStream.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsHandOut.h"
#include "ofiFileRef.h"
#include "ommMemory.h"
#include "osFileSpec.h"

namespace {

constexpr int kMalformed = 1003;
constexpr u32 kTemporaryKey = "Temp"_4cc;
constexpr u32 kFileKey = "File"_4cc;
constexpr u32 kRecordType = "reco"_4cc;
constexpr unsigned kNotKnown = 0xFFFFFFFFu;
const char kDefaultTempPrefix[] = "Orvan";

typedef CInterfacePtr<IPack> tPackRef;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CFileRef, COrvanTarget)
ORVAN_INTERFACE_PART(CFileRef, IID_IFileRef, IFileRef)
ORVAN_INTERFACE_PART(CFileRef, IID_IObjectPack, IObjectPack)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFileRef, IFileRef)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRef, IObjectPack)
ORVAN_IMPLEMENT_CREATABLE(CFileRef, CLSID_CFileRef, "Orvan.coms.FileRef.1", "Orvan FileRef Utilities")

#define CFILE_REF_FORWARD(Part, name, parameters, arguments) \
  tResultCode CFileRef::X##Part::name parameters {           \
    ORVAN_METHOD_PROLOGUE(CFileRef, Part);                   \
    return comResultOf(pThis->name arguments);               \
  }
#define CFILE_REF_FORWARD_FILE_REF(...) CFILE_REF_FORWARD(IFileRef, __VA_ARGS__)
#define CFILE_REF_FORWARD_OBJECT_PACK(...) CFILE_REF_FORWARD(IObjectPack, __VA_ARGS__)
CFILE_REF_OPERATIONS(CFILE_REF_FORWARD_FILE_REF)
CFILE_REF_PACK_OPERATIONS(CFILE_REF_FORWARD_OBJECT_PACK)
#undef CFILE_REF_FORWARD_OBJECT_PACK
#undef CFILE_REF_FORWARD_FILE_REF
#undef CFILE_REF_FORWARD

CFileRef::CFileRef() { increaseModuleUsage(__FILE__, __LINE__); }

CFileRef::~CFileRef() {
  dropRecord();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CFileRef::requirePath() const { return m_record ? 1 : uerNoError(kMalformed); }

void CFileRef::dropRecord() {
  ofiDisposeFileRef(m_record);
  m_record = nullptr;
}

int CFileRef::pathOf(bool mustExist, CXString* path) const {
  char buffer[kofiPathBufferSize];
  if (!requirePath()) return 0;
  const int found = mustExist ? ofiResolveUnixFileRef(m_record, sizeof buffer, buffer)
                              : ofiGetPathFromUnixFileRef(m_record, sizeof buffer, buffer);
  if (!found) return 0;
  *path = buffer;
  return 1;
}

int CFileRef::fullPath(CXString* path) const { return requirePath() && ufiGetFullPath(m_record, path); }

// ---- The path

int CFileRef::setNativePath(const CXString* path) {
  if (!path) return uerNoError(kcomsErrInvalidArgument);
  dropRecord();
  return ufiMakeFileRefFromFullPath(*path, &m_record);
}

int CFileRef::setNativeFileSpec(const osFileSpec* path) { return setNativePath(path); }

int CFileRef::getNativePath(CXString* path) { return pathOf(false, path); }

int CFileRef::resolvePath(CXString* path) { return pathOf(true, path); }

int CFileRef::resolveNativeFileSpec(osFileSpec* path) { return pathOf(true, path); }

int CFileRef::getFileName(CXString* name) { return requirePath() && ufiGetFileName(m_record, name); }

int CFileRef::getDirectory(IFileRef** folder) {
  *folder = nullptr;
  CXString path, parent;
  if (!fullPath(&path) || !ofiGetDirName(path, &parent)) return 0;
  CFileRef* const made = new (std::nothrow) CFileRef;
  if (!made) return uerNoError(kcomsErrCannotCreate);
  if (!made->setNativePath(&parent)) {
    made->ExternalRelease();
    return 0;
  }
  return comsHandOut(made, IID_IFileRef, folder);
}

int CFileRef::appendFileOrFolder(const CXString* name) {
  if (!name) return uerNoError(kcomsErrInvalidArgument);
  CXString path, appended;
  return fullPath(&path) && ofiAppendFileOrFolder(path, *name, &appended) && setNativePath(&appended);
}

// ---- The file

int CFileRef::getDiskSpace(unsigned int* bytes) {
  int space = 0;
  if (!requirePath() || !ofiGetFileVolSpace(m_record, &space)) return 0;
  *bytes = unsigned(space);
  return 1;
}

int CFileRef::createFile() { return requirePath() && ofiCreate(m_record); }

int CFileRef::createDir() { return requirePath() && ofiCreateDir(m_record); }

int CFileRef::fileExists(int* exists) {
  *exists = 0;
  if (!requirePath()) return 0;
  *exists = ofiFileExists(m_record);
  return m_temporary ? uerNoError(kMalformed) : 1;
}

int CFileRef::deleteFile() { return requirePath() && ofiDelete(m_record); }

int CFileRef::openFile(tFileAccessPermissions access, IDataStream** stream) {
  *stream = nullptr;
  CXString path;
  if (!pathOf(true, &path)) return uerNoError(kcomsErrCannotCreate);
  int writable = access == kFileAccessReadWrite || access == kFileAccessWrite ? 1 : 0;
  if (access == kFileAccessOwnReadWrite || (m_temporary && writable)) {
    // The path as given: a link planted at the name must be met as a link.
    if (!ufiGetOwnFilePath(m_record, &path)) return uerNoError(kcomsErrCannotCreate);
    writable = CUnixFileStream::kOwnFile;
  }
  return CUnixFileStream::open(path, writable, m_temporary, stream);
}

int CFileRef::fileIsOpen(int* open) {
  *open = 0;
  if (m_temporary) return uerNoError(kMalformed);
  char isOpen = 0;
  if (!requirePath() || !ofiFileIsOpen(m_record, &isOpen)) return 0;
  *open = isOpen ? 1 : 0;
  return 1;
}

int CFileRef::mayOpenForWrite(int* may) {
  *may = 1;
  if (m_temporary) return 1;
  *may = 0;
  if (!requirePath()) return 0;
  CuerSilentScope silent;
  int fd = -1;
  if (ofiOpen(m_record, kofiWrite, &fd)) {
    ofiClose(fd);
    *may = 1;
  }
  return 1;
}

int CFileRef::createAsTempFile(const CXString* prefix) {
  m_temporary = 1;
  if (m_record) return createFile();
  const CXString name = prefix ? *prefix : CXString(kDefaultTempPrefix);
  // The name is put behind "/tmp/"; a "/" in it would lead elsewhere.
  if (name.indexOf('/') >= 0) return uerNoError(kcomsErrInvalidArgument);
  return ofiMakeTempFileRef(name, &m_record) && ofiCreate(m_record);
}

int CFileRef::getFileInfo(unsigned int* first, unsigned int* modified, unsigned int* third, unsigned int* fourth) {
  for (unsigned int* notKnown : {first, third, fourth}) {
    if (notKnown) *notKnown = kNotKnown;
  }
  tOfiFileInfo info = {};
  if (!requirePath() || !ofiGetFileInfo(m_record, &info)) return 0;
  if (modified) *modified = info.modificationTime;
  return 1;
}

int CFileRef::setFileInfo(unsigned int, unsigned int modified, unsigned int, unsigned int) {
  tOfiFileInfo info = {};
  info.modificationTime = modified;
  return requirePath() && ofiSetFileInfo(m_record, &info);
}

int CFileRef::setUnbuffered() { return 1; }

// ---- The pack form

int CFileRef::getPack(IPack** pack) {
  *pack = nullptr;
  tPackRef made, record;
  if (!CPack::newEmpty(&made, kcomsErrCannotCreate) || comFailed(made->putBool(kTemporaryKey, m_temporary))) return 0;
  if (m_record) {
    CommHdlLock bytes(m_record);
    if (!CPack::newEmpty(&record, kcomsErrCannotCreate) ||
        comFailed(record->readFromBuffer(bytes.data(), ommGetHdlSize(m_record))) ||
        comFailed(made->putPack(kFileKey, record))) {
      return 0;
    }
  }
  *pack = made.detach();
  return 1;
}

int CFileRef::takeRecord(IPack* form) {
  tPackRef record;
  unsigned type = 0;
  if (comFailed(form->getPack(kFileKey, &record)) || comFailed(record->getType(&type))) return 0;
  // Only a record pack can be a file-reference record.
  if (type != kRecordType) return uerNoError(kMalformed);
  return !comFailed(record->copyToPackHdl(&m_record));
}

int CFileRef::initFromPack(IPack* pack) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  dropRecord();
  int temporary = 0, hasRecord = 0;
  if (comFailed(pack->getBool(kTemporaryKey, &temporary))) return 0;
  m_temporary = temporary ? 1 : 0;
  return !comFailed(pack->hasKey(kFileKey, &hasRecord)) && (!hasRecord || takeRecord(pack));
}
