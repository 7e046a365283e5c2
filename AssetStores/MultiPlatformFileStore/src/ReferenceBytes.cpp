// Reference bytes (ReferenceBytes.h) over memory streams.

#include "ReferenceBytes.h"

#include "comsComponentsFactory.h"

bool savedRefBytes(IAssetRef* ref, u64 limit, std::vector<unsigned char>* bytes) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (createMemoryStreamInstance(&stream) != kcomSuccess || ref->saveToStream(stream) != kcomSuccess ||
      stream->getSize(&size) != kcomSuccess || size > limit || stream->setPos(0) != kcomSuccess) {
    return false;
  }
  bytes->resize(size_t(size));
  return size == 0 || stream->read(bytes->data(), size) == kcomSuccess;
}

bool streamOfBytes(const void* bytes, u32 size, IDataStream** out) {
  CInterfacePtr<IDataStream> stream;
  if (createMemoryStreamInstance(&stream) != kcomSuccess || (size != 0 && stream->write(bytes, size) != kcomSuccess) ||
      stream->setPos(0) != kcomSuccess) {
    return false;
  }
  *out = stream.detach();
  return true;
}
