// The decoding stream over coded data (CCodecStream.h). The codec comes
// from the caller, made by class ID through the component framework; the
// decoded bytes past the memory bound go to a temporary file of
// OrvanComponents' file references, whose stream removes the file at its
// last release.

#include "CCodecStream.h"

#include <cstring>
#include <new>

#include "IFileRef.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

// Presents the decoded form of a coded source as a readable, seekable stream, decoding no further
// than a call needs. The nested interface forwards to the outer object, whose read and getSize
// take m_lock and run decodeUpTo. That loop has decodeNextBlock top up m_input from the source,
// run the codec and pass its output to keepDecoded, which stores it in memory or, past
// kMemoryBound, in a temporary file. Decoded bytes are kept, so moving back does not decode again.
// initialize must succeed before reads can.
ORVAN_BEGIN_INTERFACE_MAP(CCodecStream, COrvanTarget)
ORVAN_INTERFACE_PART(CCodecStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCodecStream, IDataStream)

#define CCODEC_STREAM_FORWARD(name, parameters, arguments) \
  int32 CCodecStream::XIDataStream::name parameters {      \
    ORVAN_METHOD_PROLOGUE(CCodecStream, IDataStream);      \
    return pThis->name arguments;                          \
  }
CCODEC_STREAM_FORWARD(getSize, (u64 * size), (size))
CCODEC_STREAM_FORWARD(setSize, (u64 size), (size))
CCODEC_STREAM_FORWARD(getPos, (u64 * position), (position))
CCODEC_STREAM_FORWARD(setPos, (u64 position), (position))
CCODEC_STREAM_FORWARD(movePos, (int64 distance), (distance))
CCODEC_STREAM_FORWARD(read, (void* buffer, u64 count), (buffer, count))
CCODEC_STREAM_FORWARD(write, (const void* buffer, u64 count), (buffer, count))
CCODEC_STREAM_FORWARD(flush, (), ())
#undef CCODEC_STREAM_FORWARD

namespace {

// The base library's "not enough memory".
constexpr int kOutOfMemory = 1000;

}  // namespace

int CCodecStream::newObject(IDataStream* source, u64 start, ICodec* codec, IDataStream** out) {
  return handOut(new (std::nothrow) CCodecStream, source, start, codec, out);
}

int CCodecStream::handOut(CCodecStream* made, IDataStream* source, u64 start, ICodec* codec, IDataStream** out) {
  *out = nullptr;
  if (!made) {
    uerNoError(kOutOfMemory);
    return 0;
  }
  const int handed = made->initialize(source, start, codec) &&
                     made->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Drops the reference held here. After success the one gained through ExternalQueryInterface
  // remains for the caller.
  made->ExternalRelease();
  return handed;
}

// Accepts every block. A zero here would make decodeNextBlock fail.
int CCodecStream::checkDecoded(const u8*, u32) { return 1; }

// Accepts every ending. The position passed is the first coded byte the codec did not take: with
// m_sourcePos at 4096 and 96 bytes still buffered, it is 4000.
int CCodecStream::checkEnd(IDataStream*, u64) { return 1; }

CCodecStream::CCodecStream() { increaseModuleUsage(__FILE__, __LINE__); }

CCodecStream::~CCodecStream() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCodecStream::OnFinalRelease() {
  m_completion = nullptr;
  m_codec = nullptr;
  m_source = nullptr;
  m_decodedData = nullptr;
  std::vector<u8>().swap(m_decodedBytes);
  COrvanTarget::OnFinalRelease();
}

int CCodecStream::initialize(IDataStream* source, u64 start, ICodec* codec) {
  // The codec must also offer ICodec2, because hasDecodeFinished is how decodeNextBlock learns
  // that the data has ended.
  if (!source || !codec || comFailed(source->getSize(&m_sourceSize)) ||
      comFailed(codec->QueryInterface(IID_ICodec2, reinterpret_cast<void**>(&m_completion))) || !m_completion) {
    m_completion = nullptr;
    return 0;
  }
  m_source = source;
  m_sourcePos = start;
  m_codec = codec;
  return 1;
}

int CCodecStream::openDecodedFile() {
  CInterfacePtr<IFileRef> file;
  if (comFailed(createFileRefInstance(&file)) || !file || comFailed(file->createAsTempFile(nullptr))) return 0;
  if (comFailed(file->openFile(kFileAccessWrite, &m_decodedData)) || !m_decodedData) {
    m_decodedData = nullptr;
    // No stream exists yet that would remove the file, so it is deleted here.
    file->deleteFile();
    return 0;
  }
  return 1;
}

int CCodecStream::keepDecoded(const u8* bytes, u32 count) {
  // m_decodedSize is still the total before this block, since decodeNextBlock adds to it
  // afterwards. A block ending exactly at kMemoryBound stays in memory.
  if (!m_decodedData && m_decodedSize + count <= kMemoryBound) {
    m_decodedBytes.insert(m_decodedBytes.end(), bytes, bytes + count);
    return 1;
  }
  if (!m_decodedData) {
    if (!openDecodedFile() ||
        (!m_decodedBytes.empty() && comFailed(m_decodedData->write(m_decodedBytes.data(), m_decodedBytes.size())))) {
      return 0;
    }
    // From now on the file holds everything from byte 0. Swapping with an empty vector frees the
    // storage, which clear() need not do.
    std::vector<u8>().swap(m_decodedBytes);
  }
  // read moves the position of the same file stream, so each append must first go back to the end.
  return !comFailed(m_decodedData->setPos(m_decodedSize)) && !comFailed(m_decodedData->write(bytes, count));
}

