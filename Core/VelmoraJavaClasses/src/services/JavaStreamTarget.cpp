// CJavaStreamTarget (JavaStreamTarget.h).

#include "JavaStreamTarget.h"

#include "COrvanTarget.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"

ORVAN_BEGIN_INTERFACE_MAP(CJavaStreamTarget, COrvanTarget)
ORVAN_INTERFACE_PART(CJavaStreamTarget, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CJavaStreamTarget, IDataStream)

CJavaStreamTarget::CJavaStreamTarget() { increaseModuleUsage(__FILE__, __LINE__); }

CJavaStreamTarget::~CJavaStreamTarget() { decreaseModuleUsage(__FILE__, __LINE__); }

// ---- The interface part: each operation is the object's own.

int32 CJavaStreamTarget::XIDataStream::getSize(u64* size) {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->getSize(size);
}

int32 CJavaStreamTarget::XIDataStream::setSize(u64 size) {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->setSize(size);
}

int32 CJavaStreamTarget::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->getPos(position);
}

int32 CJavaStreamTarget::XIDataStream::setPos(u64 position) {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->setPos(position);
}

int32 CJavaStreamTarget::XIDataStream::movePos(int64 distance) {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->movePos(distance);
}

int32 CJavaStreamTarget::XIDataStream::read(void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->read(buffer, count);
}

int32 CJavaStreamTarget::XIDataStream::write(const void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->write(buffer, count);
}

int32 CJavaStreamTarget::XIDataStream::flush() {
  ORVAN_METHOD_PROLOGUE(CJavaStreamTarget, IDataStream);
  return pThis->flush();
}
