// The body of a frame being received (FrameBody.h), in a pack object whose
// contents it sizes through allocPtr: the pack lends its bytes between two
// resizes, and a resize (with the lend given back first) keeps them.

#include "transport/FrameBody.h"

#include <cassert>

#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "upkPack.h"

CFrameBody::~CFrameBody() { clear(); }

int CFrameBody::reserve(u32 room) {
  if (room <= m_capacity) return 1;
  if (!m_pack && comFailed(createRecPackInstance(&m_pack))) return uerNoError(kcomsErrOutOfMemory);
  if (m_bytes) m_pack->releasePtr();
  m_bytes = nullptr;
  unsigned char* bytes = nullptr;
  if (comFailed(m_pack->allocPtr(room, &bytes))) {
    // The reader that asked is spent by the failure: nothing to keep.
    clear();
    return uerNoError(kcomsErrOutOfMemory);
  }
  m_bytes = bytes;
  m_capacity = room;
  return 1;
}

void CFrameBody::grew(u32 count) {
  assert(count <= m_capacity - m_size);
  m_size += count;
}

int CFrameBody::finish(IPack** pack) {
  *pack = nullptr;
  bool whole = false;
  if (m_bytes) {
    // Cut to the body, then turned to host order: the conversion checks
    // every item it turns before it changes a byte, and what it made must
    // then be one whole valid pack in host order (the checks a pack read
    // from a buffer gets, without a second walk through the conversion).
    m_pack->releasePtr();
    m_bytes = nullptr;
    CuerSilentScope notThePeersError;
    unsigned char* cut = nullptr;
    whole = !comFailed(m_pack->allocPtr(m_size, &cut)) && !comFailed(m_pack->releasePtr()) &&
            !comFailed(m_pack->swap(0));
    const unsigned char* converted = nullptr;
    if (whole && !comFailed(m_pack->getPtr(&converted))) {
      unsigned char otherOrder = 1;
      whole = upkDetect(converted, m_size, &otherOrder) && otherOrder == 0;
      m_pack->releasePtr();
    } else {
      whole = false;
    }
  }
  if (whole) *pack = m_pack.detach();
  clear();
  return whole ? 1 : uerNoError(kcomsErrMalformedMessage);
}

void CFrameBody::clear() {
  if (m_bytes) m_pack->releasePtr();
  m_bytes = nullptr;
  m_pack = nullptr;
  m_size = 0;
  m_capacity = 0;
}
