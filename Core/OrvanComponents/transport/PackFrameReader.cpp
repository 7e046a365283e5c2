// The frame reader (PackFrameReader.h).

#include "transport/PackFrameReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "FourCharCode.h"
#include "HTTPRequestHead.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/FrameBudget.h"
#include "transport/FrameFormat.h"
#include "transport/MessageCodes.h"
#include "uerErrors.h"

namespace {

// The first four bytes of the HTTP methods a channel reads requests of.
constexpr char kHttpStarts[][5] = {"GET ", "HEAD", "POST", "PUT ", "PATC", "DELE", "OPTI"};
constexpr unsigned char kEmptyLine[4] = {'\r', '\n', '\r', '\n'};
constexpr u32 kMessageCodeKey = "cMID"_4cc;
constexpr u32 kHttpRequestCode = "HTRQ"_4cc;
constexpr u32 kHttpTextKey = "HTxt"_4cc;
constexpr u32 kTextItemType = "text"_4cc;
// The room an expansion step writes into; the body grows by what it gets.
constexpr u32 kExpansionStep = 64 * 1024;
// Bytes taken from the source at once for a plain body, so that a frame
// grows with what arrives rather than with what its header announces.
constexpr u32 kBodyStep = 256 * 1024;

int malformed() { return uerNoError(kcomsErrMalformedMessage); }

bool beginsHttpRequest(const unsigned char* first) {
  return std::any_of(std::begin(kHttpStarts), std::end(kHttpStarts),
                     [first](const char* start) { return std::memcmp(first, start, kFrameHeaderSize) == 0; });
}

u32 newConnectionNumber() {
  static std::atomic<u32> last{0};
  return ++last;
}

}  // namespace

CPackFrameReader::CPackFrameReader(u32 largestPack, tCodecSource codec)
    : m_largestPack(largestPack), m_codec(std::move(codec)), m_connection(newConnectionNumber()) {}

CPackFrameReader::~CPackFrameReader() {
  if (m_budget) m_budget->release(m_reserved);
}

void CPackFrameReader::countIn(CFrameBudget* budget, u64 limit) {
  m_budget = budget;
  m_budgetLimit = limit;
}

template <class Buffer, class Grow>
int CPackFrameReader::makeRoom(const Buffer& buffer, size_t size, size_t ceiling, Grow grow) {
  const size_t capacity = buffer.capacity();
  if (size <= capacity) return 1;
  // The buffer grows by half at a time, never beyond what it can need, so
  // that what is reserved stays close to what has arrived.
  const size_t room = std::min(std::max(size, capacity + capacity / 2), std::max(size, ceiling));
  const u64 growth = room - capacity;
  if (m_budget && !m_budget->reserve(growth, m_budgetLimit)) return uerNoError(kcomsErrIncomingBudgetSpent);
  if (!grow(room)) {
    if (m_budget) m_budget->release(growth);
    return 0;
  }
  m_reserved += growth;
  return 1;
}

int CPackFrameReader::makeRoom(std::vector<unsigned char>* buffer, size_t size, size_t ceiling) {
  return makeRoom(*buffer, size, ceiling, [buffer](size_t room) {
    try {
      buffer->reserve(room);
    } catch (const std::bad_alloc&) {
      return uerNoError(kcomsErrOutOfMemory);
    }
    return 1;
  });
}

int CPackFrameReader::makeBodyRoom(size_t size, size_t ceiling) {
  return makeRoom(m_body, size, ceiling, [this](size_t room) { return m_body.reserve(u32(room)); });
}

void CPackFrameReader::recount() {
  if (!m_budget) return;
  const u64 held = u64(m_body.capacity()) + m_chunk.capacity() + m_request.capacity();
  if (held < m_reserved) {
    m_budget->release(m_reserved - held);
    m_reserved = held;
  }
}

int CPackFrameReader::take(const tSource& source, u32* available, std::vector<unsigned char>* buffer, u32 wanted,
                           u32 ceiling) {
  const u32 count = std::min(wanted, *available);
  if (count == 0) return 1;
  const size_t held = buffer->size();
  if (!makeRoom(buffer, held + count, ceiling)) return 0;
  buffer->resize(held + count);
  if (!source(buffer->data() + held, count)) return 0;
  *available -= count;
  return 1;
}

