// CPowerPointDocument: one presentation held as an asset, for the parts of
// the PowerPoint plug-in that work with its slides through the
// presentation application. It finds or makes a local file for the asset
// (the asset itself, the file behind a multi-platform asset, or a wrapped
// temporary copy that is deleted with the document), starts the
// application once, opens the file in the mode an operation needs,
// forwards slide operations to the application wrapper (PowerPointApp.h)
// and writes a changed temporary file back to the asset. The slide list is
// read from the file itself by the binary reader, and asked of the
// application only when that fails.
//
// Without an application binding only the slide list, the file path and
// the accessors succeed; every operation that needs the application fails
// and leaves the document closed.
//
// Flags: 1 success, 0 failure. Operations marked "locked" hold the
// document's recursive lock for their whole run (0 when it cannot be
// taken); those named _alreadyLocked expect the caller to hold it. The
// application wrapper's g_lock is always taken after the document's lock.

#ifndef PPT_STORE_POWER_POINT_DOCUMENT_H
#define PPT_STORE_POWER_POINT_DOCUMENT_H

#include <memory>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CObjectHeap.h"
#include "CSlide.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "PowerPointApp.h"
#include "PtrReference.h"

class CPowerPointDocument : public virtual CObjectHeap {
 public:
  // A new document over `asset` (not null); `fileAccess` (an access whose
  // data is a local file holding the presentation) and `manager` (for
  // temporary copies) may be null. 1 with the document (one reference) in
  // `out`; 0 otherwise (error 1000 when memory runs out).
  static int newObject(IAssetAccess* asset, IAssetAccess* fileAccess, IAssetStoreMgr* manager,
                       CPowerPointDocument** out);

  CPowerPointDocument(const CPowerPointDocument&) = delete;
  CPowerPointDocument& operator=(const CPowerPointDocument&) = delete;

  // Keeps the three; fails when `asset` is null.
  int initialize(IAssetAccess* asset, IAssetAccess* fileAccess, IAssetStoreMgr* manager);
  // Closes the file in the application, quits an application this document
  // started, and lets go of the wrapper, the asset, the file access (and so
  // a temporary copy) and the manager.
  void reset() override;

  // Locked: the asset or the manager with one reference; 0 when none.
  int getAssetAccess(IAssetAccess** out);
  int getAssetStoreMgr(IAssetStoreMgr** out);
  // Locked: starts the application and asks its version; 1 whenever the
  // start succeeds (a failed query leaves `version` as it was).
  int getPowerPointVersion(double* version);
  // Locked, or with the lock held: the local file's path as a new UTF-16
  // text (freed with uStringDispose), finding the file access first when
  // none is held yet.
  int getFilePath(unsigned short** path);
  int getFilePath_alreadyLocked(unsigned short** path);
  // Takes the path under the lock, then asks the application outside it to
  // show the slide.
  int showSlide(long slide);
  // Locked: copies a slide (a source answering IPowerPointAssetAccess with
  // a host document) or a whole presentation (a source that is a binary
  // presentation) into this document, the new slide's record into `slide`
  // (may be null), and writes the file back.
  int copyFrom(IAssetAccess* source, CSlide* slide);
  // Locked, open for reading: the slide as a JPEG file at `path`, and the
  // slide's links, fonts, size (points) and texts.
  int getJPEG(const unsigned short* path, long slide);
  int getLinks(int slide, CXString* links);
  int getFontNames(int slide, CXString* names);
  int getSize(int slide, double* height, double* width);
  int getSlideTextInfo(int slide, CXString* text, CXString* notes);
  // Locked, open for writing: deletes the slide, saves and writes back.
  int deleteSlide(long slide);
  // Locked, open for reading: the slide as a presentation file at `path`.
  int createSlideAsFile(long slide, const unsigned short* path);
  // Locked: the slide records in presentation order, from the binary
  // reader, else from the application (the list is emptied first).
  int getSlideIDs(CListOf<CSlide>* slides);
  // getSlideIDs, then one label per slide appended to `labels`:
  // "n. <Slide> n" for n from 1, <Slide> the module's string 116.
  int getSlideLists(CListOf<CSlide>* slides, CListOf<CXString>* labels);

  // Starts the application once (the wrapper object stays for the next
  // try when the start fails).
  int startPowerPoint_alreadyLocked();
  // Opens the file in `mode` unless an opening serves it: a mode-0 opening
  // serves both modes, a mode-1 opening only mode 1; another opening is
  // closed first.
  int openDocument_alreadyLocked(int mode);

 protected:
  CPowerPointDocument();
  ~CPowerPointDocument() override;

 private:
  // The file access found for the asset (Algorithms of getFilePath).
  int findFileAccess_alreadyLocked();
  // Writes the file access's data into the asset when they differ.
  int writeBack_alreadyLocked();
  // The document and slide identifier a copy takes from `source`.
  int sourceDocumentOf(IAssetAccess* source, PtrReference<CPowerPointDocument>* document, long* slideId);
  // Opens the document in `mode` and runs `call` on the wrapper under the
  // lock; 1 when it gives a result that is not negative.
  template <class Call>
  int withOpenDocument(int mode, Call call);

  CInterfacePtr<IAssetAccess> m_asset;
  CInterfacePtr<IAssetAccess> m_fileAccess;
  std::unique_ptr<CPowerPoint> m_application;
  u8 m_started = 0;
  u8 m_open = 0;
  u8 m_openMode = 1;
  CCthRecursiveLock m_lock;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // PPT_STORE_POWER_POINT_DOCUMENT_H
