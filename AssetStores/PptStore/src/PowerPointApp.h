// CPowerPoint: the one interface through which the PowerPoint plug-in
// drives a presentation application to create, open, inspect, edit and
// save binary presentations, and the test whether an asset is a binary
// presentation, which needs no application.
//
// The application is the platform's office service (COfficeService.h),
// bound in PowerPointAppOverOffice.cpp. Where the service is missing or
// turned off every application operation answers the failure its callers
// are written to survive (flags 0, result codes 0x80000008, outputs
// untouched; QuitApp and SaveAs with nothing open answer 1), and the
// callers' failure paths are the ones that run.
//
// g_lock: every application operation takes it, and holds it but while
// it waits on the service, which serialises each of its instances itself.
//
// Slide arguments: the slide operations of the open presentation and
// CreateSlideAsFile, CheckSlide, DeleteSlide and CopySlide take a slide
// identifier as the file's own slide list gives it (CMSPowerPointReader),
// -1 for the whole presentation (its first slide's size, every slide's
// texts, fonts and links); GetJPEG and ShowSlide take the slide's 1-based
// position. Changes are made on a copy and written over the file whole.
//
// Two result conventions: a flag (non-zero success, 0 failure, also when
// g_lock cannot be taken) and a result code (0 or positive success,
// 0x80000008 failure). Paths are NUL-terminated UTF-16 texts unless the
// argument is a CXString. Every application operation but IsRunning and
// ConvertPresentation takes g_lock.

#ifndef PPT_STORE_POWER_POINT_APP_H
#define PPT_STORE_POWER_POINT_APP_H

#include <string>
#include <vector>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CListOf.h"
#include "CSlide.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IUnknown.h"

// The target format of SaveAs and ConvertPresentation.
typedef int32 tPPSaveAsFormat;
// By the target's extension (.ppt, .pps, .pot, .pptx, .ppsx, .odp, .pdf),
// a binary presentation when it has none of them.
constexpr tPPSaveAsFormat kPPSaveAsByExtension = 0;
constexpr tPPSaveAsFormat kPPSaveAsPresentation = 1;  // .ppt
constexpr tPPSaveAsFormat kPPSaveAsShow = 2;          // .pps
constexpr tPPSaveAsFormat kPPSaveAsOpenXML = 3;       // .pptx
constexpr tPPSaveAsFormat kPPSaveAsOpenDocument = 4;  // .odp
constexpr tPPSaveAsFormat kPPSaveAsPDF = 5;           // .pdf

// Serialises every call into the application across all wrapper objects
// and threads; recursive, so an operation may call another. Callers that
// hold a document's lock take it after that lock.
extern CCthRecursiveLock g_lock;

// The module error of CopySlide with the same source and target file.
constexpr int kPowerPointSameFileError = 26;

class CPowerPoint {
 public:
  CPowerPoint() = default;
  CPowerPoint(const CPowerPoint&) = delete;
  CPowerPoint& operator=(const CPowerPoint&) = delete;
  virtual ~CPowerPoint() = default;

  // 1 when the asset's data is a binary presentation: a compound file whose
  // root class is one of the presentation classes, or, with
  // `checkSignature` non-zero and a root class that is null or unreadable,
  // data of more than 8 bytes that starts with the compound-file signature
  // or 0x0BADDEED00000003. 0 otherwise, and when the data cannot be read.
  static int isPowerPoint(IAssetAccess* asset, int checkSignature);

  // The application takes the calls below until QuitApp: 0 when it cannot
  // (COfficeService::available). The suite itself starts on the first call
  // that needs it.
  int StartApp();
  // The application is let go; callers ignore the result.
  int QuitApp();
  // Whether the application runs (takes no lock).
  int IsRunning();
  // The application's version as text, and read as a decimal number (fails
  // for a null pointer); on failure the output is left as it was.
  int GetVersion(CXString* version);
  int GetVersion(double* version);
  // The version as a number, -1 when unknown.
  int GetVersion();