int CPackFrameReader::readPack(const tSource& source, u32 available, IPack** pack) {
  *pack = nullptr;
  if (m_spent) return malformed();
  if (m_mode == kUndecided) {
    if (available < kFrameHeaderSize) return 1;
    unsigned char first[kFrameHeaderSize];
    if (!source(first, kFrameHeaderSize)) return 0;
    available -= kFrameHeaderSize;
    if (beginsHttpRequest(first)) {
      m_mode = kHttp;
      m_request.assign(first, first + sizeof first);
    } else {
      m_mode = kFrames;
      if (!startFrame(frameWord(first))) return 0;
    }
  }
  if (m_mode == kHttpDropping) return dropAll(source, available);
  const int read =
      m_mode == kHttp ? readRequestBytes(source, &available, pack) : readFrameBytes(source, &available, pack);
  if (!read) m_spent = true;
  return read;
}

int CPackFrameReader::dropAll(const tSource& source, u32 available) {
  unsigned char dropped[256];
  while (available > 0) {
    const u32 count = std::min<u32>(available, sizeof dropped);
    if (!source(dropped, count)) return 0;
    available -= count;
  }
  return 1;
}

int CPackFrameReader::readRequestBytes(const tSource& source, u32* available, IPack** pack) {
  while (*available > 0) {
    if (m_inBody) {
      const u32 wanted = u32(std::min<u64>(m_bodyLeft, *available));
      const size_t held = m_request.size();
      if (!take(source, available, &m_request, wanted, u32(held + m_bodyLeft))) return 0;
      m_bodyLeft -= m_request.size() - held;
      if (m_bodyLeft == 0) return finishRequest(pack);
      continue;
    }
    if (m_request.size() >= kLargestRequestHead) return uerNoError(kcomsErrFrameTooLarge);
    // One byte at a time: the bytes behind the empty line belong to the
    // body, or to the next request.
    if (!take(source, available, &m_request, 1, kLargestRequestHead)) return 0;
    if (m_request.size() >= sizeof kEmptyLine &&
        std::equal(m_request.end() - sizeof kEmptyLine, m_request.end(), kEmptyLine)) {
      // A body that came with the head is read now: nothing else would
      // read the bytes that this read leaves.
      if (!headEnded(pack) || *pack) return *pack ? 1 : 0;
    }
  }
  return 1;
}

int CPackFrameReader::headEnded(IPack** pack) {
  CHTTPRequestHead head;
  u64 length = 0;
  if (head.read(m_request.data(), m_request.size()) != CHTTPRequestHead::kRead || !head.bodyLength(&length) ||
      length > CHTTPRequestHead::kLongestBody) {
    // Where this request ends is not known: its answer refuses it, and no
    // byte after it is read as a request.
    m_mode = kHttpDropping;
    return finishRequest(pack);
  }
  if (length == 0) return finishRequest(pack);
  m_inBody = true;
  m_bodyLeft = length;
  return 1;
}

int CPackFrameReader::finishRequest(IPack** pack) {
  CInterfacePtr<IPack> made;
  if (comFailed(createRecPackInstance(&made)) || comFailed(made->putLong(kMessageCodeKey, int(kHttpRequestCode))) ||
      comFailed(made->putItemPtr(kHttpTextKey, kTextItemType, m_request.data(), u32(m_request.size()))) ||
      comFailed(made->putLong(kmsgHTTPConnectionKey, int(m_connection))) ||
      comFailed(made->putLong(kmsgHTTPSequenceKey, int(++m_requests)))) {
    return 0;
  }
  std::vector<unsigned char>().swap(m_request);
  m_inBody = false;
  recount();
  *pack = made.detach();
  return 1;
}

int CPackFrameReader::startFrame(u32 header) {
  m_length = header & kFrameLengthMask;
  m_compressed = (header & kFrameFlag) != 0;
  if (m_length > m_largestPack) return uerNoError(kcomsErrFrameTooLarge);
  if (m_compressed) {
    ICodec* codec = m_codec();
    if (!codec) return 0;
    m_codecState = nullptr;
    codec->QueryInterface(IID_ICodec2, reinterpret_cast<void**>(&m_codecState));
    if (!m_codecState) return uerNoError(kcomsErrNoInterface);
  }
  m_inFrame = true;
  m_lastChunk = !m_compressed;
  m_body.clear();
  recount();
  return 1;
}

int CPackFrameReader::readFrameBytes(const tSource& source, u32* available, IPack** pack) {
  if (!m_inFrame) {
    if (*available < kFrameHeaderSize) return 1;
    unsigned char header[kFrameHeaderSize];
    if (!source(header, kFrameHeaderSize)) return 0;
    *available -= kFrameHeaderSize;
    if (!startFrame(frameWord(header))) return 0;
  }
  if (m_compressed) {
    if (!readChunkBytes(source, available)) return 0;
  } else {
    while (*available > 0 && m_body.size() < m_length) {
      unsigned char* into = nullptr;
      u32 count = 0;
      if (!bodyRoom(std::min(*available, kBodyStep), &into, &count)) return 0;
      if (!source(into, count)) return 0;
      m_body.grew(count);
      *available -= count;
    }
  }
  const bool complete = m_lastChunk && !m_inChunk && m_body.size() == m_length;
  return complete ? finishFrame(pack) : 1;
}

