// The document reader's image dictionaries and colour spaces (see
// PDFDoc.h). Colour spaces are read to the family the image pixmap
// converts from (gray, RGB, CMYK, Lab), with what it needs besides: the
// palette of an Indexed space, the ICC profile, and the calibration of
// CalGray, CalRGB and Lab.
//
// An Indexed space carries its hival and lookup table whatever its base,
// gray bases included: without them the palette indexes of such an image
// would pass for gray levels and the picture would come out wrong.
//
// Colour spaces nest (Indexed over ICCBased whose Alternate is another
// space, references at every level); each level counts towards
// kMaxNesting, so that a profile naming itself is refused.

#include <algorithm>

#include "PDFDoc.h"

namespace {

// The image dictionary being read.
struct tImageDictRefCon {
  CPDFImage* image;
  int isSoftMask;
  bool widthGiven;
  bool heightGiven;
  bool bitsGiven;
  bool colorSpaceGiven;
  tPDFObjID softMask;
};

// The profile dictionary of an ICCBased space.
struct tICCBasedRefCon {
  u32 components;
  bool alternateGiven;
  CPDFPos alternate;
};

// The family a device colour space's name gives; 0 for any other name.
u32 deviceFamily(const CPDFText& name) {
  if (name.equals("DeviceGray")) return kPDFColorGray;
  if (name.equals("DeviceRGB")) return kPDFColorRGB;
  if (name.equals("DeviceCMYK")) return kPDFColorCMYK;
  return 0;
}

// CalRGB, CalGray and Lab: their family; 0 for any other name.
u32 calibratedFamily(const CPDFText& name) {
  if (name.equals("CalGray")) return kPDFColorGray;
  if (name.equals("CalRGB")) return kPDFColorRGB;
  if (name.equals("Lab")) return kPDFColorLab;
  return 0;
}

int readICCBasedProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tICCBasedRefCon* state = static_cast<tICCBasedRefCon*>(refcon);
  if (key.equals("N")) return doc->readULong(&state->components);
  if (key.equals("Alternate")) {
    state->alternateGiven = true;
    state->alternate = doc->getPos();
  }
  return 1;
}

// A Separation's or DeviceN's alternate space: a name, or any other value
// skipped, which counts as DeviceGray.
int readAlternateName(CPDFDoc* doc, CPDFText* name) {
  int found = 0;
  if (!doc->startsWith("/", 0, &found)) return 0;
  if (found) return doc->readName(name);
  name->setChars("DeviceGray");
  return doc->skipValue();
}

}  // namespace

// ---- Image dictionaries

int CPDFDoc::readImageDictProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tImageDictRefCon* state = static_cast<tImageDictRefCon*>(refcon);
  CPDFImage* image = state->image;
  if (key.equals("Width")) return state->widthGiven = doc->readULong(&image->m_width);
  if (key.equals("Height")) return state->heightGiven = doc->readULong(&image->m_height);
  if (key.equals("BitsPerComponent")) return state->bitsGiven = doc->readULong(&image->m_bitsPerComponent);
  if (key.equals("ImageMask")) return doc->readBool(&image->m_imageMask);
  if (key.equals("Interpolate")) return doc->readBool(&image->m_interpolate);
  if (key.equals("ColorSpace")) return state->colorSpaceGiven = doc->readColorSpace(1, image);
  if (key.equals("Decode")) return doc->readDecodeArray(image);
  if (key.equals("Intent")) return doc->readName(&image->m_intent);
  if (key.equals("SMaskInData")) return doc->readInt(&image->m_softMaskInData);
  if (key.equals("Matte") && state->isSoftMask) image->m_matte = true;
  if (key.equals("SMask") && !state->isSoftMask) {
    // A soft mask that cannot be named is dropped, as one that cannot be
    // used is.
    if (!doc->readObjectID(&state->softMask, nullptr)) state->softMask = 0;
  }
  return 1;
}

