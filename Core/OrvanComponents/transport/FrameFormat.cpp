// Datagram framing (FrameFormat.h).

#include "transport/FrameFormat.h"

#include "CInterfacePtr.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/TCP_Socket.h"
#include "uerErrors.h"

// Turns a pack into one datagram and back: a length word, then the body. The byte order is swapped
// on a private copy on the way out and on the newly read pack on the way in.
int frameDatagram(IPack* pack, std::vector<unsigned char>* datagram) {
  CInterfacePtr<IPack> copy;
  unsigned size = 0;
  if (comFailed(pack->createCopy(&copy)) || comFailed(copy->getSize(&size))) return 0;
  if (size > CTCP_Socket::kMaxMessageSize) return uerNoError(kcomsErrInvalidState);
  datagram->assign(kFrameHeaderSize + size, 0);
  putFrameWord(size, datagram->data());
  unsigned copied = size;
  // The swap comes before the copying, so that the buffer receives the wire's order.
  return !comFailed(copy->swap(1)) && !comFailed(copy->copyToBuffer(datagram->data() + kFrameHeaderSize, &copied));
}

int unframeDatagram(const unsigned char* datagram, u32 length, IPack** pack) {
  *pack = nullptr;
  // The length is tested first, which keeps the subtraction from wrapping: 20 bytes must announce
  // 16.
  if (length <= kFrameHeaderSize || frameWord(datagram) != length - kFrameHeaderSize) return 0;
  CInterfacePtr<IPack> made;
  CuerSilentScope dropQuietly;
  const bool read = !comFailed(createRecPackInstance(&made)) &&
                    !comFailed(made->readFromBuffer(datagram + kFrameHeaderSize, length - kFrameHeaderSize)) &&
                    !comFailed(made->swap(0));
  if (!read) return 0;
  *pack = made.detach();
  return 1;
}
