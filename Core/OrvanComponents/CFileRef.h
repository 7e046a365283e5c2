// CFileRef: the file reference (IFileRef.h), a component around the base
// library's file-reference record (ofiFileRef.h) and a temporary flag, and
// its pack form (IObjectPack.h):
//
//   'Temp'  'Bool'  the temporary flag, always present
//   'File'  'reco'  the file-reference record, byte for byte; present only
//                   when the reference has a path
//
// The reference never deletes a file itself, not even a temporary one: the
// streams it opens on a temporary file do that at their last release.
//
// No lock: one thread uses a reference at a time.

#ifndef CFILE_REF_H
#define CFILE_REF_H

#include "COrvanObjectFactory.h"
#include "IFileRef.h"
#include "IObjectPack.h"

// The IFileRef and IObjectPack operations, as X(name, parameters,
// arguments). Each has a method of the same name that returns a success
// flag and records the error.
// clang-format off
#define CFILE_REF_OPERATIONS(X)                                                                         \
  X(setNativePath, (const CXString* path), (path))                                                      \
  X(setNativeFileSpec, (const osFileSpec* path), (path))                                                \
  X(getNativePath, (CXString* path), (path))                                                            \
  X(resolvePath, (CXString* path), (path))                                                              \
  X(resolveNativeFileSpec, (osFileSpec* path), (path))                                                  \
  X(getFileName, (CXString* name), (name))                                                              \
  X(getDiskSpace, (unsigned int* bytes), (bytes))                                                       \
  X(createFile, (), ())                                                                                 \
  X(fileExists, (int* exists), (exists))                                                                \
  X(deleteFile, (), ())                                                                                 \
  X(openFile, (tFileAccessPermissions access, IDataStream** stream), (access, stream))                  \
  X(fileIsOpen, (int* open), (open))                                                                    \
  X(mayOpenForWrite, (int* may), (may))                                                                 \
  X(createAsTempFile, (const CXString* prefix), (prefix))                                               \
  X(getFileInfo, (unsigned int* first, unsigned int* modified, unsigned int* third, unsigned int* fourth), \
    (first, modified, third, fourth))                                                                   \
  X(setFileInfo, (unsigned int first, unsigned int modified, unsigned int third, unsigned int fourth),  \
    (first, modified, third, fourth))                                                                   \
  X(getDirectory, (IFileRef** folder), (folder))                                                        \
  X(appendFileOrFolder, (const CXString* name), (name))                                                 \
  X(createDir, (), ())                                                                                  \
  X(setUnbuffered, (), ())
#define CFILE_REF_PACK_OPERATIONS(X)             \
  X(getPack, (IPack** pack), (pack))             \
  X(initFromPack, (IPack* pack), (pack))
// clang-format on

class CFileRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CFileRef)
 public:
  CFileRef();
  ~CFileRef() override;

#define CFILE_REF_DECLARE_METHOD(name, parameters, arguments) int name parameters;
  CFILE_REF_OPERATIONS(CFILE_REF_DECLARE_METHOD)
  CFILE_REF_PACK_OPERATIONS(CFILE_REF_DECLARE_METHOD)
#undef CFILE_REF_DECLARE_METHOD

#define CFILE_REF_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IFileRef, IFileRef)
  CFILE_REF_OPERATIONS(CFILE_REF_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IFileRef)

  ORVAN_BEGIN_INTERFACE_PART(IObjectPack, IObjectPack)
  CFILE_REF_PACK_OPERATIONS(CFILE_REF_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IObjectPack)
#undef CFILE_REF_DECLARE_OPERATION

 private:
  // 1 when the reference has a path, else 0 after error 1003.
  int requirePath() const;
  // Frees the record: the reference has no path.
  void dropRecord();
  // The record's path (ofiGetPathFromUnixFileRef), or with `mustExist` the
  // path of something that exists (ofiResolveUnixFileRef).
  int pathOf(bool mustExist, CXString* path) const;
  // The record's full path ('PaNm').
  int fullPath(CXString* path) const;
  // Takes the record of the pack form's 'File' item.
  int takeRecord(IPack* form);

  unsigned char** m_record = nullptr;  // null while there is no path
  int m_temporary = 0;
};

#endif  // CFILE_REF_H
