// The entry data stream (CZipDataStream.h). Relies on the codec components
// of OrvanComponents, made by class ID through the component framework,
// and on the traditional cipher and CRC-32 of ZipCrypt.h.

#include "CZipDataStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "ModuleIdentity.h"

ORVAN_BEGIN_INTERFACE_MAP(CZipDataStream, COrvanTarget)
ORVAN_INTERFACE_PART(CZipDataStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CZipDataStream, IDataStream)

#define CZIP_DATA_STREAM_FORWARD(name, parameters, arguments) \
  int32 CZipDataStream::XIDataStream::name parameters {       \
    ORVAN_METHOD_PROLOGUE(CZipDataStream, IDataStream);       \
    return pThis->name arguments;                             \
  }
CZIP_DATA_STREAM_FORWARD(getSize, (u64 * size), (size))
CZIP_DATA_STREAM_FORWARD(setSize, (u64 size), (size))
CZIP_DATA_STREAM_FORWARD(getPos, (u64 * position), (position))
CZIP_DATA_STREAM_FORWARD(setPos, (u64 position), (position))
CZIP_DATA_STREAM_FORWARD(movePos, (int64 distance), (distance))
CZIP_DATA_STREAM_FORWARD(read, (void* buffer, u64 count), (buffer, count))
CZIP_DATA_STREAM_FORWARD(write, (const void* buffer, u64 count), (buffer, count))
CZIP_DATA_STREAM_FORWARD(flush, (), ())
#undef CZIP_DATA_STREAM_FORWARD

CZipDataStream::CZipDataStream() { increaseModuleUsage(__FILE__, __LINE__); }

CZipDataStream::~CZipDataStream() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CZipDataStream::initialize(int mode, u16 method, IDataStream* stored, u64 uncompressedSize, u32 crc32,
                                       IDataStream* cache, int encrypted, const tDecryptionKey& key) {
  if (mode != 0) return kcomNotImplemented;
  if ((method != kzipStored && method != kzipDeflated && method != kzipBZip2) || !stored ||
      (!cache && uncompressedSize > kMemoryBound)) {
    return kcomFailure;
  }
  m_stored = stored;
  m_cache = cache;
  m_position = m_decoded = m_consumed = 0;
  m_carryCount = m_carryOffset = 0;
  m_uncompressedSize = uncompressedSize;
  m_expectedCrc = crc32;
  m_crc = 0;
  m_damaged = false;
  m_encrypted = encrypted;
  m_key = key;
  m_method = method;
  if ((m_cache && comFailed(m_cache->setPos(0))) || comFailed(m_stored->getSize(&m_storedSize))) return kcomFailure;
  try {
    m_input.assign(std::min<u64>(m_storedSize, kBlockSize), 0);
    // No block decodes to more than the entry holds: a member of a few
    // hundred bytes (a cataloging run holds a dozen or more members open at
    // once) takes no more room than its own size.
    if (!m_cache) {
      m_memory.assign(size_t(uncompressedSize), 0);
    } else if (method != kzipStored) {
      m_output.assign(std::clamp<u64>(uncompressedSize, 1, kDecodedBlockSize), 0);
    }
  } catch (const std::bad_alloc&) {
    finishDecoding();
    return kcomFailure;
  }
  if (method != kzipStored) {
    COrvanCOM* const framework = comGetFramework();
    const _GUID& clsid = method == kzipDeflated ? CLSID_ZLibCodec : CLSID_BZip2Codec;
    const int raw = 1;
    if (!framework || comFailed(framework->CoCreateInstance(clsid, IID_ICodec, reinterpret_cast<void**>(&m_codec))) ||
        !m_codec || (method == kzipDeflated && comFailed(m_codec->setOption(kcodecOptionRaw, &raw, sizeof raw)))) {
      finishDecoding();
      return kcomFailure;
    }
  }
  m_initialized = true;
  return kcomSuccess;
}

void CZipDataStream::finishDecoding() {
  m_codec = nullptr;
  std::vector<u8>().swap(m_input);
  std::vector<u8>().swap(m_output);
}

tResultCode CZipDataStream::getSize(u64* size) {
  *size = m_uncompressedSize;
  return kcomSuccess;
}

tResultCode CZipDataStream::setSize(u64) { return kcomNotImplemented; }

tResultCode CZipDataStream::write(const void*, u64) { return kcomNotImplemented; }

tResultCode CZipDataStream::flush() { return kcomSuccess; }

tResultCode CZipDataStream::getPos(u64* position) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  *position = m_position;
  return kcomSuccess;
}

