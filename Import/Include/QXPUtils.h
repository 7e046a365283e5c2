// QXPUtils: what the QuarkXPress filter and the QuarkXPress document
// server's store share: the recognition of QuarkXPress files, and the
// information pack that a document object or the server delivers, turned
// into field values.
//
// The information pack is a record pack; every key is optional:
//   'LAYS' (top)    list of record packs, one per layout, holding the keys
//                   marked "layout"
//   'FONT' (top)    list of 'UChr' font names         -> g_fidFontNames
//   'SIZE' (layout) record of the longs 'WIDT', 'HEIG' (pixels) and 'HRES',
//                   'VRES' (pixels per inch)          -> width and height in
//                   inches, both resolutions
//   'CLRS' (layout) list of 'UChr' colour names       -> g_fidColorNames
//   'KWRD' (layout) list of 'UChr' keywords           -> g_fidKeywords
//   'TEXT' (layout) string                            -> g_fidDocumentText
//   'NPag' (layout) long, the number of pages         -> g_fidNumberOfPages
//   'CFIL' (layout) list of files: a 'UChr' path, or a record of 'Path'
//                   and the optional long 'Page' on which the file is
//                   placed                            -> g_fidContainedAssets
// "Layout" keys are read at the top of a pack without 'LAYS'. Lists joined
// into one field value are separated by "\r", file paths by "\n".
//
// Plain functions that keep no state; each returns a success flag.

#ifndef QXP_UTILS_H
#define QXP_UTILS_H

#include "OrvanGUID.h"

class CXString;
class IAssetAccess;
class IAssetInformation;
class IAssetStoreMgr;
class IPack;

// Whether the asset's data stream holds more than 14 bytes that begin
// 00 00, then "II" or "MM", then "XPR". With `acceptPages` 0 an access
// that offers IQXPAssetAccess (a page of a document, not the file) is
// refused first. On success *flagA (may be null) tells whether byte 7 is
// 'a' and *isQC (may be null) whether bytes 12 and 13 are "QC".
int isQXPAsset(IAssetAccess* asset, int acceptPages, int* flagA = nullptr, int* isQC = nullptr);

// Sets the fields of the information pack `pack` (null: nothing, 1) for
// layout `layout` (0, or a number past the pack's layouts: the first) and
// page `page` (0: every page) into `info`. The steps run in the order of
// the table above and stop at the first that fails (a key that is absent
// does not fail); the fields set before stay set. Referenced files are set
// only with a store manager, resolved as links of `asset`.
int setQXPInformationFromPack(IAssetAccess* asset, IAssetStoreMgr* manager, IPack* pack, unsigned layout,
                              unsigned page, IAssetInformation* info);

// The 'UChr' item at `index` of the list pack as text. An item of another
// type, or one that cannot be read, gives an empty text and 0; an empty
// 'UChr' item an empty text and 1.
int getIndListItemAsString(IPack* list, unsigned index, CXString* text);

// The non-empty items of the list pack joined with `separator`. The walk
// stops at the first item that cannot be read, and then answers 0 with the
// items joined so far.
int getStringListPackAsString(IPack* list, const char* separator, CXString* text);

// Whether `info` can take a value of `field`.
int canSetField(IAssetInformation* info, const _GUID& field);

// Sets the text field when `info` can take it; an empty text, or a field
// it cannot take, sets nothing and answers 1. 0 (error 1000 when memory
// runs short) when the copy or the store fails.
int setFieldString(IAssetInformation* info, const _GUID& field, const CXString& text);

// Hands the assets of `links` (CR- or LF-separated, resolved as links of
// `asset`) to the IReferencedAssets of `info`. An empty list sets nothing
// and answers 1; 0 when `info` offers no IReferencedAssets or the assets
// cannot be collected.
int setReferencedLinks(IAssetAccess* asset, IAssetStoreMgr* manager, const CXString& links, IAssetInformation* info);

#endif  // QXP_UTILS_H
