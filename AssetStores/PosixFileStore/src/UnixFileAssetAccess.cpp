// The POSIX file access as a component object: its life and its interface
// parts, each forwarding to the class's operation of the same name
// (UnixFileAssetAccess.h). The operations themselves live in
// UnixFileAssetAccessPaths.cpp, UnixFileAssetAccessFiles.cpp and
// UnixFileAssetAccessCopy.cpp.

#include "UnixFileAssetAccess.h"

#include "ModuleIdentity.h"

ORVAN_BEGIN_INTERFACE_MAP(CUnixFileAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CUnixFileAssetAccess, IID_IUnixFileAssetAccess, IUnixFileAssetAccess)
ORVAN_INTERFACE_PART(CUnixFileAssetAccess, IID_IUnixFileAssetAccess2, IUnixFileAssetAccess2)
ORVAN_INTERFACE_PART(CUnixFileAssetAccess, IID_IUnixFileAssetAccess3, IUnixFileAssetAccess3)
ORVAN_INTERFACE_PART(CUnixFileAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CUnixFileAssetAccess, IID_IMacFileAssetAccess2, IMacFileAssetAccess2)
ORVAN_INTERFACE_PART(CUnixFileAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(CUnixFileAssetAccess, IID_IAssetAccess4, IAssetAccess4)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetAccess, IUnixFileAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetAccess, IUnixFileAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetAccess, IUnixFileAssetAccess3)
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetAccess, IMacFileAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetAccess, IAssetAccess4)

CUnixFileAssetAccess::CUnixFileAssetAccess(IOptions* options, u32 flags, CFileSharingInfo* sharing)
    : m_options(options), m_flags(flags), m_sharing(sharing) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CUnixFileAssetAccess::~CUnixFileAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CUnixFileAssetAccess::OnFinalRelease() {
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

#define UNIX_FILE_FORWARD(Part, result, name, parameters, arguments) \
  result CUnixFileAssetAccess::X##Part::name parameters {            \
    ORVAN_METHOD_PROLOGUE(CUnixFileAssetAccess, Part);               \
    return pThis->name arguments;                                    \
  }

UNIX_FILE_FORWARD(IUnixFileAssetAccess, tResultCode, getPathname, (unsigned short** path), (path))
UNIX_FILE_FORWARD(IUnixFileAssetAccess, tResultCode, setPathname, (unsigned short* path),
                  (static_cast<const unsigned short*>(path)))
UNIX_FILE_FORWARD(IUnixFileAssetAccess2, tResultCode, getPathname, (char* buffer, unsigned int size), (buffer, size))
UNIX_FILE_FORWARD(IUnixFileAssetAccess2, tResultCode, setPathname, (char* path), (static_cast<const char*>(path)))
UNIX_FILE_FORWARD(IUnixFileAssetAccess3, tResultCode, getMacFileID, (unsigned int* id), (id))

UNIX_FILE_FORWARD(IAssetAccess, tResultCode, getNameInContainer, (unsigned short** name), (name))
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, getMacFileInfo, (unsigned short** type, unsigned short** creator),
                  (type, creator))
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, getFileNameExtension, (unsigned short** extension), (extension))
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, deleteAsset, (), ())
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, getContainer, (IAssetAccess * *container), (container))
UNIX_FILE_FORWARD(IAssetAccess, int, hasDataStream, (), ())
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, getDataStream, (int mode, IDataStream** stream), (mode, stream))
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, openAssetParser, (IAssetParser * *parser), (parser))
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, isSameAsset, (IAssetAccess * other, int* same), (other, same))
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, getRsrcStream, (int mode, IDataStream** stream), (mode, stream))
UNIX_FILE_FORWARD(IAssetAccess, tResultCode, getAssetDates, (unsigned int* created, unsigned int* modified),
                  (created, modified))

tResultCode CUnixFileAssetAccess::XIAssetAccess::createRelatedAsset(_GUID relation, int, IAssetAccess* model,
                                                                    IAssetAccess** created) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetAccess, IAssetAccess);
  return pThis->createRelatedAsset(relation, model, created);
}

tResultCode CUnixFileAssetAccess::XIAssetAccess::copyFrom(IAssetAccess* source) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetAccess, IAssetAccess);
  return comResultOf(pThis->copyFrom(source, 0));
}

// The store has no user interface of its own to show a file in.
tResultCode CUnixFileAssetAccess::XIAssetAccess::showInContainer() { return kcomNotImplemented; }

tResultCode CUnixFileAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID relation, unsigned short* name,
                                                                        IAssetAccess*, IAssetAccess** related) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetAccess, IAssetAccess);
  return pThis->findRelatedAssetByName(relation, name, related);
}

UNIX_FILE_FORWARD(IMacFileAssetAccess2, tResultCode, getFinderFlags, (unsigned short* flags), (flags))

UNIX_FILE_FORWARD(IAssetAccess2, tResultCode, getAssetOriginalName, (unsigned short** name), (name))

// A move is a copy and a delete, which callers make themselves.
tResultCode CUnixFileAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

UNIX_FILE_FORWARD(IAssetAccess4, tResultCode, rename, (unsigned short* name, int makeUnique),
                  (static_cast<const unsigned short*>(name), makeUnique))
UNIX_FILE_FORWARD(IAssetAccess4, tResultCode, setAssetDates, (const u32& created, const u32& modified),
                  (created, modified))
UNIX_FILE_FORWARD(IAssetAccess4, tResultCode, getExternalMetadataContainer, (IAssetAccess * *container), (container))

tResultCode CUnixFileAssetAccess::XIAssetAccess4::copyFrom(IAssetAccess* source, const u64& options) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetAccess, IAssetAccess4);
  return comResultOf(pThis->copyFrom(source, options));
}

#undef UNIX_FILE_FORWARD