int CPDFDoc::readImageDict(const tPDFObjID& id, int isSoftMask, CPDFImage* image) {
  CPDFDocLock lock(m_lock);
  const CPDFPos back = getPos();
  image->m_objectID = id;
  tImageDictRefCon state{image, isSoftMask, false, false, false, false, 0};
  int result = gotoObject(id) && parseDictionary(readImageDictProc, &state) && state.widthGiven && state.heightGiven &&
               (image->m_imageMask || (state.bitsGiven && state.colorSpaceGiven));
  if (result && image->m_colorKind == kPDFColorLab && !image->m_decodeGiven) {
    const double lab[6] = {0, 100, image->m_range[0], image->m_range[1], image->m_range[2], image->m_range[3]};
    std::copy(lab, lab + 6, image->m_decode);
    image->m_decodeGiven = 6;
  }
  if (result && state.softMask) readSoftMask(state.softMask, image);
  return setPos(back) && result;
}

void CPDFDoc::readSoftMask(const tPDFObjID& id, CPDFImage* image) {
  CPDFImageRef mask;
  // Only what the image pixmap can apply is kept: an 8-bit gray mask of
  // the image's own size. Any other leaves the image without one.
  if (readImageDict(id, 1, mask.get()) && mask->m_bitsPerComponent == 8 && mask->m_colorKind == kPDFColorGray &&
      mask->m_width == image->m_width && mask->m_height == image->m_height)
    image->setSoftMask(mask.release());
}

int CPDFDoc::readDecodeArray(CPDFImage* image) {
  CPDFDocLock lock(m_lock);
  int count = 0;
  if (!readFloatArray(image->m_decode, 8, &count)) return 0;
  image->m_decodeGiven = count;
  return 1;
}

int CPDFDoc::readFloatArray(double* values, int count, int* read) {
  CPDFDocLock lock(m_lock);
  int found = 0;
  *read = 0;
  if (!startsWith("[", 1, &found)) return 0;
  if (!found) {
    bool followed = false;
    const int result = followIfReference([&] { return readFloatArray(values, count, read); }, &followed);
    if (followed) return result;
    if (count < 1 || !readFloat(&values[0])) return 0;
    *read = 1;
    return 1;
  }
  for (;;) {
    if (!startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    if (*read < count) {
      if (!readFloat(&values[*read])) return 0;
      ++*read;
    } else if (!skipValue()) {
      return 0;
    }
  }
}

// ---- Colour spaces

int CPDFDoc::readCalColorSpaceProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CPDFImage* image = static_cast<CPDFImage*>(refcon);
  int read = 0;
  if (key.equals("WhitePoint")) return doc->readFloatArray(image->m_whitePoint, 3, &read);
  if (key.equals("BlackPoint")) return doc->readFloatArray(image->m_blackPoint, 3, &read);
  if (key.equals("Gamma")) {
    // One number stands for every component.
    if (!doc->readFloatArray(image->m_gamma, 3, &read)) return 0;
    if (read == 1) image->m_gamma[1] = image->m_gamma[2] = image->m_gamma[0];
    return 1;
  }
  if (key.equals("Matrix")) return doc->readFloatArray(image->m_matrix, 9, &read);
  if (key.equals("Range")) return doc->readFloatArray(image->m_range, 4, &read);
  return 1;
}

int CPDFDoc::readColorSpace(int isImageDict, CPDFImage* image) {
  CPDFDocLock lock(m_lock);
  CNesting nesting(this);
  unsigned char byte = 0;
  int found = 0;
  if (!nesting.allowed() || !skipBlanks(true) || !peekByte(&byte)) return 0;
  if (byte == '/') return readColorBase(0, image);
  if (byte != '[') return followReference([&] { return readColorSpace(isImageDict, image); });
  const CPDFPos array = getPos();
  CPDFText head;
  if (!startsWith("[", 1, &found) || !readName(&head)) return 0;
  if (head.equals("Indexed")) return readIndexedColorSpace(image);
  if (head.equals("ICCBased")) return readICCBasedStream(isImageDict, image);
  return setPos(array) && readColorBase(0, image);
}

int CPDFDoc::readColorBase(int inIndexed, CPDFImage* image) {
  CPDFDocLock lock(m_lock);
  CNesting nesting(this);
  unsigned char byte = 0;
  int found = 0;
  if (!nesting.allowed() || !skipBlanks(true) || !peekByte(&byte)) return 0;
  if (byte == '/') {
    CPDFText name;
    if (!readName(&name) || !deviceFamily(name)) return 0;
    image->m_colorKind = deviceFamily(name);
    return 1;
  }
  if (byte != '[') return followReference([&] { return readColorBase(inIndexed, image); });
  return startsWith("[", 1, &found) && readColorSpaceArray(inIndexed, 0, image);
}

