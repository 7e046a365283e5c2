// CTestFileAsset: the asset that filter tests hand a filter for a file of
// theirs on disk. Its data stream is the file; its resource fork is the
// side file of the same name with ".rsrc" appended, so that a test gives a
// file a fork by writing one beside it; its dates are the file's, and
// IAssetAccess4::setAssetDates sets the modification date through
// utimensat, so that a filter that puts a date back can be checked on the
// file itself. It counts the data-stream opens, for filters that must not
// open the file at all. Made with `answersPath`, it also answers
// IUnixFileAssetAccess with its path, as the POSIX store's accesses do,
// for filters that write a new version of a file beside it.
//
// The asset lives on the test's stack: references are counted, never
// deleted. Every operation that no filter needs answers 0x80000001.

#ifndef FILTER_TEST_SUPPORT_TEST_FILE_ASSET_H
#define FILTER_TEST_SUPPORT_TEST_FILE_ASSET_H

#include <atomic>
#include <string>

#include "AssetAccessStub.h"

class CTestFileAsset final : public CAssetAccessStub, public IAssetAccess4, public IUnixFileAssetAccess {
 public:
  explicit CTestFileAsset(std::string path, bool answersPath = false);
  CTestFileAsset(const CTestFileAsset&) = delete;
  CTestFileAsset& operator=(const CTestFileAsset&) = delete;

  // Where the resource fork of the file `path` is kept.
  static std::string forkPathOf(const std::string& path);

  const std::string& path() const { return m_path; }
  unsigned dataStreamOpens() const { return m_opens; }
  // References beyond the test's own.
  unsigned held() const { return m_references - 1; }

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  // The file's name and the text after its last dot (none without one).
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  int hasDataStream() override { return 1; }
  // The file, writable when `mode` is non-zero.
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  // The side file; for writing it is made when missing, for reading a
  // missing one fails.
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  // Seconds since 1970: the status change and modification times.
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;

  tResultCode rename(unsigned short*, int) override { return kcomNotImplemented; }
  tResultCode copyFrom(IAssetAccess*, const u64&) override { return kcomNotImplemented; }
  using CAssetAccessStub::copyFrom;
  // Sets the modification date when `modified` is non-zero; the platform
  // keeps no creation date, so `created` is not carried out.
  tResultCode setAssetDates(const u32& created, const u32& modified) override;
  tResultCode getExternalMetadataContainer(IAssetAccess**) override { return kcomNotImplemented; }

  // IUnixFileAssetAccess, when the asset answers it: the path.
  tResultCode getPathname(unsigned short** path) override;
  tResultCode setPathname(unsigned short*) override { return kcomNotImplemented; }

 private:
  const std::string m_path;
  const bool m_answersPath;
  std::atomic<unsigned> m_opens{0};
  std::atomic<u32> m_references{1};
};

#endif  // FILTER_TEST_SUPPORT_TEST_FILE_ASSET_H
