// CToolOutputFile: a temporary file that one run of an OPI-server tool
// writes into, read back through a stream. The file is removed when the
// object goes; a stream opened on it before stays readable, as an open
// file outlives its name on this platform, so a pixmap reading from the
// stream keeps its data as long as it lives.

#ifndef TOOL_OUTPUT_FILE_H
#define TOOL_OUTPUT_FILE_H

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "osFileSpec.h"

class CToolOutputFile {
 public:
  CToolOutputFile() = default;
  ~CToolOutputFile();
  CToolOutputFile(const CToolOutputFile&) = delete;
  CToolOutputFile& operator=(const CToolOutputFile&) = delete;

  // Makes the file; false when it cannot be made or its path resolved.
  bool create();
  const osFileSpec& path() const { return m_path; }
  // A stream reading the file from its start, with one reference.
  bool open(IDataStream** stream);

 private:
  CInterfacePtr<IFileRef> m_file;
  osFileSpec m_path;
};

#endif  // TOOL_OUTPUT_FILE_H
