// CInDesignUtils: what the InDesign filter and the InDesign page store read
// of an InDesign document without interpreting its page database: the
// document test, the scan of the contiguous objects for the embedded XMP
// packet, and the system's own InDesign information pack (a record pack
// with the page list, previews, sizes, texts and links), found in that XMP
// packet or, failing that, in the document's side-car metadata.
//
// The file layout the scan relies on is the one the XMP specification
// publishes for InDesign files (Import/doc/indesign_document.md gives the
// bytes): two 4096-byte master pages, the current one with the higher
// sequence number, then contiguous objects of a 32-byte header, a stream
// and a 32-byte trailer; an XMP object's stream is the packet preceded by
// its length. Every byte of the document is untrusted: a damaged file is
// "not found", never a crash.
//
// Operations answer 1 for success and 0 for failure unless stated. No
// state; any thread.

#ifndef C_IN_DESIGN_UTILS_H
#define C_IN_DESIGN_UTILS_H

#include "CXString.h"
#include "FourCharCode.h"
#include "IUnknown.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;
class IPack;

// Keys of the InDesign information pack and of its page packs.
inline constexpr u32 kInddPageListKey = "PagL"_4cc;       // list of page packs
inline constexpr u32 kInddDocumentJPEGKey = "SJPG"_4cc;   // 'Byte': JPEG of the document
inline constexpr u32 kInddPreviewJPEGKey = "JPGP"_4cc;    // 'Byte': JPEG; a page's preview
inline constexpr u32 kInddXMPPacketKey = "XAPD"_4cc;      // 'Byte': the document's XMP packet
inline constexpr u32 kInddPageNumberKey = "Pag#"_4cc;     // 'Long': page index from 0
inline constexpr u32 kInddWidthKey = "Wid "_4cc;          // 'Long': points
inline constexpr u32 kInddHeightKey = "Hei "_4cc;         // 'Long': points
inline constexpr u32 kInddTextKey = "DTxt"_4cc;           // text
inline constexpr u32 kInddPathLinksKey = "PLNK"_4cc;      // list of 'UChr' paths
// The key of the information pack inside a side-car metadata pack.
inline constexpr u32 kInddSideCarKey = "Indd"_4cc;

// The structure's GUIDs, as the bytes lie in the file.
inline constexpr u8 kInddMasterPageGUID[16] = {0x06, 0x06, 0xED, 0xF5, 0xD8, 0x1D, 0x46, 0xE5,
                                               0xBD, 0x31, 0xEF, 0xE7, 0xFE, 0x74, 0xB7, 0x1D};
inline constexpr u8 kInddObjectHeaderGUID[16] = {0xDE, 0x39, 0x39, 0x79, 0x51, 0x88, 0x4B, 0x6C,
                                                 0x8E, 0x63, 0xEE, 0xF8, 0xAE, 0xE0, 0xDD, 0x38};
inline constexpr u8 kInddObjectTrailerGUID[16] = {0xFD, 0xCE, 0xDB, 0x70, 0xF7, 0x86, 0x4B, 0x4F,
                                                  0xA4, 0xD3, 0xC7, 0x28, 0xB3, 0x41, 0x71, 0x06};
inline constexpr u32 kInddPageSize = 4096;
// An object's header and trailer; the XMP packet follows its length word.
inline constexpr u32 kInddObjectHeaderSize = 32;
inline constexpr u32 kInddObjectTrailerSize = 32;
inline constexpr u32 kInddXMPHeaderSize = kInddObjectHeaderSize + 4;

// Where the XMP packet of a document lies; all zero until one is found.
struct CXMPObjectData {
  u64 xmpOffset = 0;  // file offset of the packet
  u32 xmpLength = 0;
  u32 objectUID = 0;
  u32 objectClassID = 0;
  u32 headerSize = 0;   // bytes from the object's start to the packet (36)
  u32 trailerSize = 0;  // 32
};

class CInDesignUtils {
 public:
  CInDesignUtils() = delete;

  // Whether the data stream `fork` of `asset` starts as an InDesign
  // document: the master page GUID's first four bytes and "DOCUMENT" at
  // offset 16, or the older layout of words at fixed offsets ending in
  // "DOCUMENT" at offset 92. More than 128 bytes are needed.
  static int isInDesignAsset(IAssetAccess* asset, int fork);

  // Walks the contiguous objects after the pages of the current master
  // page and fills `out` with the last XMP object found (left as it was
  // when there is none). `endOffset` receives where the chain of objects
  // ends and `bigEndian` whether the object streams are big-endian; either
  // may be null. 0 for a stream of fewer than 8192 bytes, master pages
  // without their GUID, or a read failure during the walk (the two outputs
  // then untouched).
  static int parseStreamForXMP(IDataStream* stream, CXMPObjectData* out, unsigned long long* endOffset,
                               bool* bigEndian);

  // The document's XMP packet as a temporary asset of the asset-store
  // manager behind `host`, and its information pack (host order), each
  // handed out with a new reference when asked for (out pointer not null)
  // and found; an out pointer stays untouched otherwise. The pack is the
  // hexadecimal content of the packet's "...:OrvanMetadata" element, or
  // the 'Indd' pack of the side-car metadata of the TagMetaBridge module.
  static void getXMPAssetAndInDesignPack(IUnknown* host, IAssetAccess* document, IAssetAccess** xmpAsset,
                                         IPack** infoPack);

  // The 'PLNK' paths of a page pack, one per line (line feeds between
  // them). 0 when the list is missing or cannot be read.
  static int getPathLinksList(IPack* page, CXString* links);

  // The information pack in `xmp` (an XMP packet's bytes): the bytes of
  // the first ":OrvanMetadata>" element's hexadecimal content as a record
  // pack in stream order, converted to host order. 0 without that element
  // or when its content is no whole hexadecimal pack.
  static int readInfoPackFromXMP(IAssetAccess* xmp, IPack** infoPack);
};

// Context of xmpParseRecProc: the host whose asset-store manager makes the
// asset, and the asset found (one reference), null until then.
struct CXMPParseRefCon {
  IUnknown* host = nullptr;
  IAssetAccess* xmpAsset = nullptr;
};

// Record enumeration callback (IPack::enumerateRec): the first 'XAPD' item
// of type 'Byte' that begins with an XMP packet header becomes a temporary
// asset named "VlmPtr" in `context` (a CXMPParseRefCon) and ends the walk.
unsigned char xmpParseRecProc(unsigned key, unsigned type, unsigned size, const unsigned char* data, void* context,
                              unsigned char* more);

#endif  // C_IN_DESIGN_UTILS_H