tResultCode CZipDataStream::setPos(u64 position) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (position > m_uncompressedSize) return kcomFailure;
  m_position = position;
  return kcomSuccess;
}

tResultCode CZipDataStream::movePos(int64 distance) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  const u64 magnitude = distance < 0 ? u64(0) - u64(distance) : u64(distance);
  if (distance < 0 ? magnitude > m_position : magnitude > m_uncompressedSize - m_position) return kcomFailure;
  m_position = distance < 0 ? m_position - magnitude : m_position + magnitude;
  return kcomSuccess;
}

tResultCode CZipDataStream::read(void* buffer, u64 count) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!m_initialized || m_damaged || count > m_uncompressedSize - m_position) return kcomFailure;
  if (count == 0) return kcomSuccess;
  // What is decoded already comes from the cache; what is not is handed to
  // the reader as it is decoded, rather than read back from the cache.
  const u64 end = m_position + count;
  const u64 cached = std::min(end, std::max(m_decoded, m_position)) - m_position;
  if (cached && !m_cache) {
    std::memcpy(buffer, m_memory.data() + m_position, size_t(cached));
  } else if (cached && (comFailed(m_cache->setPos(m_position)) || comFailed(m_cache->read(buffer, cached)))) {
    return kcomFailure;
  }
  if (end > m_decoded) {
    m_serve = static_cast<u8*>(buffer) + cached;
    m_serveStart = m_position + cached;
    m_serveEnd = end;
    const int decoded = decodeUpTo(end);
    m_serve = nullptr;
    if (!decoded) return kcomFailure;
  }
  m_position = end;
  return kcomSuccess;
}

int CZipDataStream::decodeUpTo(u64 target) {
  if (m_cache && comFailed(m_cache->setPos(m_decoded))) return 0;
  while (m_decoded < target) {
    if (m_consumed >= m_storedSize || !decodeBlock()) return 0;
  }
  return 1;
}

int CZipDataStream::decodeBlock() {
  const u32 block = u32(std::min<u64>(m_storedSize - m_consumed, kBlockSize));
  u8* input = m_input.data();
  // Bytes the decoder left over are kept rather than read again: the key of
  // an encrypted entry has moved past them, and a decoder whose output
  // fills up leaves the rest of the block to the next call.
  std::memmove(input, input + m_carryOffset, m_carryCount);
  const u32 carried = m_carryCount;
  const u32 fresh = block - carried;
  if (comFailed(m_stored->setPos(m_consumed + carried)) || comFailed(m_stored->read(input + carried, fresh))) {
    return 0;
  }
  if (m_encrypted) decryptBuffer(&m_key, input + carried, fresh);
  if (!m_codec) {
    m_consumed += block;
    m_carryCount = m_carryOffset = 0;
    return takeDecoded(input, block);
  }
  unsigned taken = block;
  // Without a cache the decoder writes where the bytes are kept, and its
  // room ends with the entry's size: an entry that would decode to more
  // than it says fails its CRC check there.
  u8* const output = m_cache ? m_output.data() : m_memory.data() + m_decoded;
  unsigned produced = unsigned(m_cache ? m_output.size() : m_uncompressedSize - m_decoded);
  const int final = m_consumed + block == m_storedSize;
  if (comFailed(m_codec->decodePart(input, &taken, output, &produced, final))) return 0;
  // A decoder that neither takes nor gives is stuck on damaged data.
  if (taken == 0 && produced == 0) return 0;
  m_consumed += taken;
  m_carryOffset = taken;
  m_carryCount = block - taken;
  return takeDecoded(output, produced);
}

int CZipDataStream::takeDecoded(const u8* bytes, u64 count) {
  if (count > m_uncompressedSize - m_decoded) {
    m_damaged = true;
    return 0;
  }
  if (m_cache) {
    if (comFailed(m_cache->write(bytes, count))) return 0;
  } else if (bytes != m_memory.data() + m_decoded) {
    std::memcpy(m_memory.data() + m_decoded, bytes, size_t(count));
  }
  // The bytes of the read in progress go straight to its buffer.
  const u64 from = std::max(m_decoded, m_serveStart);
  const u64 to = std::min(m_decoded + count, m_serveEnd);
  if (m_serve && from < to) std::memcpy(m_serve + (from - m_serveStart), bytes + (from - m_decoded), size_t(to - from));
  m_crc = zipCrc32(m_crc, bytes, count);
  m_decoded += count;
  if (m_decoded < m_uncompressedSize) return 1;
  finishDecoding();
  if (m_crc != m_expectedCrc) {
    m_damaged = true;
    return 0;
  }
  return 1;
}
