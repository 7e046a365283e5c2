// Objects inside object streams: CObjStmObj, the second loader that serves
// the bytes of one object of a decoded object stream while the document
// reader's cursor is inside it, and CObjStreamList, the document's cache of
// decoded object streams, which owns them. The layout of an object stream
// (its header of number and offset pairs within First bytes) is read by
// CPDFStream::getIndObjDataPtr.

#ifndef OBJ_STREAM_H
#define OBJ_STREAM_H

#include <map>
#include <memory>

#include "CDataLoading.h"
#include "PDFStream.h"

class CObjStmObj : public CDataLoading {
 public:
  CObjStmObj() = default;
  ~CObjStmObj() override;

  // Leaves the object served before, then makes the bytes of object
  // `index` of `stream` the whole data, *cursor at their start. `stream`
  // stays owned by the caller and must outlive the object's use. Fails,
  // serving nothing, when the stream holds no such object.
  virtual int setObjData(CPDFStream* stream, unsigned index, unsigned char** cursor);
  // The served object's bytes; 0 when none is served.
  virtual int getObjData(unsigned char** data, unsigned* size);
  // The object stream served, 0 when none.
  virtual tPDFObjID getStreamObjID() const { return m_stream ? m_stream->getStreamObjID() : 0; }
  virtual unsigned getStreamObjIndex() const { return m_index; }
  // Releases the stream's data and closes the buffer.
  virtual void exit();

 private:
  CPDFStream* m_stream = nullptr;
  unsigned m_index = 0;
  unsigned char* m_data = nullptr;
  unsigned m_size = 0;
};

// Decoded object streams by their object IDs; they stay until the list is
// destroyed or emptied.
class CObjStreamList {
 public:
  CObjStreamList() = default;
  CObjStreamList(const CObjStreamList&) = delete;
  CObjStreamList& operator=(const CObjStreamList&) = delete;
  virtual ~CObjStreamList() = default;

  virtual void removeAll() { m_streams.clear(); }
  // Takes `stream`, keyed by its own object ID; a stream already kept
  // under that ID is replaced. REQUIRES: `stream` came from new.
  virtual void append(CPDFStream* stream);
  virtual int contains(const tPDFObjID& id) const { return m_streams.count(id) != 0; }
  // The stream kept under `id` (still owned by the list); 0 and null when
  // there is none.
  virtual int getStreamByID(const tPDFObjID& id, CPDFStream** stream) const;

 private:
  std::map<tPDFObjID, std::unique_ptr<CPDFStream>> m_streams;
};

#endif  // OBJ_STREAM_H
