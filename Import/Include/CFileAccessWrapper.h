// CFileAccessWrapper: an asset access that stands in for a local file
// access (one answering IUnixFileAssetAccess), such as the temporary copy
// the asset-store manager makes of an asset that is no plain file, for
// readers and applications that need a real path. It behaves like the
// file access in every respect and answers both path interfaces; with its
// delete flag set it deletes the file when the last reference goes: the
// holder's and those of the data streams opened through it, which come
// wrapped in a CDataStreamWrapper that keeps the wrapper alive.
//
// Compiled into the deliverables that hand temporary copies on (the
// PowerPoint and video stores), so that each counts its own live objects.

#ifndef C_FILE_ACCESS_WRAPPER_H
#define C_FILE_ACCESS_WRAPPER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

class CFileAccessWrapper : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Wraps `access`; with `deleteOnRelease` non-zero the wrapped asset is
  // deleted (silently) at the wrapper's final release. 0 with the wrapper's
  // IAssetAccess in `out` (one reference); 0x80000008 and nothing handed
  // out when `access` is null or no POSIX file access, or when memory runs
  // out (error 1000 recorded).
  static tResultCode createFileAccessWrapper(IAssetAccess* access, int deleteOnRelease, IAssetAccess** out);

  CFileAccessWrapper(const CFileAccessWrapper&) = delete;
  CFileAccessWrapper& operator=(const CFileAccessWrapper&) = delete;

  // 0x80000008 when `access` is null or does not answer
  // IUnixFileAssetAccess.
  virtual tResultCode initialize(IAssetAccess* access, int deleteOnRelease);

  // IAssetAccess: the wrapped access's, with its arguments and result, but
  // for deleteAsset, getDataStream and getRsrcStream.
  virtual tResultCode getNameInContainer(unsigned short** name);
  virtual tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  virtual tResultCode getFileNameExtension(unsigned short** extension);
  virtual int hasDataStream();
  // Clears the delete flag before forwarding, so that the file is deleted
  // once only.
  virtual tResultCode deleteAsset();
  virtual tResultCode getContainer(IAssetAccess** container);
  // The wrapped access's stream inside a CDataStreamWrapper owned by this
  // wrapper; a failing inner call returns its own result.
  virtual tResultCode getDataStream(int mode, IDataStream** out);
  virtual tResultCode isSameAsset(IAssetAccess* other, int* same);
  virtual tResultCode copyFrom(IAssetAccess* source);
  virtual tResultCode getRsrcStream(int mode, IDataStream** out);
  virtual tResultCode getAssetDates(unsigned int* created, unsigned int* modified);
  virtual tResultCode showInContainer();
  virtual tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                             IAssetAccess** out);
  virtual tResultCode openAssetParser(IAssetParser** parser);
  virtual tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** out);

  // IUnixFileAssetAccess, asked of the wrapped access on each call.
  virtual tResultCode getPathname(unsigned short** path);
  virtual tResultCode setPathname(unsigned short* path);
  // IUnixFileAssetAccess2: the wrapped access's when it has one, else the
  // UTF-16 forms above converted to and from UTF-8; at most `size` bytes
  // are copied, always NUL-terminated.
  virtual tResultCode getPathname(char* buffer, unsigned int size);
  virtual tResultCode setPathname(char* path);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** out) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** out) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)
  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess, IUnixFileAssetAccess)
  tResultCode getPathname(unsigned short** path) override;
  tResultCode setPathname(unsigned short* path) override;
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess)
  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess2, IUnixFileAssetAccess2)
  tResultCode getPathname(char* buffer, unsigned int size) override;
  tResultCode setPathname(char* path) override;
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess2)

 protected:
  CFileAccessWrapper();
  ~CFileAccessWrapper() override;
  // Deletes the wrapped asset when the flag is set, then lets it go.
  void OnFinalRelease() override;

 private:
  typedef tResultCode (IAssetAccess::*tStreamOpener)(int, IDataStream**);
  tResultCode wrappedStream(tStreamOpener open, int mode, IDataStream** out);

  CInterfacePtr<IAssetAccess> m_access;
  int m_deleteOnRelease = 0;
};

// The IDataStream of a stream opened through a CFileAccessWrapper: every
// operation is the wrapped stream's, and the stream holds a reference to
// its owner, which it lets go only after the stream itself, so that a
// deletion at the owner's release comes after the file is closed.
class CDataStreamWrapper : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // 0 with the wrapper in `out` (one reference); 0x80000008 and nothing
  // handed out when either argument is null or memory runs out (error 1000).
  static tResultCode createDataStreamWrapper(IAssetAccess* owner, IDataStream* stream, IDataStream** out);

  CDataStreamWrapper(const CDataStreamWrapper&) = delete;
  CDataStreamWrapper& operator=(const CDataStreamWrapper&) = delete;

  virtual tResultCode initialize(IAssetAccess* owner, IDataStream* stream);

  ORVAN_BEGIN_INTERFACE_PART(IDataStream, IDataStream)
  int32 getSize(u64* size) override;
  int32 setSize(u64 size) override;
  int32 getPos(u64* position) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override;
  int32 flush() override;
  ORVAN_END_INTERFACE_PART(IDataStream)

 protected:
  CDataStreamWrapper();
  ~CDataStreamWrapper() override;
  void OnFinalRelease() override;

 private:
  CInterfacePtr<IAssetAccess> m_owner;
  CInterfacePtr<IDataStream> m_stream;
};

#endif  // C_FILE_ACCESS_WRAPPER_H