bool CPackFrameReader::inPlainBody() const {
  return !m_spent && m_mode == kFrames && m_inFrame && !m_compressed && m_body.size() < m_length;
}

int CPackFrameReader::bodyRoom(u32 most, unsigned char** into, u32* room) {
  *into = nullptr;
  *room = 0;
  if (!inPlainBody()) return 1;
  const u32 wanted = std::min<u32>(most, m_length - m_body.size());
  if (!makeBodyRoom(size_t(m_body.size()) + wanted, m_length)) {
    m_spent = true;
    return 0;
  }
  *into = m_body.end();
  *room = wanted;
  return 1;
}

int CPackFrameReader::bodyReceived(u32 count, IPack** pack) {
  *pack = nullptr;
  if (!inPlainBody() || count > m_body.capacity() - m_body.size()) {
    m_spent = true;
    return uerNoError(kcomsErrInvalidState);
  }
  m_body.grew(count);
  if (m_body.size() < m_length) return 1;
  const int finished = finishFrame(pack);
  if (!finished) m_spent = true;
  return finished;
}

int CPackFrameReader::startChunk(u32 header) {
  ICodec* codec = m_codec();
  unsigned bound = 0;
  if (!codec || comFailed(codec->getMaxEncodedSize(m_length - u32(m_body.size()), &bound))) return 0;
  m_chunkLength = header & kFrameLengthMask;
  if (m_chunkLength > bound) return uerNoError(kcomsErrFrameTooLarge);
  m_lastChunk = (header & kFrameFlag) == 0;
  m_inChunk = true;
  m_chunk.clear();
  return 1;
}

int CPackFrameReader::readChunkBytes(const tSource& source, u32* available) {
  while (!(m_lastChunk && !m_inChunk)) {
    if (!m_inChunk) {
      if (*available < kFrameHeaderSize) return 1;
      unsigned char header[kFrameHeaderSize];
      if (!source(header, kFrameHeaderSize)) return 0;
      *available -= kFrameHeaderSize;
      if (!startChunk(frameWord(header))) return 0;
    }
    if (!take(source, available, &m_chunk, m_chunkLength - u32(m_chunk.size()), m_chunkLength)) return 0;
    if (m_chunk.size() < m_chunkLength) return 1;
    ICodec* codec = m_codec();
    const int expanded = codec && expandChunk(codec);
    m_inChunk = false;
    m_chunk.clear();
    if (!expanded) return 0;
  }
  return 1;
}

int CPackFrameReader::decodeEnded(bool* ended) {
  int finished = 0;
  if (comFailed(m_codecState->hasDecodeFinished(&finished))) return 0;
  *ended = finished != 0;
  return 1;
}

int CPackFrameReader::expandChunk(ICodec* codec) {
  u32 offset = 0;
  for (;;) {
    // One byte more than the frame still misses, to see a body that would
    // overrun it.
    const u32 room = u32(std::min<unsigned long long>(kExpansionStep, m_length - m_body.size() + 1ull));
    if (!makeBodyRoom(size_t(m_body.size()) + room, size_t(m_length) + 1)) return 0;
    unsigned consumed = u32(m_chunk.size()) - offset;
    unsigned produced = room;
    const tResultCode step = codec->decodePart(m_chunk.data() + offset, &consumed, m_body.end(), &produced, m_lastChunk);
    if (!comFailed(step) && produced <= room) m_body.grew(produced);
    bool ended = false;
    if (comFailed(step) || produced > room || m_body.size() > m_length || !decodeEnded(&ended)) return malformed();
    offset += consumed;
    if (ended) {
      // The stream must end with the frame's last chunk, its last byte and
      // the frame's length.
      const bool whole = m_lastChunk && offset == m_chunk.size() && m_body.size() == m_length;
      return whole ? 1 : malformed();
    }
    if (consumed == 0 && produced == 0) {
      // No progress: the next chunk must bring more, unless there is none.
      return m_lastChunk ? malformed() : 1;
    }
    if (!m_lastChunk && offset == m_chunk.size() && produced < room) return 1;
  }
}

int CPackFrameReader::finishFrame(IPack** pack) {
  m_inFrame = false;
  const int finished = m_body.finish(pack);
  std::vector<unsigned char>().swap(m_chunk);
  recount();
  m_lastChunk = true;
  return finished;
}
