// The names of a DCS 1.0 set that the main file's header gives: its title
// and the file names of its cyan, magenta, yellow and black plates, read
// from the DSC comments ("%%CyanPlate:", "%%PlateFile:", ...) and the
// Linotype comments ("%LINOCyanPlate:", ...).

#ifndef DCS_PLATE_HEADER_H
#define DCS_PLATE_HEADER_H

#include <string>

#include "IUnknown.h"

class IAssetAccess;

// The plates of a set, in the order of tDcsHeader::plates.
enum eDcsPlate : unsigned { kdcsCyan = 0, kdcsMagenta, kdcsYellow, kdcsBlack, kdcsPlateCount };

// Texts of up to 255 bytes, empty when the header names nothing.
struct tDcsHeader {
  std::string title;
  std::string plates[kdcsPlateCount];
};

// Reads the header of the asset's PostScript text, which starts at offset
// 0 with "%!PS" or at the offset a DOS EPS binary header gives, up to
// "%%EndComments" or the first line that is no comment. 0x80000008, the
// names left empty, for data that are no PostScript. No state is kept
// between calls: threads may scan files at once.
tResultCode readPostScriptHeader(IAssetAccess* asset, tDcsHeader* header);

#endif  // DCS_PLATE_HEADER_H
