// The camera raw filter's format rows and the choice of a file's row
// (RawFormats.h).

#include "raw/RawFormats.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// A maker's row: the pieces of the Make tag of its TIFF raws (null
// after the last) and the other container its raws come in.
struct tMakerRow {
  const char* makes[4];
  tRawContainer container;
};

constexpr tRawContainer kTiffOnly = tRawContainer::kTiff;

const tMakerRow kRows[kRawFormatCount] = {
    {{}, kTiffOnly},                               // DNG
    {{"canon"}, tRawContainer::kCr3},              // and CRW, below
    {{"nikon"}, kTiffOnly},                        //
    {{"sony"}, kTiffOnly},                         //
    {{"fujifilm"}, tRawContainer::kRaf},           //
    {{"olympus"}, tRawContainer::kOrf},            //
    {{"panasonic"}, tRawContainer::kRw2},          //
    {{"pentax", "ricoh", "asahi"}, kTiffOnly},     //
    {{"samsung"}, kTiffOnly},                      //
    {{"sigma"}, tRawContainer::kX3f},              //
    {{"hasselblad", "imacon"}, kTiffOnly},         //
    {{"phase one"}, tRawContainer::kIiq},          //
    {{"leaf"}, kTiffOnly},                         //
    {{"minolta", "konica"}, tRawContainer::kMrw},  //
    {{"kodak"}, kTiffOnly},                        //
    {{"epson"}, kTiffOnly},                        //
    {{"mamiya"}, kTiffOnly},                       //
    {{"leica"}, tRawContainer::kRw2},              //
    {{}, kTiffOnly},                               // the other makers
};

constexpr unsigned kCanon = 1, kPanasonic = 6, kLeica = 17;

// The extensions of raws that the first bytes do not tell: those without
// a header, which LibRaw knows by their size, and those of containers the
// signature does not name (ARRI, Phantom CINE, QuickTake, Sinar IA).
const char* const kHeaderlessExtensions[] = {
    "dng", "cr2",  "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "raf", "orf", "rw2", "pef", "srw",
    "x3f", "3fr",  "fff", "iiq", "mos", "mrw", "kdc", "dcr", "erf", "mef", "rwl", "raw", "ari", "bay",
    "bmq", "cine", "cs1", "dc2", "dcs", "drf", "ia",  "k25", "kc2", "mdc", "pxn", "qtk", "rdc", "sti"};

// The row of the maker that the lower-case Make text names; the other
// makers' row when it names none of them.
unsigned rowOfMake(const std::string& make) {
  for (unsigned row = kRawFormatDng + 1; row < kRawFormatOtherMakers; ++row) {
    for (const char* piece : kRows[row].makes) {
      if (piece && make.find(piece) != std::string::npos) return row;
    }
  }
  return kRawFormatOtherMakers;
}

// The row of a non-TIFF container when a single maker makes it.
unsigned rowOfContainer(tRawContainer container) {
  if (container == tRawContainer::kCrw) return kCanon;
  for (unsigned row = 0; row < kRawFormatCount; ++row) {
    if (kRows[row].container == container) return row;
  }
  return kRawFormatOtherMakers;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isHeaderlessExtension(const std::string& name) {
  const std::string extension = lowerCase(name);
  return std::any_of(std::begin(kHeaderlessExtensions), std::end(kHeaderlessExtensions),
                     [&](const char* known) { return extension == known; });
}

}  // namespace

const tFilterFormatEntry g_rawFormatEntries[kRawFormatCount] = {
    {"dng", 200, "", "", "image/x-adobe-dng"},
    {"cr2/cr3/crw", 201, "", "", "image/x-canon-cr2"},
    {"nef/nrw", 202, "", "", "image/x-nikon-nef"},
    {"arw/srf/sr2", 203, "", "", "image/x-sony-arw"},
    {"raf", 204, "", "", "image/x-fuji-raf"},
    {"orf", 205, "", "", "image/x-olympus-orf"},
    {"rw2", 206, "", "", "image/x-panasonic-rw2"},
    {"pef", 207, "", "", "image/x-pentax-pef"},
    {"srw", 208, "", "", "image/x-samsung-srw"},
    {"x3f", 209, "", "", "image/x-sigma-x3f"},
    {"3fr/fff", 210, "", "", "image/x-hasselblad-3fr"},
    {"iiq", 211, "", "", "image/x-phaseone-iiq"},
    {"mos", 212, "", "", "image/x-leaf-mos"},
    {"mrw", 213, "", "", "image/x-minolta-mrw"},
    {"kdc/dcr", 214, "", "", "image/x-kodak-dcr"},
    {"erf", 215, "", "", "image/x-epson-erf"},
    {"mef", 216, "", "", "image/x-mamiya-mef"},
    {"rwl", 217, "", "", "image/x-leica-rwl"},
    {"raw", 218, "", "", "image/x-dcraw"},
};

bool rawMayBeFormat(const tRawSignature& signature, const std::string& extension, unsigned index) {
  switch (signature.container) {
    case tRawContainer::kNone:
      return false;
    case tRawContainer::kTiff:
      if (!signature.sensorData) return false;
      return index == (signature.dng ? kRawFormatDng : rowOfMake(signature.make));
    case tRawContainer::kRw2:
      return index == kPanasonic || index == kLeica;
    case tRawContainer::kOther:
      return index == kRawFormatOtherMakers && isHeaderlessExtension(extension);
    default:
      return index == rowOfContainer(signature.container);
  }
}

unsigned rawFormatOfOpened(const tRawSignature& signature, const std::string& librawMake) {
  switch (signature.container) {
    case tRawContainer::kTiff:
      return signature.dng ? kRawFormatDng : rowOfMake(signature.make);
    case tRawContainer::kRw2:
      return rowOfMake(lowerCase(librawMake)) == kLeica ? kLeica : kPanasonic;
    default:
      return rowOfContainer(signature.container);
  }
}

const char* rawMimeTypeOf(unsigned index, tRawContainer container) {
  if (container == tRawContainer::kCr3) return "image/x-canon-cr3";
  if (container == tRawContainer::kCrw) return "image/x-canon-crw";
  return g_rawFormatEntries[index].formatIdentifier;
}
