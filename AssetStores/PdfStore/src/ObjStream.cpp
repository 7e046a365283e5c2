// The object-stream loader and cache (see ObjStream.h).

#include "ObjStream.h"

CObjStmObj::~CObjStmObj() { exit(); }

int CObjStmObj::setObjData(CPDFStream* stream, unsigned index, unsigned char** cursor) {
  exit();
  // The lock keeps the handle's block in place for as long as the object
  // is served.
  if (!stream || !stream->getDataPtr()) return 0;
  const u8* bytes = nullptr;
  u32 length = 0;
  if (!stream->getIndObjDataPtr(index, &bytes, &length)) {
    stream->releaseDataPtr();
    return 0;
  }
  m_data = const_cast<unsigned char*>(bytes);
  m_size = length;
  m_stream = stream;
  m_index = index;
  return setData(m_data, m_size, cursor, 0);
}

int CObjStmObj::getObjData(unsigned char** data, unsigned* size) {
  if (!m_stream) return 0;
  *data = m_data;
  *size = m_size;
  return 1;
}

void CObjStmObj::exit() {
  if (!m_stream) return;
  closeStream();
  m_stream->releaseDataPtr();
  m_stream = nullptr;
  m_index = 0;
  m_data = nullptr;
  m_size = 0;
}

void CObjStreamList::append(CPDFStream* stream) { m_streams[stream->getStreamObjID()].reset(stream); }

int CObjStreamList::getStreamByID(const tPDFObjID& id, CPDFStream** stream) const {
  const auto found = m_streams.find(id);
  *stream = found == m_streams.end() ? nullptr : found->second.get();
  return *stream != nullptr;
}
