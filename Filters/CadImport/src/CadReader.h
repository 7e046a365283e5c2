// CCadReader: what the CAD filter's format readers share. A reader holds
// the data stream of one asset and its size, reads byte ranges of it into
// memory to parse them with the bounded reader (CByteReader.h), searches it
// window by window without holding it whole, and hands the preview image
// out as a sub-stream of the file, uncopied. Every reader is made, used and
// destroyed within one operation of the filter (CadImport.cpp).

#ifndef CAD_READER_H
#define CAD_READER_H

#include <functional>
#include <string>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CCadReader {
 public:
  CCadReader() = default;
  virtual ~CCadReader() = default;
  CCadReader(const CCadReader&) = delete;
  CCadReader& operator=(const CCadReader&) = delete;

  // 1 when the asset's data are of the reader's format; on 0 the reader
  // has let go of its stream.
  int initialize(IAssetAccess* asset);
  // 1 and a new stream reference holding the preview image, or 0.
  virtual int getImageDataStream(IDataStream** out) = 0;

 protected:
  // Whether the held stream is of the format; called once by initialize.
  virtual int recognise() = 0;

  IDataStream* stream() const { return m_stream; }
  u64 fileSize() const { return m_size; }
  // The `count` bytes at `offset`, all of them or false.
  bool readAt(u64 offset, u64 count, std::string* out) const;
  // The bytes at `offset`, `count` of them or as many as the file holds.
  bool readUpTo(u64 offset, u64 count, std::string* out) const;
  // The first offset in [from, to) at which a window of `window` bytes,
  // all inside the file, satisfies `match`; false when there is none or a
  // read fails.
  bool find(u64 from, u64 to, u32 window, const std::function<bool(const u8*)>& match, u64* found) const;
  // A new stream over [offset, offset + length), which must lie in the file.
  int subStream(u64 offset, u64 length, IDataStream** out) const;

 private:
  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
};

#endif  // CAD_READER_H
