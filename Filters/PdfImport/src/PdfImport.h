// CPdfImport: the filter of PDF documents (the PdfImport plug-in, class
// CLSID_PDFFilter of PdfFilterClassID.h). Poppler reads the file
// (PdfDocument.h): the document information as pdfinfo gives it (title,
// author, subject, keywords, creator as the creating software, producer,
// creation and modification dates, page count, the first page's size,
// the version), the text of the first pages as the settings bound it
// (PdfImportSettings.h) with the word count of every page, and a
// thumbnail of the first page. Its previews show the pages one at a time
// (PdfPagesPixmap.h). The pages the PDF store hands out as assets are
// one-page documents and are read the same way.
//
// A file of the format that cannot be read whole keeps its record and gets
// a read problem (AssetInformationText.h): a file cut short or with a
// damaged cross-reference table or page tree (told by the PDF store's
// strict reader, PdfStructure.h, where poppler rebuilds them without a
// word), one poppler cannot open, pages poppler finds damaged, an
// encrypted document (whose text is not read) and one that needs a
// password (of which only the page count, page size and version are
// read). What poppler says goes to the filter's log, never to standard
// error (PopplerMessages.h).
//
// A page the PDF store hands out whose document is a file is read from
// that document, opened once for the document's record and its pages
// (PdfOpenDocuments.h), instead of from its one-page document: the same
// fields (its document information, one page, that page's size, text and
// picture) without poppler parsing a document for every page. The page's
// one-page document is still what tells that the asset is a PDF.
//
// The filter keeps no state beyond its base's and the documents it shares
// through PdfOpenDocuments.h and PdfPageTexts.h, so several cataloging
// threads may share it.

#ifndef PDF_IMPORT_H
#define PDF_IMPORT_H

#include <memory>
#include <optional>

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"
#include "PdfFilterClassID.h"
#include "PdfPageTexts.h"

class CPdfDocument;
class CPdfImportSettings;
class CPopplerMessages;
struct tPdfStructure;

// How a document's pages are read for one record.
struct tPdfPageReading {
  // The file named in the log.
  CXString subject;
  CPopplerMessages* messages = nullptr;
  // The only page's text, kept by its document's record; null to read it.
  tPdfPageText* given = nullptr;
  // The file under which the pages' texts are kept for the pages' own
  // records, when keepPages is set.
  tPdfFileIdentity file;
  bool keepPages = false;
  // The one page read, as a record of its own, when the document is the
  // page's host; none for every page of the document.
  std::optional<unsigned> onePage;
};

class CPdfImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CPdfImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr _GUID guid = CLSID_PDFFilter;

  CPdfImport();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;

  // The fields, text and thumbnail; a read problem for a file that is
  // damaged, encrypted or locked. 0, or 0x80000008 when the asset is not a
  // PDF document ("%PDF-" within its first 1024 bytes).
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap only (else 0x80000001): the first page fitted into `width`
  // x `height` (with either 0, at 72 dots per inch, at most
  // kPdfMaxPictureSide a side), answering IMultiPage for the others; one
  // reference in *preview. 0x80000008 for an asset that is no PDF, or
  // whose first page cannot be drawn.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset's data begin with a PDF header within their first
  // 1024 bytes. Asks with the thread's errors silenced.
  static bool isPdfData(IAssetAccess* asset);

 protected:
  ~CPdfImport() override = default;

 private:
  // Poppler's document of the asset: of its file, else of its data in
  // memory (kPdfMaxDataInMemory bytes at most), else of a temporary copy.
  // Null when poppler cannot open it.
  std::shared_ptr<CPdfDocument> openDocument(IAssetAccess* asset);
  // The identity of the asset's own file: false for data that are no file.
  bool fileIdentity(IAssetAccess* asset, tPdfFileIdentity* identity);
  // For a page of the PDF store whose document is a file: true, with the
  // file's identity and the page's index in it.
  static bool pageOfFile(IAssetAccess* asset, tPdfFileIdentity* file, unsigned* index);
  // The document of `file` for one reading: one given back earlier, else
  // opened now (what poppler says logged for `subject`); null when poppler
  // cannot open it or it needs a password.
  static std::shared_ptr<CPdfDocument> hostDocument(const tPdfFileIdentity& file, const CXString& subject);
  // Page `index` of the page's host `file` read as the record of the page
  // alone, its kept text taken; false, reading nothing, when the host
  // cannot be read or has no such page.
  bool readHostPage(const tPdfFileIdentity& file, unsigned index, const CXString& subject,
                    const CPdfImportSettings& settings, IAssetInformation* info);
  // The fields of a document poppler opened.
  void readDocument(const CPdfDocument& document, const CPdfImportSettings& settings, tPdfPageReading* reading,
                    IAssetInformation* info);
  // The text within the settings' budget and the words of every page;
  // a read problem for the first page poppler finds damaged. The pages
  // read are kept when the reading asks it.
  void readText(const CPdfDocument& document, const CPdfImportSettings& settings, tPdfPageReading* reading,
                IAssetInformation* info);
  // Page `index`'s text and what poppler said reading it (then logged).
  static tPdfPageText readPage(const CPdfDocument& document, unsigned index, tPdfPageReading* reading);
  // Page `index` drawn at the thumbnail's size.
  void readThumbnail(const CPdfDocument& document, unsigned index, IAssetInformation* info);
  // The page count, size and version of a file poppler did not read.
  void readStructure(const tPdfStructure& structure, IAssetInformation* info);
};

#endif  // PDF_IMPORT_H
