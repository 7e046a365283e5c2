// The list of open server data streams (StreamList.h).

#include "StreamList.h"

#include "CCthLockGuard.h"
#include "VaultFunctionsU.h"
#include "VaultServerDataStream.h"

CStreamList g_streamList;

bool CStreamList::add(CVaultServerDataStream* stream) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return guard.locked() && m_streams.insert(stream).second;
}

void CStreamList::remove(CVaultServerDataStream* stream) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  m_streams.erase(stream);
}

size_t CStreamList::count() {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return m_streams.size();
}

template <class Match>
int CStreamList::closeMatching(Match match) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  for (auto it = m_streams.begin(); it != m_streams.end();) {
    osFileSpec file;
    (*it)->getFileSpec(&file);
    if (match(file)) {
      (*it)->close();
      it = m_streams.erase(it);
    } else {
      ++it;
    }
  }
  return 1;
}

int CStreamList::closeAllStreamsOfFile(const osFileSpec& file) {
  return closeMatching([&](const osFileSpec& path) { return vfIsSameFileOrFolder(path, file); });
}

int CStreamList::closeAllStreamsOfFilesInFolder(const osFileSpec& folder) {
  return closeMatching([&](const osFileSpec& path) {
    CXString parent;
    vfGetInfo(path, &parent, nullptr);
    return vfIsSameFileOrFolder(parent, folder);
  });
}
