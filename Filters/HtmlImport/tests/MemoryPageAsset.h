// A page or document held in memory as an asset, for the tests, fuzz
// targets and benchmark of the web-page filter: its data stream is the
// bytes; given a path, it also answers as a POSIX file there, whose folder
// the pictures of a page are joined to, with the path's extension.
// References are counted, never deleted: the asset lives on its user's
// stack.

#ifndef HTML_IMPORT_TESTS_MEMORY_PAGE_ASSET_H
#define HTML_IMPORT_TESTS_MEMORY_PAGE_ASSET_H

#include <string>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "TestStreams.h"

class CMemoryPageAsset final : public CAssetAccessStub, public IUnixFileAssetAccess {
 public:
  explicit CMemoryPageAsset(std::string bytes, std::string path = "") : m_path(std::move(path)) {
    m_stream.bytes = std::move(bytes);
  }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnixFileAssetAccess && !m_path.empty() ? static_cast<IUnixFileAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &m_stream;
    return kcomSuccess;
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    const size_t dot = m_path.rfind('.'), slash = m_path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kcomFailure;
    return CXString(m_path.c_str() + dot + 1).getNewUString(extension) ? kcomSuccess : kcomFailure;
  }
  tResultCode getPathname(unsigned short** path) override {
    return CXString(m_path.c_str()).getNewUString(path) ? kcomSuccess : kcomFailure;
  }
  tResultCode setPathname(unsigned short*) override { return kcomNotImplemented; }

 private:
  MemoryStream m_stream;
  std::string m_path;
};

#endif  // HTML_IMPORT_TESTS_MEMORY_PAGE_ASSET_H
