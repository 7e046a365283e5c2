// CInddReplacementFile: the new form of a document on disk, written into a
// file of its own beside the document and given the document's name only
// once it is complete and on disk. A kill, a full disk or an I/O error at
// any point leaves either the document as it was or the new one whole,
// never a document half rewritten.
//
// The new file takes the document's mode, and its owner and group where
// the process may set them. A document named through a symbolic link is
// the file the link names: that file is replaced and the link kept.

#ifndef INDD_REPLACEMENT_FILE_H
#define INDD_REPLACEMENT_FILE_H

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"

class CInddReplacementFile {
 public:
  CInddReplacementFile() = default;
  // Removes a new file that was not committed.
  ~CInddReplacementFile();
  CInddReplacementFile(const CInddReplacementFile&) = delete;
  CInddReplacementFile& operator=(const CInddReplacementFile&) = delete;

  // Makes the new, empty file beside the document `path`; false when it
  // cannot be made there. REQUIRES: not created yet.
  bool create(const std::string& path);
  // The new file, open for reading and writing at position 0.
  // REQUIRES: create succeeded and commit was not called.
  IDataStream* stream() const { return m_stream; }
  // Forces the new file to disk, gives it the document's name and forces
  // the folder's entry to disk. False when the file could not be forced to
  // disk or renamed: the new file is removed and the document is as it
  // was. REQUIRES: create succeeded; called once.
  bool commit();

 private:
  std::string m_document;
  std::string m_temporary;
  CInterfacePtr<IDataStream> m_stream;
};

#endif  // INDD_REPLACEMENT_FILE_H
