// The codecs' shared parts (StreamCodec.h).

#include "transport/StreamCodec.h"

#include <cstring>

#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CStreamCodec, COrvanTarget)
ORVAN_INTERFACE_PART(CStreamCodec, IID_ICodec, ICodec)
ORVAN_INTERFACE_PART(CStreamCodec, IID_ICodec2, ICodec2)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStreamCodec, ICodec)
ORVAN_IMPLEMENT_IUNKNOWN(CStreamCodec, ICodec2)

tResultCode CStreamCodec::XICodec::setOption(unsigned option, const void* value, unsigned valueSize) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec);
  int number = 0;
  if (value && valueSize == sizeof number) std::memcpy(&number, value, sizeof number);
  const bool stored = value && valueSize == sizeof number && pThis->storeOption(option, number);
  return comResultOf(stored ? 1 : uerNoError(kcomsErrInvalidArgument));
}

tResultCode CStreamCodec::XICodec::getMaxEncodedSize(unsigned length, unsigned* bound) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec);
  *bound = pThis->maxEncodedSize(length);
  return kcomSuccess;
}

tResultCode CStreamCodec::XICodec::encode(const unsigned char* source, unsigned* sourceLength,
                                          unsigned char* destination, unsigned* destinationLength) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec);
  return comResultOf(pThis->runOnce(kEncode, source, sourceLength, destination, destinationLength));
}

tResultCode CStreamCodec::XICodec::decode(const unsigned char* source, unsigned* sourceLength,
                                          unsigned char* destination, unsigned* destinationLength) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec);
  return comResultOf(pThis->runOnce(kDecode, source, sourceLength, destination, destinationLength));
}

tResultCode CStreamCodec::XICodec::encodePart(const unsigned char* source, unsigned* sourceLength,
                                              unsigned char* destination, unsigned* destinationLength, int final) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec);
  return pThis->part(kEncode, source, sourceLength, destination, destinationLength, final);
}

tResultCode CStreamCodec::XICodec::decodePart(const unsigned char* source, unsigned* sourceLength,
                                              unsigned char* destination, unsigned* destinationLength, int final) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec);
  return pThis->part(kDecode, source, sourceLength, destination, destinationLength, final);
}

tResultCode CStreamCodec::XICodec2::hasEncodeFinished(int* finished) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec2);
  *finished = !pThis->m_directions[kEncode].active;
  return kcomSuccess;
}

tResultCode CStreamCodec::XICodec2::hasDecodeFinished(int* finished) {
  ORVAN_METHOD_PROLOGUE(CStreamCodec, ICodec2);
  *finished = !pThis->m_directions[kDecode].active;
  return kcomSuccess;
}

CStreamCodec::CStreamCodec() { increaseModuleUsage(__FILE__, __LINE__); }

CStreamCodec::~CStreamCodec() { decreaseModuleUsage(__FILE__, __LINE__); }

void CStreamCodec::endStreams() {
  for (tDirection direction : {kEncode, kDecode}) {
    if (!m_directions[direction].active) continue;
    endStream(direction);
    m_directions[direction] = tDirectionState();
  }
}

tResultCode CStreamCodec::part(tDirection direction, const unsigned char* source, unsigned* sourceLength,
                               unsigned char* destination, unsigned* destinationLength, int final) {
  tDirectionState& state = m_directions[direction];
  if (!state.active) {
    if (!startStream(direction)) return kcomFailure;
    state.active = true;
  }
  const unsigned given = *sourceLength;
  const tStep step =
      stepStream(direction, state.finishing ? nullptr : source, given, destination, *destinationLength, final);
  if (final && step.finishing) state.finishing = true;
  *destinationLength = step.produced;
  // A stream that failed is ended with its failure: a library's state after
  // a data error is no state to decode on from (bzip2 reads past its
  // tables).
  if (step.ended || !step.ok) {
    *sourceLength = given - step.inputLeft;
    endStream(direction);
    state = tDirectionState();
  } else {
    *sourceLength = state.finishing ? 0 : given - step.inputLeft;
  }
  return comResultOf(step.ok);
}
