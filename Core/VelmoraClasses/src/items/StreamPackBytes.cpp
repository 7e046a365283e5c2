// Packs in the stream byte order (StreamPackBytes.h).

#include "items/StreamPackBytes.h"

#include "CInterfacePtr.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "session/ComponentResult.h"

int streamBytesOfPack(IPack* pack, CStdArray<unsigned char>* bytes) {
  unsigned size = 0;
  if (!succeeded(pack->getSize(&size)) || !bytes->initialize(size) || !succeeded(pack->swap(1))) return 0;
  const int copied = succeeded(pack->copyToBuffer(bytes->elements, &size));
  return succeeded(pack->swap(0)) && copied;
}

int packOfStreamBytes(const CStdArray<unsigned char>& bytes, IPack** pack) {
  CInterfacePtr<IPack> made;
  if (!succeeded(createPackInstance(&made)) || !succeeded(made->readFromBuffer(bytes.elements, bytes.count)) ||
      !succeeded(made->swap(0)))
    return 0;
  *pack = made.detach();
  return 1;
}