int CPDFDoc::readColorSpaceArray(int inIndexed, int isImageDict, CPDFImage* image) {
  CPDFText head;
  int found = 0;
  if (!readName(&head)) return 0;
  if (head.equals("Separation")) return readSeparationColorSpaceParameters(inIndexed, image);
  if (head.equals("DeviceN")) return readDeviceNColorSpaceParameters(inIndexed, image);
  if (head.equals("ICCBased")) return readICCBasedStream(isImageDict, image);
  const u32 family = calibratedFamily(head);
  if (!family) return 0;
  image->m_colorKind = family;
  if (!parseDictionary(readCalColorSpaceProc, image)) return 0;
  if (family != kPDFColorLab) image->m_calibrationGiven = true;
  return startsWith("]", 1, &found) && found;
}

int CPDFDoc::readIndexedColorSpace(CPDFImage* image) {
  u32 hival = 0;
  int found = 0;
  if (!readColorBase(1, image) || !readULong(&hival) || hival > 0x7FFFFFFFu) return 0;
  image->m_hival = int32(hival);
  unsigned char byte = 0;
  if (!skipBlanks(true) || !peekByte(&byte)) return 0;
  // The lookup table keeps the bytes its stream or string holds, however
  // few: the image pixmap bounds its lookups.
  if (byte == '(' || byte == '<') {
    CPDFText table;
    if (!readByteString(true, &table) || !image->m_palette.newStream(0) ||
        (table.getLength() && !image->m_palette.appendPtr(table.getDataPtr(), table.getLength())))
      return 0;
  } else {
    tPDFObjID id = 0;
    if (!readObjectID(&id, nullptr)) return 0;
    const CPDFPos back = getPos();
    if (!readStream(id, &image->m_palette)) {
      // A reference to a string object.
      CPDFText table;
      const int result = gotoObject(id) && readByteString(true, &table) && image->m_palette.newStream(0) &&
                         (!table.getLength() || image->m_palette.appendPtr(table.getDataPtr(), table.getLength()));
      if (!result) return 0;
    }
    if (!setPos(back)) return 0;
  }
  return startsWith("]", 1, &found) && found;
}

int CPDFDoc::readICCBasedStream(int isImageDict, CPDFImage* image) {
  tPDFObjID id = 0;
  int found = 0;
  if (!readObjectID(&id, nullptr)) return 0;
  const CPDFPos back = getPos();
  int result = gotoObject(id) && readICCBasedColorSpace(image);
  // A profile that cannot be decoded leaves the image with its family only.
  if (result && isImageDict && !readStream(id, &image->m_iccProfile)) image->m_iccProfile.disposeData();
  return setPos(back) && result && startsWith("]", 1, &found) && found;
}

int CPDFDoc::readICCBasedColorSpace(CPDFImage* image) {
  tICCBasedRefCon state{0, false, CPDFPos()};
  if (!parseDictionary(readICCBasedProc, &state)) return 0;
  const CPDFPos back = getPos();
  if (state.alternateGiven && setPos(state.alternate) && readColorBase(0, image)) return setPos(back);
  switch (state.components) {
    case 1: image->m_colorKind = kPDFColorGray; break;
    case 3: image->m_colorKind = kPDFColorRGB; break;
    case 4: image->m_colorKind = kPDFColorCMYK; break;
    default: return 0;
  }
  return setPos(back);
}

int CPDFDoc::readSeparationColorSpaceParameters(int inIndexed, CPDFImage* image) {
  CPDFText alternate;
  int found = 0;
  if (!skipValue() || !readAlternateName(this, &alternate) || !skipValue() || !startsWith("]", 1, &found) || !found)
    return 0;
  const u32 family = inIndexed ? u32(kPDFColorGray) : deviceFamily(alternate);
  if (!family) return 0;
  image->m_colorKind = family;
  return 1;
}

int CPDFDoc::readDeviceNColorSpaceParameters(int inIndexed, CPDFImage* image) {
  CPDFText alternate;
  int found = 0;
  if (!skipValue() || !readAlternateName(this, &alternate) || !skipValue()) return 0;
  if (!startsWith("<<", 0, &found) || (found && !skipValue())) return 0;
  if (!startsWith("]", 1, &found) || !found) return 0;
  const u32 family = deviceFamily(alternate);
  image->m_colorKind = inIndexed || !family ? u32(kPDFColorGray) : family;
  return 1;
}
