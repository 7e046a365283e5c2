// CQuarkDDSDocument: one QuarkXPress project (or QCD document) placed on a
// QuarkXPress document server for as long as the object is in use.
// `initialize` uploads the file under a new unique name; `close`, which
// also runs at the final release and in the destructor, asks the server to
// delete it again. In between the object answers from the server: the
// project information (fetched once and cached), page output in the
// server's formats, page pictures (CQuarkDDSPagePixmap shows them one
// after the other) and the text of its text boxes.
//
// Layouts and pages count from 1; in requests 0 names none. Results are 1
// for success and 0 for failure with the error recorded, unless said
// otherwise. One thread uses a document at a time.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_DOCUMENT_H
#define QUARK_SERVER_STORE_QUARK_DDS_DOCUMENT_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CURL.h"
#include "CXString.h"
#include "IPack.h"
#include "IPixmap.h"
#include "OrvanTypes.h"
#include "PtrReference.h"
#include "QuarkDDSOutputFormat.h"
#include "intf_IOptions.h"

class IAssetAccess;
class IDataStream;

class CQuarkDDSDocument : public COrvanTarget {
 public:
  CQuarkDDSDocument() = default;
  // `options` (may be null) go to the server's URL.
  explicit CQuarkDDSDocument(IOptions* options) : m_options(options) {}
  ~CQuarkDDSDocument() override;
  void OnFinalRelease() override;

  // Deletes an earlier upload, then uploads `file` to "http://" + `server`
  // (a host, optionally ":" and a port). An empty server gives 0 without
  // an error and sends nothing; a file that is no QuarkXPress project 0.
  virtual int initialize(const CXString& server, IAssetAccess* file);
  // The pages of all layouts.
  virtual int getPageCount(unsigned* count);
  // The layouts of the information ('LAYS'); 1 when it holds no list.
  virtual int getNumLayouts(unsigned* count);
  // Layout 0 is error 51012.
  virtual int getLayoutName(unsigned layout, CXString* name);
  // *count is 0 first; layout 0 is error 51012.
  virtual int getNumPages(unsigned layout, unsigned* count);
  // The server gives no page size: asks for the page's information and
  // answers 0 without writing the outputs.
  virtual int getImageSize(unsigned layout, unsigned page, double* width, double* height, double* resolution);
  // The information of one layout or page, asked of the document and then
  // of the project; a new pack the caller owns.
  virtual int getPageInformation(unsigned layout, unsigned page, IPack** out);
  // The whole project's information, cached, with one reference added.
  virtual int getInformation(IPack** out);
  // The server's rendering of a layout or page in `format` (see
  // QuarkDDSOutputFormat.h: the project itself only with page 0, a JPEG,
  // PNG or EPS only of one page; other values error 51012), `extraItem`
  // appended to the query, written into `out` from its start.
  virtual int savePageAsFormat(unsigned layout, unsigned page, tQuarkDDSOutputFormat format, const CXString& extraItem,
                               IDataStream* out);
  // The page as a new picture the caller owns: a PNG from the server, or
  // when that fails a JPEG, reduced toward the maxima when both are not 0.
  // A failure records no error.
  virtual int getPagePixmap(unsigned layout, unsigned page, unsigned maxWidth, unsigned maxHeight, IPixmap** out);
  // The layout and page of page `index` counted over all layouts from 1;
  // 0 without an error for index 0 or past the last page.
  virtual int getLayoutPageFromPageIndex(unsigned index, unsigned* layout, unsigned* page);
  // Deletes the upload; a second close sends nothing.
  virtual void close();
  // The server setting given to initialize; 1.
  virtual int getQuarkDDSServer(CXString* out);
  // The text of the selected layouts and pages, joined by carriage returns.
  virtual int getPageText(unsigned layout, unsigned page, CXString* text);
  virtual int getDocumentText(CXString* text);

  // Asks the server for its version; 1 with `serverVersion` set.
  int getServerInfo();
  // Uploads the file under a new name; the answer's header decides. An
  // upload that went out and then failed is deleted again (its error
  // kept); one that failed before anything was sent sends nothing more.
  int addFile(IAssetAccess* file);
  // "/getprojinfo/" (project not 0) or "/getdocinfo/" for the layout and
  // page.
  int getPageInformationLocal(unsigned layout, unsigned page, int project, IPack** out);

  // Decodes PNG (at its own size) or JPEG bytes from the stream's start;
  // 0 for anything else.
  static int getPixmapFromDataStream(IDataStream* data, unsigned maxWidth, unsigned maxHeight, IPixmap** out);

  const CXString& documentName() const { return m_documentName; }
  u32 serverVersion() const { return m_serverVersion; }
  u32 isQCD() const { return m_isQCD; }

 private:
  // The path of a request about the uploaded project: `prefix`, "qcd/"
  // for a QCD document, and the name. False while nothing is uploaded.
  bool projectPath(const char* prefix, CXString* path) const;
  // Asks the server to delete `m_documentName`; its answer is not checked
  // and the thread's pending error stays. REQUIRES: `m_serverURL` is set.
  void deleteUpload();
  // The 'LAYS' item of layout `layout` (from 1), with one reference.
  int layoutRecord(unsigned layout, IPack** record);

  CXString m_documentName;
  PtrReference<CURL> m_serverURL;
  CXString m_server;
  u32 m_serverVersion = 0;
  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IPack> m_information;
  u32 m_isQCD = 0;
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_DOCUMENT_H
