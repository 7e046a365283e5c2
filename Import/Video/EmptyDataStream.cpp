// The empty data stream of new temporary files (EmptyDataStream.h).

#include "EmptyDataStream.h"

#include <new>

#include "ModuleIdentity.h"

ORVAN_BEGIN_INTERFACE_MAP(CEmptyDataStream, COrvanTarget)
ORVAN_INTERFACE_PART(CEmptyDataStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()

CEmptyDataStream::CEmptyDataStream() { increaseModuleUsage(__FILE__, __LINE__); }

CEmptyDataStream::~CEmptyDataStream() { decreaseModuleUsage(__FILE__, __LINE__); }

int CEmptyDataStream::createInstance(IDataStream** out) {
  if (!out) return 0;
  *out = nullptr;
  CEmptyDataStream* const stream = new (std::nothrow) CEmptyDataStream;
  if (!stream) return 0;
  const tResultCode result = stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out));
  stream->ExternalRelease();
  return result == kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CEmptyDataStream, IDataStream)

int32 CEmptyDataStream::XIDataStream::getSize(u64* size) {
  *size = 0;
  return kcomSuccess;
}

int32 CEmptyDataStream::XIDataStream::setSize(u64) { return kcomNotImplemented; }

int32 CEmptyDataStream::XIDataStream::getPos(u64* position) {
  *position = 0;
  return kcomSuccess;
}

int32 CEmptyDataStream::XIDataStream::setPos(u64 position) { return position == 0 ? kcomSuccess : kcomNotImplemented; }

int32 CEmptyDataStream::XIDataStream::movePos(int64) { return kcomNotImplemented; }

int32 CEmptyDataStream::XIDataStream::read(void*, u64) { return kcomNotImplemented; }

int32 CEmptyDataStream::XIDataStream::write(const void*, u64) { return kcomNotImplemented; }

int32 CEmptyDataStream::XIDataStream::flush() { return kcomNotImplemented; }