// Tops up m_input behind the bytes the codec left over. A full buffer or an exhausted source
// counts as success with nothing read; only a failing source returns 0.
int CCodecStream::fillBuffer() {
  u64 room = kInputSize - m_fillCount;
  const u64 left = m_sourcePos < m_sourceSize ? m_sourceSize - m_sourcePos : 0;
  if (left < room) room = left;
  if (room == 0) return 1;
  if (comFailed(m_source->setPos(m_sourcePos)) || comFailed(m_source->read(m_input + m_fillCount, room))) return 0;
  m_fillCount += u32(room);
  m_sourcePos += room;
  return 1;
}

void CCodecStream::bufferBytesConsumed(u32 count) {
  if (count >= m_fillCount) {
    m_fillCount = 0;
    return;
  }
  // Leftover input must start at m_input[0] for the next decodePart: with 60 of 100 bytes
  // consumed, 40 move to the front.
  std::memmove(m_input, m_input + count, m_fillCount - count);
  m_fillCount -= count;
}

int CCodecStream::decodeNextBlock(u32* produced) {
  *produced = 0;
  if (!fillBuffer()) return 0;
  u8 output[kOutputSize];
  unsigned consumed = m_fillCount;
  unsigned made = kOutputSize;
  // True once the last source byte has been buffered, even if the codec needs several more calls
  // to take it.
  const int final = m_sourcePos >= m_sourceSize;
  if (comFailed(m_codec->decodePart(m_input, &consumed, output, &made, final)) || consumed > m_fillCount ||
      made > kOutputSize) {
    return 0;
  }
  bufferBytesConsumed(consumed);
  if (made && !keepDecoded(output, made)) return 0;
  m_decodedSize += made;
  *produced = made;
  int finished = 0;
  if ((made && !checkDecoded(output, made)) || comFailed(m_completion->hasDecodeFinished(&finished)) ||
      (finished && !checkEnd(m_source, m_sourcePos - m_fillCount))) {
    return 0;
  }
  m_finished = finished;
  // A codec that neither takes input nor gives output will not move on:
  // the coded data is cut short or damaged.
  return m_finished || consumed || made;
}

// Succeeds once target bytes are decoded. A failure is remembered in m_broken, so the codec is not
// called again after it.
int CCodecStream::decodeUpTo(u64 target) {
  while (m_decodedSize < target && !m_finished) {
    u32 produced = 0;
    if (m_broken || !decodeNextBlock(&produced)) {
      m_broken = 1;
      return 0;
    }
  }
  return m_decodedSize >= target;
}

tResultCode CCodecStream::getSize(u64* size) {
  const std::lock_guard<std::mutex> hold(m_lock);
  // A target beyond reach decodes to the end, however long that takes, with the lock held. The
  // result is ignored because m_finished tells whether the size is final.
  decodeUpTo(~u64(0));
  if (!m_finished) return kcomFailure;
  *size = m_decodedSize;
  return kcomSuccess;
}

tResultCode CCodecStream::setSize(u64) { return kcomNotImplemented; }

tResultCode CCodecStream::write(const void*, u64) { return kcomNotImplemented; }

tResultCode CCodecStream::flush() { return kcomNotImplemented; }

tResultCode CCodecStream::getPos(u64* position) {
  const std::lock_guard<std::mutex> hold(m_lock);
  *position = m_readPos;
  return kcomSuccess;
}

// Takes any position without decoding; one past the end shows up as a failure of the next read.
tResultCode CCodecStream::setPos(u64 position) {
  const std::lock_guard<std::mutex> hold(m_lock);
  m_readPos = position;
  return kcomSuccess;
}

tResultCode CCodecStream::movePos(int64 distance) {
  const std::lock_guard<std::mutex> hold(m_lock);
  // Unsigned wrap-around makes negative distances work: -30 from 100 gives 70.
  m_readPos += u64(distance);
  return kcomSuccess;
}

tResultCode CCodecStream::read(void* buffer, u64 count) {
  const std::lock_guard<std::mutex> hold(m_lock);
  // The subtraction keeps m_readPos + count from wrapping. Reads are all or nothing: in a stream
  // of 100 bytes, reading 20 at 90 fails and the position stays 90.
  if (!m_source || count > ~u64(0) - m_readPos || !decodeUpTo(m_readPos + count)) return kcomFailure;
  if (count == 0) return kcomSuccess;
  if (!m_decodedData) {
    std::memcpy(buffer, m_decodedBytes.data() + m_readPos, count);
  } else if (comFailed(m_decodedData->setPos(m_readPos)) || comFailed(m_decodedData->read(buffer, count))) {
    return kcomFailure;
  }
  m_readPos += count;
  return kcomSuccess;
}
