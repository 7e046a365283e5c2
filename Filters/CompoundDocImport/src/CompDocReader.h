// CCompDocReader: one compound file opened once for the compound-document
// filter. It reads the standard property sets of the root storage (summary
// information, document summary information, the user-defined
// properties) and the summary information's thumbnail, and hands out the
// format readers built on the same root storage.
//
// Every operation answers 1 or 0 and leaves its output as it was on 0; a
// record is reset only after a successful read. A property set is read
// only when its code page is known: 8-bit texts are converted with it,
// UTF-16 texts taken as they are.

#ifndef COMP_DOC_READER_H
#define COMP_DOC_READER_H

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "IStructStorage.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IPixmap;
class IStructPropertyStorage;
class CPropVariant;
class CMSWordReader;
class CMSExcelReader;
class CMSPowerPointReader;
class CFlashPixReader;
class CMSOutlookMsgReader;
class CMSVisioReader;

// A FILETIME (100-nanosecond units since 1601) the file does not hold.
inline constexpr u64 kCompDocNoFiletime = ~0ull;

// The values of the summary information; numbers -1 when absent.
struct tSummaryInfo {
  CXString title, subject, author, keywords, comments, templateName, lastAuthor, revisionNumber;
  // The total editing time is a duration; the others are dates.
  u64 totalEditingTime = kCompDocNoFiletime, lastPrinted = kCompDocNoFiletime, created = kCompDocNoFiletime,
      lastSaved = kCompDocNoFiletime;
  int pages = -1, words = -1, characters = -1;
  CXString creatingApplication;
  int security = -1;
};

// The values of the document summary information; counts -1 when absent.
struct tDocSummaryInfo {
  CXString category, presentationFormat;
  int lines = -1, paragraphs = -1, slides = -1, notes = -1, hiddenSlides = -1, multimediaClips = -1;
  // Built from the heading pairs and the part titles.
  CXString documentContents;
  CXString manager, company;
  int linksDirty = 0;
};

void initSummaryInfo(tSummaryInfo* info);
void initDocSummaryInfo(tDocSummaryInfo* info);

// One user-defined property.
class CUserProperty {
 public:
  enum : int { kNone = -1, kText = 0, kDate = 1, kInteger = 2, kBoolean = 3 };

  virtual ~CUserProperty() = default;

  // Equal names and texts (UTF-16 units), kinds and values.
  bool operator==(const CUserProperty& other) const;
  bool operator!=(const CUserProperty& other) const { return !(*this == other); }

  CXString name;
  int kind = kNone;
  CXString text;
  u64 date = kCompDocNoFiletime;
  int integer = -1;
  int boolean = 0;
};

class CCompDocReader {
 public:
  virtual ~CCompDocReader() = default;

  // Whether the compound-file check of the asset's header could be made;
  // *isStorage says whether it passed.
  static int isStorage(IAssetAccess* asset, int* isStorage);
  // The root storage's class ID.
  static int getGUID(IAssetAccess* asset, _GUID* clsid);

  // Opens the asset read-only and keeps its root storage.
  int initialize(IAssetAccess* asset);
  // The root storage with a reference added; 0 before initialize.
  int getRootStorage(IStructStorage** root);

  // The format readers on the root storage, initialised, the caller's to
  // delete. Each answers 0 while its reader is not part of this filter.
  int getWordReader(CMSWordReader** reader);
  int getExcelReader(CMSExcelReader** reader);
  int getPowerPointReader(CMSPowerPointReader** reader);
  int getFlashPixReader(CFlashPixReader** reader);
  int getOutlookMsgReader(CMSOutlookMsgReader** reader);
  int getVisioReader(CMSVisioReader** reader);

  int getSummaryInfo(tSummaryInfo* info);
  int getDocSummaryInfo(tDocSummaryInfo* info);
  // Appends every named property but "_PID_HLINKS", "_PID_GUID" and
  // "_PID_LINKBASE" (exactly so) in the set's order; 1 when the set could
  // be opened and listed.
  int getUserDefinedInfo(CListOf<CUserProperty>* list);
  // The summary information's thumbnail when it is a device-independent
  // bitmap (not a metafile or a PICT); the size asked for is not used.
  int getPixmapFromSummaryInfo(unsigned width, unsigned height, IPixmap** pixmap);
  // A bare device-independent bitmap (no file header) as a pixmap; 0 for
  // one whose rows the data cannot hold (256 times the data for a
  // compressed one).
  static int getPixmapFromDIBData(const u8* data, u32 size, IPixmap** pixmap);

 private:
  // The property set `fmtid` of the root storage and its code page.
  int openPropertySet(const _GUID& fmtid, CInterfacePtr<IStructPropertyStorage>& set,
                      tMultiByteEncoding* encoding) const;
  // The properties `ids` of the set `fmtid`, read in one call, and the
  // set's code page.
  int readPropertySet(const _GUID& fmtid, u32 count, const u32* ids, CPropVariant* values,
                      tMultiByteEncoding* encoding) const;

  CInterfacePtr<IStructStorage> m_root;
};

#endif  // COMP_DOC_READER_H
