// CStreamList: the process's open server data streams, by pointer. The list
// holds no references: a stream unlists itself on its final release, and
// the close operations unlist the streams they close. Lock order: the
// list's lock, then a stream's.

#ifndef VAULT_STORE_STREAM_LIST_H
#define VAULT_STORE_STREAM_LIST_H

#include <set>

#include "CCthRecursiveLock.h"
#include "osFileSpec.h"

class CVaultServerDataStream;

class CStreamList {
 public:
  CStreamList() = default;
  CStreamList(const CStreamList&) = delete;
  CStreamList& operator=(const CStreamList&) = delete;

  // True when the stream was not listed yet.
  bool add(CVaultServerDataStream* stream);
  void remove(CVaultServerDataStream* stream);
  // Close and unlist every stream whose file is `file`, or lies directly in
  // `folder`. Return 1.
  int closeAllStreamsOfFile(const osFileSpec& file);
  int closeAllStreamsOfFilesInFolder(const osFileSpec& folder);
  // The number of listed streams.
  size_t count();

 private:
  template <class Match>
  int closeMatching(Match match);

  CCthRecursiveLock m_lock;
  std::set<CVaultServerDataStream*> m_streams;
};

// The one list of the process.
extern CStreamList g_streamList;

#endif  // VAULT_STORE_STREAM_LIST_H
