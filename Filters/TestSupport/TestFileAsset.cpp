// The asset over a test's file (TestFileAsset.h).

#include "TestFileAsset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "CXString.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

tResultCode textOut(const std::string& text, unsigned short** out) {
  *out = nullptr;
  return uStringNewFromCharString(text.c_str(), out) == 0 ? kcomSuccess : kcomFailure;
}

tResultCode fileStream(const std::string& path, int write, IDataStream** stream) {
  osFileSpec file(path.c_str());
  return createFileStreamInstance(&file, 0, write != 0, stream);
}

}  // namespace

CTestFileAsset::CTestFileAsset(std::string path, bool answersPath)
    : m_path(std::move(path)), m_answersPath(answersPath) {}

std::string CTestFileAsset::forkPathOf(const std::string& path) { return path + ".rsrc"; }

tResultCode CTestFileAsset::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
  if (iid == IID_IAssetAccess4) *out = static_cast<IAssetAccess4*>(this);
  if (iid == IID_IUnixFileAssetAccess && m_answersPath) *out = static_cast<IUnixFileAssetAccess*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode CTestFileAsset::getNameInContainer(unsigned short** name) {
  return textOut(m_path.substr(m_path.rfind('/') + 1), name);
}

tResultCode CTestFileAsset::getPathname(unsigned short** path) { return textOut(m_path, path); }

tResultCode CTestFileAsset::getFileNameExtension(unsigned short** extension) {
  const std::string name = m_path.substr(m_path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    *extension = nullptr;
    return kcomFailure;
  }
  return textOut(name.substr(dot + 1), extension);
}

tResultCode CTestFileAsset::getDataStream(int mode, IDataStream** stream) {
  ++m_opens;
  return fileStream(m_path, mode, stream);
}

tResultCode CTestFileAsset::getRsrcStream(int mode, IDataStream** stream) {
  *stream = nullptr;
  const std::string fork = forkPathOf(m_path);
  if (mode) {
    const int made = open(fork.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (made < 0) return kcomFailure;
    close(made);
  } else if (access(fork.c_str(), F_OK) != 0) {
    return kcomFailure;
  }
  return fileStream(fork, mode, stream);
}

tResultCode CTestFileAsset::getAssetDates(unsigned int* created, unsigned int* modified) {
  struct stat status;
  if (stat(m_path.c_str(), &status) != 0) return kcomFailure;
  if (created) *created = unsigned(status.st_ctime);
  if (modified) *modified = unsigned(status.st_mtime);
  return kcomSuccess;
}

tResultCode CTestFileAsset::setAssetDates(const u32&, const u32& modified) {
  if (modified == 0) return kcomSuccess;
  const timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified), 0}};
  return utimensat(AT_FDCWD, m_path.c_str(), times, 0) == 0 ? kcomSuccess : kcomFailure;
}
