// The vocabulary shared with the tools of an OPI server (an ImageServer
// installed on the same machine; the tools are run by HeliosTools.h): the
// record that describes one image and doubles as the layout tool's
// parameter record, the tables of image types, colour spaces,
// compressions, manager types and object types, the records built from the
// tools' output, and the two readers of that output.
//
// The tools' output comes from outside: it is read through the bounded
// reader (CByteReader.h) line by line, lines of at most 255 bytes (a longer
// line goes on as the next one), and nothing in it sizes anything.
// Compiled into the ImageServer processor and the OPI-server filter.

#ifndef HELIOS_UTILS_H
#define HELIOS_UTILS_H

#include <memory>
#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

class IDataStream;

inline constexpr u32 kheliosUnknownImageType = 0xFFFFFFFF;

// One image as the image-information tool reports it, and the parameters
// the layout tool receives.
struct tImageInfo {
  u32 columns = 0;  // as a layout parameter the pixel width asked for
  u32 rows = 0;
  double xResolution = 0;  // pixels per inch
  double yResolution = 0;
  u32 channels = 0;
  u32 bitsPerChannel = 0;
  u32 lastPage = 0;                         // the attribute LastPage: the number of pages
  u32 colorSpace = 0;                       // an index of the colour-space table
  u32 compression = 0;                      // an index of the compression table
  u32 imageType = kheliosUnknownImageType;  // an index of g_imageTypeMap
  // Layout parameters only.
  int32 useProfile = 0;
  int32 includeProfile = 0;
  int32 flipHorizontal = 0;
  int32 flipVertical = 0;
  int32 rotate = 0;  // degrees
  int32 pageNumber = 0;
  int32 quality = 0;  // 1 to 100
  double cropLeft = 0;
  double cropTop = 0;
  double cropRight = 0;
  double cropBottom = 0;
  int32 usePixelSize = 0;  // the size is given by columns and rows
  char profilePath[512] = {};
};

// One row of the image-type table.
struct tImageTypeEntry {
  const char* macType;
  const char* macCreator;
  const char* extension;
  const char* variant;
  const char* mimeType;
  u32 nameString;  // of the module's string resources; 0xFFFFFFFF none
  u32 index;       // the row's position, 0xFFFFFFFF for the last row
};

inline constexpr u32 kheliosImageTypeCount = 31;
extern const tImageTypeEntry g_imageTypeMap[kheliosImageTypeCount];

inline constexpr u32 kheliosCompressionCount = 13;
inline constexpr u32 kheliosColorSpaceCount = 18;

// The first row whose Macintosh type equals `name` ignoring case; false
// for an empty name or no match.
bool getImageTypeEntry(const char* name, const tImageTypeEntry** entry);
// The name of compression `compression` and of colour space `colorSpace`.
// REQUIRES: a valid index of the table.
const char* getComprString(u32 compression);
const char* getColorSpaceString(u32 colorSpace);

// Colour spaces of the table, by value.
enum : u32 {
  kheliosNone = 0,
  kheliosSpot,
  kheliosBilevel,
  kheliosGrayscale,
  kheliosIndexed,
  kheliosRGB,
  kheliosHSV,
  kheliosHLS,
  kheliosCMY,
  kheliosCMYK,
  kheliosMulti,
  kheliosDuotone,
  kheliosYCbCr,
  kheliosCIELab,
  kheliosCIEXYZ,
  kheliosCIELuv,
  kheliosCIEYxy,
  kheliosYCC
};
// Manager types.
enum : u32 { kheliosMgrItoc = 4, kheliosMgrImage = 5 };
// Object types.
enum : u32 { kheliosObjectImage = 1 };

class CBaseInfo {
 public:
  virtual ~CBaseInfo() = default;
  CXString fileType;
  CXString extension;
  CXString creator;
  CXString referenceID;
};

// One object of a document as the image-information tool lists it.
class CObjectInfo : public CBaseInfo {
 public:
  u32 columns = 0;
  u32 rows = 0;
  double xResolution = 0;
  double yResolution = 0;
  u32 channels = 0;
  u32 bitsPerChannel = 0;
  u32 lastPage = 0;
  u32 colorSpace = 0;
  u32 compression = 0;
  u32 imageType = kheliosUnknownImageType;
  u32 objectType = 0;  // 0 unknown
  u32 objectID = 0;
  CXString quality;
  CXString mainAccessMethod;
};

// A document: its own texts and its objects, in order.
class CDocInfo : public CBaseInfo {
 public:
  // A new empty object at the end, owned by the document; false (error
  // 1000) when memory runs out.
  virtual bool appendNewObject(CObjectInfo** object);
  virtual unsigned countObjects() const { return unsigned(m_objects.size()); }
  // False for an index past the end.
  virtual bool getIndObject(unsigned index, CObjectInfo** object) const;

 private:
  std::vector<std::unique_ptr<CObjectInfo>> m_objects;
};

// One manager (module) of the server as the server-information tool
// lists it.
class CMgr {
 public:
  u32 mgrType = 0;  // 0 unknown
  CXString scope;
  CXString fileSystem;
  CXString fileSpec;
  CXString fileCreator;
  CXString fileType;
  CXString fileTypeExtension;
};

class CHeliosInfo {
 public:
  virtual ~CHeliosInfo() = default;
  // As CDocInfo's objects.
  virtual bool appendNewMgr(CMgr** manager);
  virtual unsigned countMgrs() const { return unsigned(m_managers.size()); }
  virtual bool getIndMgr(unsigned index, CMgr** manager) const;

 private:
  std::vector<std::unique_ptr<CMgr>> m_managers;
};

// Reads the image-information tool's output into `info` (cleared first)
// and `doc`. True when the whole output was read; an empty or unreadable
// output gives false with nothing parsed.
bool parseImageInfo(IDataStream* output, tImageInfo* info, CDocInfo* doc);
// Reads the server-information tool's output into `info`; as above.
bool parseHeliosInfo(IDataStream* output, CHeliosInfo* info);

#endif  // HELIOS_UTILS_H
