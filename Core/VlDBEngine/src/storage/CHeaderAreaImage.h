// CHeaderAreaImage: the header area of an engine file as a set of pages
// will leave it (CJournalRecordCheck::CPages), offered to the super record
// and the page maps (CSuperPage.h, CPageMaps.h) as the file they read, so
// that the journal's check runs an open's own checks over what a replay
// would write before it writes anything. Pages are fetched as the checks
// read them and kept; nothing can be written.

#ifndef CHEADER_AREA_IMAGE_H
#define CHEADER_AREA_IMAGE_H

#include <map>
#include <vector>

#include "storage/CHeaderFileAccess.h"
#include "storage/CJournalRecordCheck.h"

class CHeaderAreaImage : public CHeaderFileAccess {
 public:
  // A file of `fileBytes` bytes in pages of `pageSize`, whose pages
  // `pages` gives; `named` (may be null) names it in error texts.
  CHeaderAreaImage(CJournalRecordCheck::CPages& pages, u32 pageSize, u64 fileBytes, CHeaderFileAccess* named);
  CHeaderAreaImage(const CHeaderAreaImage&) = delete;
  CHeaderAreaImage& operator=(const CHeaderAreaImage&) = delete;

  // A range past the end fails with kdbeErrFileDamaged; a page that cannot
  // be fetched fails too and is remembered (failedPage).
  int readBytes(void* buffer, u64 offset, u32 length) override;
  // Refused (kdbeErrReadOnly): the image is never written.
  int writeBytes(const void* buffer, u64 offset, u32 length) override;
  int getFileSize(u64* bytes) override;
  int setFileSize(u64 bytes) override;
  int sync() override;
  void getName(CXString* name) override;
  int flushAndReleaseCachePage(int lf, u32 index) override;
  int getWritePerm() override { return 0; }
  int useJournaling(int on) override;

  // The first page that could not be fetched; -1 when none failed.
  long long failedPage() const { return m_failedPage; }

 private:
  const std::vector<unsigned char>* page(u32 index);

  CJournalRecordCheck::CPages& m_pages;
  const u32 m_pageSize;
  const u64 m_fileBytes;
  CHeaderFileAccess* const m_named;
  std::map<u32, std::vector<unsigned char>> m_fetched;
  long long m_failedPage = -1;
};

#endif  // CHEADER_AREA_IMAGE_H
