// The header of an EPS or Illustrator file as the EPS operations use it:
// the Document Structuring Convention comments and the private comments of
// the applications that write such files, read by epsGetInfo into an
// epsInfoRec.
//
// The parse reads only the header: it stops at the 21st line that is not
// a comment (unless asked to scan to the end) and never reads at or behind
// the start of the first plate of a DCS 2.0 file.
//
// The document's own values (its title, creator, creation date, for whom
// it was made, page count, bounding box and needed fonts) are those of its
// header comments, as the Document Structuring Conventions have them: the
// first of each in the header, which ends at "%%EndComments" or at the
// first line that is no comment; a value the header defers with
// "(atend)" comes from the trailer, behind the last "%%Trailer" line (read
// from the end of the section when the parse stops before it). The same
// comments of documents, fonts, procedure sets and files embedded between
// their "%%Begin" and "%%End" lines, and those of the body, are not the
// document's.

#ifndef FLT_EPS_H
#define FLT_EPS_H

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "OrvanTypes.h"

class CPSData;

// Colour classes.
enum : u32 { kepsBlackAndWhite = 0, kepsGreyscale = 1, kepsColor = 2 };
// DCS kinds: an ordinary file, a DCS file, a DCS file marked the Linotype way.
enum : u32 { kepsNoDCS = 1, kepsDCS = 2, kepsLinoDCS = 3 };
// Colour-usage kinds.
enum : u32 { kepsUsageUnknown = 0, kepsUsageBitmap, kepsUsageGrey, kepsUsageRGB, kepsUsageCMYK, kepsUsageLab };
// The plates of a DCS 2.0 file, in the order of epsInfoRec's plate fields.
enum : unsigned { kepsCyanPlate = 0, kepsMagentaPlate, kepsYellowPlate, kepsBlackPlate, kepsPlateCount };

// Texts are length-prefixed: a length byte and up to 255 bytes. Name lists
// are memory handles (ommMemory.h) holding such texts one after another,
// with the count beside each; an empty list is a handle of size 0.
struct epsInfoRec {
  double width = 0;  // of the page, in inches: the bounding box's width / 72
  double height = 0;
  double horizontalResolution = 0;  // dots per inch
  double verticalResolution = 0;
  u32 colorClass = kepsBlackAndWhite;
  u8 postScriptVersion[256] = {};
  u8 epsfVersion[256] = {};
  u32 dcsKind = kepsNoDCS;
  u8 creator[256] = {};
  u8 copyright[256] = {};
  // %%Title, %%For (whom the document was made for) and %%CreationDate as
  // written; empty when the header has none.
  u8 title[256] = {};
  u8 forWhom[256] = {};
  u8 creationDate[256] = {};
  // %%Pages; -1 when the header gives none.
  int32 pageCount = -1;
  u32 customColorCount = 0;
  unsigned char** customColors = nullptr;
  u32 fontCount = 0;
  unsigned char** fonts = nullptr;
  u32 requiredFileCount = 0;
  unsigned char** requiredFiles = nullptr;
  u8 iccProfileName[256] = {};
  unsigned char** iccProfile = nullptr;
  unsigned char** photoshopResources = nullptr;  // or none
  u32 colorUsage = kepsUsageUnknown;
  // From the start of the "%BeginPhotoshop:" line to behind its end line.
  u64 photoshopBlockOffset = 0;
  u64 photoshopBlockLength = 0;
  u64 xmpOffset = 0;
  u64 xmpLength = 0;
  // The "%begin_xml_packet:" and "%end_xml_packet" lines; 0 when absent.
  u64 xmlBeginLineOffset = 0;
  u64 xmlEndLineOffset = 0;
  // Filled by the filter after the parse.
  CInterfacePtr<IFilterMgr> filterMgr;
  CInterfacePtr<IAssetStoreMgr> assetStoreMgr;
  CInterfacePtr<IAssetAccess> assetAccess;
  u64 plateOffset[kepsPlateCount] = {};
  u64 plateLength[kepsPlateCount] = {};
  // Set by the caller before the parse: read comments to the end of the
  // data, not only up to the 21st body line.
  u32 scanToEnd = 0;

  epsInfoRec() = default;
  epsInfoRec(const epsInfoRec&) = delete;
  epsInfoRec& operator=(const epsInfoRec&) = delete;
};

// Parses the file `reader` reads into `info`: everything is cleared first
// except the interface pointers and the scan-to-end flag. 0 on success,
// when `info` owns its handles until epsDisposeInfo; 0x80000008 on
// failure, when it holds none. Error 37 is raised for a file that is no
// PostScript (no "%!PS-Adobe-" on its first line) and for a DOS EPS header
// without a PostScript section.
tResultCode epsGetInfo(CPSData* reader, epsInfoRec* info);
// Frees the five handles and releases the three interfaces.
void epsDisposeInfo(epsInfoRec* info);
// A version as text: "%x.%1.1x" of the major byte and the first minor
// digit, and the second minor digit when it is not 0 (0x0300 is "3.0",
// 0x0201 "2.01"). Version 0 writes an empty text. `text` has `size` bytes,
// length-prefixed.
void version2Str(u16 version, u8* text, unsigned size);
// Appends the length-prefixed `name` to the list in `handle`: 1 when
// appended; empty names and names the list holds are not.
int appendNameToHandle(const u8* name, unsigned char** handle);

// Closes the reader and frees the record's buffers when an operation
// ends, whichever way.
class CEpsParseScope {
 public:
  CEpsParseScope(CPSData* reader, epsInfoRec* record) : m_reader(reader), m_record(record) {}
  ~CEpsParseScope();
  CEpsParseScope(const CEpsParseScope&) = delete;
  CEpsParseScope& operator=(const CEpsParseScope&) = delete;

 private:
  CPSData* const m_reader;
  epsInfoRec* const m_record;
};

#endif  // FLT_EPS_H
