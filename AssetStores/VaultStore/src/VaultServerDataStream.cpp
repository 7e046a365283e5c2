// The vault server's closable stream over a version file
// (VaultServerDataStream.h). Each operation is serialised by the stream's
// own lock, not the server's: clients keep using a stream after the
// request that opened it has ended.

#include "VaultServerDataStream.h"

#include <new>

#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "StreamList.h"
#include "VaultErrors.h"
#include "comsComponentsFactory.h"

ORVAN_BEGIN_INTERFACE_MAP(CVaultServerDataStream, COrvanTarget)
ORVAN_INTERFACE_PART(CVaultServerDataStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVaultServerDataStream, IDataStream)

CVaultServerDataStream::CVaultServerDataStream() { increaseModuleUsage(__FILE__, __LINE__); }

CVaultServerDataStream::~CVaultServerDataStream() { decreaseModuleUsage(__FILE__, __LINE__); }

int CVaultServerDataStream::createDataStream(const osFileSpec& file, int reserved, int write, IDataStream** out) {
  CVaultServerDataStream* stream = new (std::nothrow) CVaultServerDataStream;
  if (!stream) return vaultLibraryError(kvLibErrOutOfMemory);
  const bool ok = stream->initialize(file, reserved, write) &&
                  stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out)) == kcomSuccess;
  stream->ExternalRelease();
  return ok ? 1 : 0;
}

int CVaultServerDataStream::closeAllStreamsOfFile(const osFileSpec& file) {
  return g_streamList.closeAllStreamsOfFile(file);
}

int CVaultServerDataStream::closeAllStreamsOfFilesInFolder(const osFileSpec& folder) {
  return g_streamList.closeAllStreamsOfFilesInFolder(folder);
}

int CVaultServerDataStream::initialize(const osFileSpec& file, int reserved, int write) {
  m_file = file;
  osFileSpec path = file;
  if (createFileStreamInstance(&path, reserved, write, &m_inner) != kcomSuccess) return 0;
  return g_streamList.add(this) ? 1 : 0;
}

int CVaultServerDataStream::getFileSpec(osFileSpec* file) const {
  *file = m_file;
  return 1;
}

void CVaultServerDataStream::close() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  m_inner = nullptr;
}

void CVaultServerDataStream::OnFinalRelease() {
  g_streamList.remove(this);
  COrvanTarget::OnFinalRelease();
}

template <class Call>
int CVaultServerDataStream::withInner(Call call) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_inner) return vaultError(kvErrCannotList);
  return call(static_cast<IDataStream*>(m_inner)) == kcomSuccess ? 1 : 0;
}

int CVaultServerDataStream::getSize(u64* size) {
  return withInner([&](IDataStream* inner) { return inner->getSize(size); });
}

int CVaultServerDataStream::setSize(u64 size) {
  return withInner([&](IDataStream* inner) { return inner->setSize(size); });
}

int CVaultServerDataStream::getPos(u64* position) {
  return withInner([&](IDataStream* inner) { return inner->getPos(position); });
}

int CVaultServerDataStream::setPos(u64 position) {
  return withInner([&](IDataStream* inner) { return inner->setPos(position); });
}

int CVaultServerDataStream::movePos(int64 distance) {
  return withInner([&](IDataStream* inner) { return inner->movePos(distance); });
}

int CVaultServerDataStream::read(void* buffer, u64 count) {
  return withInner([&](IDataStream* inner) { return inner->read(buffer, count); });
}

int CVaultServerDataStream::write(const void* buffer, u64 count) {
  return withInner([&](IDataStream* inner) { return inner->write(buffer, count); });
}

int CVaultServerDataStream::flush() {
  return withInner([&](IDataStream* inner) { return inner->flush(); });
}

int32 CVaultServerDataStream::XIDataStream::getSize(u64* size) {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->getSize(size));
}

int32 CVaultServerDataStream::XIDataStream::setSize(u64 size) {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->setSize(size));
}

int32 CVaultServerDataStream::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->getPos(position));
}

int32 CVaultServerDataStream::XIDataStream::setPos(u64 position) {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->setPos(position));
}

int32 CVaultServerDataStream::XIDataStream::movePos(int64 distance) {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->movePos(distance));
}

int32 CVaultServerDataStream::XIDataStream::read(void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->read(buffer, count));
}

int32 CVaultServerDataStream::XIDataStream::write(const void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->write(buffer, count));
}

int32 CVaultServerDataStream::XIDataStream::flush() {
  ORVAN_METHOD_PROLOGUE(CVaultServerDataStream, IDataStream);
  return comResultOf(pThis->flush());
}
