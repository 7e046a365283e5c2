// CDWFReader: a DWF package (version 6 and later): the 12-byte version
// header "(DWF Vnn.nn)" followed by a ZIP archive. The manifest lists the
// plotted sheets ("ePlot" sections) with a thumbnail image and a page
// descriptor each; the first sheet's thumbnail is the preview, and the
// descriptors give each sheet's paper size, document properties and fonts,
// which getAllPagesInfo merges over all sheets. Entries are read through
// the system's ZIP format (ZipUtils.h, CZipDataStream.h), XML through its
// reader framework (CXMLReader.h). Every operation answers 1 or 0.

#ifndef DWF_READER_H
#define DWF_READER_H

#include <vector>

#include "CXString.h"
#include "CadReader.h"
#include "DWFInfo.h"
#include "ZipUtils.h"

struct CParseInfo;

class CDWFReader final : public CCadReader {
 public:
  // "6.0" for version 06.00, "5.5" for 00.55; a version 00.nn below 00.11
  // leaves *out as it is. 0 only for a missing out-argument.
  int getFormatVersion(CXString* out) const;
  int getNumberOfPages(u32* out);
  // The first sheet's thumbnail entry; 0 when it has none.
  int getImageDataStream(IDataStream** out) override;
  // Every sheet's information merged: author, description, keywords and
  // copyright each joined with line feeds, application, producer and title
  // with "; ", values repeated on other sheets taken once; the first
  // sheet's paper size; the first time texts; every font once. Sheets whose
  // descriptor cannot be read are left out.
  int getAllPagesInfo(CDWFInfo* out);

  // The decoded contents of the entry `name`.
  int getSubStream(const CXString& name, IDataStream** out);

 private:
  int recognise() override;
  int parseManifest();
  int parsePage(u32 page);
  // Parses `stream` into `info`; 1 when the whole of it parsed, or when
  // it is empty.
  static int parseXML(IDataStream* stream, CParseInfo* info);

  u8 m_major = 0;
  u8 m_minor = 0;
  u32 m_pageCount = 0;  // 0 until a manifest with ePlot sections was read
  std::vector<CXString> m_thumbnails;
  std::vector<CXString> m_descriptors;
  u32 m_currentPage = 0xFFFFFFFF;
  CDWFInfo m_pageInfo;
  CZipEntryList m_entries;
};

#endif  // DWF_READER_H
