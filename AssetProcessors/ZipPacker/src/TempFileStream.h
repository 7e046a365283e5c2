// CTempFileStream: a temporary file of the packer, open for reading and
// writing, deleted with the object.

#ifndef TEMP_FILE_STREAM_H
#define TEMP_FILE_STREAM_H

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IFileRef.h"

class CTempFileStream {
 public:
  CTempFileStream() = default;
  ~CTempFileStream();
  CTempFileStream(const CTempFileStream&) = delete;
  CTempFileStream& operator=(const CTempFileStream&) = delete;

  int create();
  IDataStream* stream() const { return m_stream; }

 private:
  CInterfacePtr<IFileRef> m_file;
  CInterfacePtr<IDataStream> m_stream;
};

#endif  // TEMP_FILE_STREAM_H