  // Opens the file for the slide calls below: mode 1 for reading, mode 0
  // before slides are deleted and saved.
  int Open(const unsigned short* path, int mode);
  int Save();
  // Writes the open presentation to another file in `format`.
  int SaveAs(const CXString& path, tPPSaveAsFormat format, int flag);
  int Close();

  int GetSlideCount(long* count);
  // The slide records of the open presentation in presentation order; the
  // list is left as it was on failure.
  int GetSlideIDs(CListOf<CSlide>* slides);
  int DeleteSlide(long slide);
  int CheckSlide(const unsigned short* path, long slide, long* result);
  // Shows that slide of that file.
  int ShowSlide(const unsigned short* path, long slide);

  // Result codes, for a slide of the open presentation.
  tResultCode GetSlideTextInfo(int slide, CXString* text, CXString* notes);
  // Writes the slide as a JPEG file at `path`.
  tResultCode GetJPEG(const unsigned short* path, long slide);
  // Height and width in points, in this order.
  tResultCode GetSize(int slide, double* height, double* width);
  tResultCode GetFontNames(int slide, CXString* names);
  // The files the slide links to.
  tResultCode GetLinks(int slide, CXString* links);

  // Writes one slide of the document at `documentPath` as a presentation
  // file at `targetPath` (callers read bit 0).
  int CreateSlideAsFile(const unsigned short* documentPath, long slide, const unsigned short* targetPath);
  // Appends a slide that shows the picture to the presentation file,
  // placed by the placement codes and the margins (inches, or percent when
  // `percent` is 1) and scaled down or up to fit as the flags allow; the
  // insert flag is 1 when the picture stays beside the presentation.
  int AddImageSlide(const unsigned short* presentation, const unsigned short* picture, int insert, int scaleDown,
                    int scaleUp, u8 horizontal, u8 vertical, float left, float right, float top, float bottom,
                    int percent);
  tResultCode AddObjectSlide(long slide, const unsigned short* path, const unsigned short* objectPath);
  // Writes a presentation without slides at `path`.
  int NewEmptyPresentation(const unsigned short* path);
  // Writes the presentation at `source` to `target` in `format` (takes no
  // lock).
  int ConvertPresentation(const CXString& source, const CXString& target, tPPSaveAsFormat format);
  // Appends the slide `slide` of the source file (0: the whole
  // presentation) to the target file, its shapes and notes on a new slide
  // in the target's design, and the new slide's record goes to `newSlide`
  // when it is not null. The office suite neither moves linked media
  // (`mediaFolder`) nor carries the source design over (`retainDesign`).
  // The same file as source and target fails with module error 26, before
  // the lock is taken.
  int CopySlide(long slide, const unsigned short* sourcePath, const unsigned short* targetPath,
                const CXString& mediaFolder, int insert, int retainDesign, const CXString& text, CSlide* newSlide);

 private:
  // What the office suite reads of one slide of the open presentation.
  struct tSlideFacts {
    double width = 0, height = 0;  // points
    CXString text, notes, fonts, links;
  };

  // The facts of the open presentation's slides, asked once per opening;
  // the service is called with `guard` (on g_lock) let go.
  bool describe(CCthLockGuard<CCthRecursiveLock>& guard);
  // The 0-based position of the slide `id` in `slides`, -1 when absent.
  static long positionOf(const std::vector<CSlide>& slides, long long id);
  // The slides of the open presentation that are not deleted.
  std::vector<CSlide> keptSlides() const;
  // Writes the open presentation without its deleted slides to `target`.
  bool writeKept(CCthLockGuard<CCthRecursiveLock>& guard, const std::string& target, tPPSaveAsFormat format);

  bool m_started = false;
  std::string m_path;                // the open presentation, empty when none
  std::vector<CSlide> m_slides;      // its slides as the file lists them
  std::vector<bool> m_deleted;       // per slide: deleted since it was saved
  std::vector<tSlideFacts> m_facts;  // per slide, empty until described
};

#endif  // PPT_STORE_POWER_POINT_APP_H
