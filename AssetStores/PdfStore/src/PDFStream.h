// CPDFStream: the bytes of one PDF stream in a memory handle, with what
// the reader learnt of it (its type, its object, the layout of an object
// stream, the /W and /Index arrays of a cross-reference stream), and their
// decoding in place through the stream filters.

#ifndef PDF_STREAM_H
#define PDF_STREAM_H

#include <vector>

#include "PDFText.h"
#include "XRef.h"

class CDecodeParams;
class CPDFImage;

// One stream is used by one thread at a time. Every operation that can
// fail answers 1 or 0.
class CPDFStream {
 public:
  CPDFStream() = default;
  CPDFStream(const CPDFStream&) = delete;
  CPDFStream& operator=(const CPDFStream&) = delete;
  virtual ~CPDFStream();

  // Discards the data and resets every field to its default, then makes
  // `size` zero bytes of data. 0 when memory runs out or while the data is
  // locked.
  virtual int newStream(u32 size);
  // 0 without data.
  virtual u32 getSize() const;
  // Locks the data and returns it; calls nest. Null without data.
  virtual unsigned char* getDataPtr();
  // Undoes one getDataPtr; the last brings the handle's earlier lock
  // state back.
  virtual void releaseDataPtr();
  // Append bytes, creating the data when there is none; 0 while the data
  // is locked.
  virtual int appendPtr(const void* bytes, u32 count);
  virtual int appendHdl(unsigned char** handle);
  // Decodes the data in place by the filter `name` (full or abbreviated,
  // case-sensitive), reading and updating `image` (the image record of
  // CCITT, DCT and JPX data; may be null otherwise) and using `params`
  // (null: the defaults). 0 without data, while the data is locked, for
  // JBIG2Decode and unknown names, and when the filter fails.
  virtual int applyFilter(const CPDFText& name, CPDFImage* image, const CDecodeParams* params);
  virtual void setStreamType(const CPDFText& type);
  virtual void setStreamObjID(tPDFObjID id) { m_objectID = id; }
  virtual tPDFObjID getStreamObjID() const { return m_objectID; }
  // Makes the data the source's bytes from `offset` up to min(end, the
  // source's size); 0 when `offset` lies beyond that, or while either is
  // locked.
  virtual int copyDataFrom(const CPDFStream& source, u32 offset, u32 end);
  // Sets the size, keeping the leading bytes (creating the data when there
  // is none); 0 when memory runs out or while the data is locked.
  virtual int resizeStream(u32 size);
  virtual int countObjects(u32* count) const;
  // Where object `index` (0-based) of an object stream lies in its decoded
  // data. 0 for another stream type, an index of N or more, a null
  // output, and a header or offsets that do not lie inside the data.
  virtual int getIndObjDataPtr(u32 index, const u8** bytes, u32* length) const;
  virtual void setObjStmInfo(u32 count, u32 first);
  virtual void addWListEntry(u32 width) { m_widths.append(width); }
  virtual void addIndexListEntry(const tXRefIndex& index) { m_index.append(index); }
  virtual const CWList& getWList() const { return m_widths; }
  virtual const CIndexList& getIndexList() const { return m_index; }

  const CPDFText& getStreamType() const { return m_type; }
  bool isLocked() const { return m_lockCount > 0; }
  // Frees the data and empties the filter lists.
  void disposeData();

  // The bytes, or null.
  unsigned char** m_data = nullptr;
  std::vector<CPDFText> m_filters;
  // One per filter, owned; null where a filter has none.
  std::vector<CDecodeParams*> m_decodeParams;

 private:
  int ensureData();
  void forgetObjectOffsets() const;
  void readObjectOffsets() const;

  CPDFText m_type;
  u8 m_savedLock = 0;
  u32 m_lockCount = 0;
  tPDFObjID m_objectID = 0;
  u32 m_objectCount = 1;
  u32 m_firstOffset = 0;
  // The offsets of an object stream's header, read once on the first
  // object asked for, as far as its pairs could be read; forgotten when
  // the data or the header's place changes.
  mutable std::vector<u32> m_objectOffsets;
  mutable bool m_objectOffsetsRead = false;
  CWList m_widths;
  CIndexList m_index;
};

#endif  // PDF_STREAM_H
