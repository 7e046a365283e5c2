// The base of the module's streams (CDataStream.h).

#include "CDataStream.h"

#include "ModuleIdentity.h"

ORVAN_BEGIN_INTERFACE_MAP(CDataStream, COrvanTarget)
ORVAN_INTERFACE_PART(CDataStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDataStream, IDataStream)

#define CDATA_STREAM_FORWARD(name, parameters, arguments) \
  int32 CDataStream::XIDataStream::name parameters {      \
    ORVAN_METHOD_PROLOGUE(CDataStream, IDataStream);      \
    return comResultOf(pThis->name arguments);            \
  }
CDATA_STREAM_FORWARD(getSize, (u64 * size), (size))
CDATA_STREAM_FORWARD(setSize, (u64 size), (size))
CDATA_STREAM_FORWARD(getPos, (u64 * position), (position))
CDATA_STREAM_FORWARD(setPos, (u64 position), (position))
CDATA_STREAM_FORWARD(movePos, (int64 distance), (distance))
CDATA_STREAM_FORWARD(read, (void* buffer, u64 count), (buffer, count))
CDATA_STREAM_FORWARD(write, (const void* buffer, u64 count), (buffer, count))
CDATA_STREAM_FORWARD(flush, (), ())
#undef CDATA_STREAM_FORWARD

CDataStream::CDataStream() { increaseModuleUsage(__FILE__, __LINE__); }

CDataStream::~CDataStream() { decreaseModuleUsage(__FILE__, __LINE__); }
