// The natives of com/orvan/velmora/Pixmap: image work for Java code on
// thumbnail packs (uthThumbnail.h) carried as JPacks, on JPEG and PNG file
// bytes and on assets. Thumbnails become JPEG or PNG files fitted to a size
// and rotated (PixmapRendering.h), with transparency flattened over the
// session's grid for JPEG; JPEGs are rotated and levelled; JPEG and PNG
// files are wrapped as packs; an asset's image facts come from its filters
// and its preview becomes an uncompressed pack. No native keeps state
// between calls. Relies on the base library's pixel maps and coders
// (CPixelMap.h, jpegUtils.h, pngUtils.h), the components' packs and memory
// pixmaps (comsComponentsFactory.h) and the class library's sessions,
// preferences and assets.

#include <jni.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "Asset.h"
#include "CAppEnv.h"
#include "CApplicationPreferences.h"
#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CMemoryAssetInformation.h"
#include "CPixelMap.h"
#include "CPreferences.h"
#include "CStdArray.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "CommHdlOwner.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "HandleBytes.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "IPack.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InputDataStream.h"
#include "JavaFrame.h"
#include "OutputDataStream.h"
#include "PixmapRendering.h"
#include "VelmoraClasses/CDataStream.h"
#include "VelmoraSession.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "jpegUtils.h"
#include "ommMemory.h"
#include "pngUtils.h"
#include "uerErrors.h"
#include "uthThumbnail.h"

namespace {

using velmoraclasses::CDataStream;

// The resolutions of a pixmap pack, in pixels per inch ('Dble').
constexpr u32 kKeyHorizontalResolution = "THRs"_4cc;
constexpr u32 kKeyVerticalResolution = "TVRs"_4cc;

constexpr int kGray = 1;
constexpr int kColor = 2;

// ---- Packs

int newPack(IPack** out) { return !comFailed(createRecPackInstance(out)); }

int putLongs(IPack* pack, std::initializer_list<std::pair<u32, int>> items) {
  for (const auto& [key, value] : items)
    if (comFailed(pack->putLong(key, value))) return 0;
  return 1;
}

// The resolutions that say something: a density of 1 or less is none.
int putResolutions(IPack* pack, double horizontal, double vertical) {
  return (horizontal <= 1.0 || !comFailed(pack->putDouble(kKeyHorizontalResolution, horizontal))) &&
         (vertical <= 1.0 || !comFailed(pack->putDouble(kKeyVerticalResolution, vertical)));
}

int putBytes(IPack* pack, unsigned char* bytes, u32 count) {
  return !comFailed(pack->putByteArray(kuthKeyData, bytes, count));
}

// ---- Thumbnails to files

// The grid of the session's application preferences; without a session
// transparency goes onto white.
int transparencyGridOf(JNIEnv* env, jobject jsession, tTransparencyGrid* grid) {
  if (!jsession) return 1;
  CVelmoraSession* session = nullptr;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CApplicationPreferences> application;
  int used = 0;
  if (!getCVelmoraSessionFromVelmoraSession(env, jsession, &session) || !session ||
      !session->getPreferences(&preferences) || !preferences->getApplicationPreferences(&application) ||
      !application->getUseThumbnailTransparencyGrid(&used))
    return 0;
  if (!used) return 1;
  unsigned short size = 0;
  if (!application->getThumbnailTransparencyGridSize(&size) ||
      !application->getTransparencyPattern(&grid->first, &grid->second))
    return 0;
  grid->size = size;
  return 1;
}

// The pack decoded at the size, with the component pack released as soon
// as its pixels are out.
int decodePack(JNIEnv* env, jobject jpack, jint size, CPixelMap* map) {
  CInterfacePtr<IPack> pack;
  return to_IPack(env, jpack, &pack) && jcDecodeThumbnail(pack, u32(size), map);
}

int jpegArrayOf(JNIEnv* env, CPixelMap* map, jint quality, jbyteArray* out) {
  CommHdlOwner encoded;
  return ommNewHdl(0, 0, encoded.out()) && map->pixelMapToJPEG(jcJPEGQuality(quality), encoded.get()) &&
         jcByteArrayOfHandle(env, encoded.get(), out);
}

jbyteArray JNICALL JNI_Pixmap_getAsJPEG1(JNIEnv* env, jclass, jobject session, jobject pack, jint size, jint rotation,
                                         jint quality) {
  return jcNativeCall<jbyteArray>(env, [&](jbyteArray* out) {
    tTransparencyGrid grid;
    CPixelMap map;
    return transparencyGridOf(env, session, &grid) && decodePack(env, pack, size, &map) &&
                   jcFitAndRotate(&map, u32(size), kjcOneBitToGray, rotation) && jcFlattenTransparency(&map, grid) &&
                   jpegArrayOf(env, &map, quality, out)
               ? 1
               : 0;
  });
}

jbyteArray JNICALL JNI_Pixmap_getAsPNG1(JNIEnv* env, jclass, jobject pack, jint size, jint rotation) {
  return jcNativeCall<jbyteArray>(env, [&](jbyteArray* out) {
    CPixelMap map;
    CommHdlOwner encoded;
    return decodePack(env, pack, size, &map) && jcFitAndRotate(&map, u32(size), kjcOneBitKept, rotation) &&
                   ommNewHdl(0, 0, encoded.out()) && map.pixelMapToPNG(encoded.get()) &&
                   jcByteArrayOfHandle(env, encoded.get(), out)
               ? 1
               : 0;
  });
}

// ---- JPEG files

// Receives the encoder's output for a session stream.
int outputProc(void* data, unsigned size, void* stream) { return static_cast<CDataStream*>(stream)->write(data, size); }

// The whole stream decoded as JPEG; its bytes are gone before the caller
// goes on.
int decodeStream(CDataStream* stream, CPixelMap* map) {
  u64 size = 0;
  if (!stream->getSize(&size) || size > UINT32_MAX) return 0;
  std::vector<unsigned char> bytes(size);
  return stream->setPos(0) && stream->read(bytes.data(), size) &&
         map->newPixelMapFromJPEG(bytes.data(), u32(size), upmAlignByte, 0, 0);
}

void JNICALL JNI_Pixmap_rotateJPEG1(JNIEnv* env, jclass, jobject in, jobject out, jint rotation, jint quality) {
  jcNativeCallVoid(env, [&] {
    CDataStream* source = nullptr;
    CDataStream* destination = nullptr;
    CPixelMap map;
    return getCDataStreamFromInputDataStream(env, in, &source) && source &&
                   getCDataStreamFromOutputDataStream(env, out, &destination) && destination &&
                   decodeStream(source, &map) && map.rotatePixelMap(rotation) &&
                   map.pixelMapToJPEGStream(jcJPEGQuality(quality), outputProc, destination)
               ? 1
               : 0;
  });
}

jbyteArray JNICALL JNI_Pixmap_optimizeJPEG1(JNIEnv* env, jclass, jbyteArray bytes, jint quality) {
  return jcNativeCall<jbyteArray>(env, [&](jbyteArray* out) {
    CStdArray<unsigned char> data;
    CPixelMap map;
    return bytes && to_StdArray(env, bytes, &data) &&
                   map.newPixelMapFromJPEG(data.elements, data.count, upmAlign32, 0, 0) && map.optimizePixelMap() &&
                   jpegArrayOf(env, &map, quality, out)
               ? 1
               : 0;
  });
}

// ---- File bytes as packs

// A pack of the file's bytes after the items `writeHeader(data, size,
// pack)` reads from them.
template <class WriteHeader>
jobject packOfFile(JNIEnv* env, jbyteArray bytes, WriteHeader writeHeader) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CStdArray<unsigned char> data;
    CInterfacePtr<IPack> pack;
    return bytes && to_StdArray(env, bytes, &data) && newPack(&pack) && writeHeader(data.elements, data.count, pack) &&
                   putBytes(pack, data.elements, data.count) && to_JPack(env, pack, out)
               ? 1
               : 0;
  });
}

jobject JNICALL JNI_Pixmap_createPixmapPackFromJPEG1(JNIEnv* env, jclass, jbyteArray bytes) {
  return packOfFile(env, bytes, [](const unsigned char* data, u32 size, IPack* pack) {
    u32 width = 0, height = 0, bits = 0;
    double horizontal = 0, vertical = 0;
    return jpegGetInfoBuffer(data, size, &width, &height, &bits, &horizontal, &vertical) &&
           putLongs(pack, {{kuthKeyWidth, int(width)},
                           {kuthKeyHeight, int(height)},
                           {kuthKeyDepth, int(bits)},
                           {kuthKeyColor, bits < 9 ? kGray : kColor}}) &&
           putResolutions(pack, horizontal, vertical) && putLongs(pack, {{kuthKeyCompression, kuthCompressionJPEG}});
  });
}

jobject JNICALL JNI_Pixmap_createPixmapPackFromPNG1(JNIEnv* env, jclass, jbyteArray bytes) {
  return packOfFile(env, bytes, [](const unsigned char* data, u32 size, IPack* pack) {
    u32 width = 0, height = 0, bits = 0;
    int isColor = 0;
    return pngGetInfoBuffer(data, size, &width, &height, &bits, &isColor) &&
           putLongs(pack, {{kuthKeyWidth, int(width)},
                           {kuthKeyHeight, int(height)},
                           {kuthKeyDepth, int(bits)},
                           {kuthKeyColor, isColor ? kColor : kGray},
                           {kuthKeyCompression, kuthCompressionPNG}});
  });
}

// ---- Assets

jobject JNICALL JNI_Pixmap_readJPEGInfoFromAsset1(JNIEnv* env, jclass, jobject jasset) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CAsset* asset = nullptr;
    CInterfacePtr<CDataStream> stream;
    CInterfacePtr<IDataStream> data;
    u32 width = 0, height = 0, bits = 0;
    double horizontal = 0, vertical = 0;
    CInterfacePtr<IPack> pack;
    return getCAssetFromAsset(env, jasset, &asset) && asset && asset->openStream(1, 0, &stream) &&
                   stream->getIDataStream(&data) &&
                   jpegGetInfoStream(data, &width, &height, &bits, &horizontal, &vertical) && newPack(&pack) &&
                   putLongs(pack,
                            {{kuthKeyWidth, int(width)}, {kuthKeyHeight, int(height)}, {kuthKeyDepth, int(bits)}}) &&
                   putResolutions(pack, horizontal, vertical) && to_JPack(env, pack, out)
               ? 1
               : 0;
  });
}

// The image fields the filters are asked for.
int newImageInformation(IAssetInformation** out) {
  CStdSet<_GUID> fields;
  for (const _GUID* field : {&g_fidWidth, &g_fidHeight, &g_fidHorizontalResolution, &g_fidVerticalResolution,
                             &g_fidColorMode, &g_fidColorModel})
    fields.add(*field);
  return CMemoryAssetInformation::newObject(fields, out);
}

// Every format entry's filter reads what it knows of the asset; what the
// filters raise is no failure, a module that is no filter is.
int readWithEveryFilter(IFilterMgr* filters, IAssetAccess* access, IAssetInformation* information) {
  unsigned count = 0;
  if (comFailed(filters->countFormatEntries(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IFormatEntry> entry;
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IFilter1> filter;
    unsigned format = 0;
    if (comFailed(filters->getIndFormatEntry(i, &entry)) || comFailed(entry->getFilter(&module)) || !module ||
        comFailed(module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&filter))) ||
        comFailed(entry->getFormatIndexInFilter(&format)))
      return 0;
    const CuerSilentScope silenced;
    filter->readAssetInformation(access, format, information);
  }
  return 1;
}

int isSet(IAssetInformation* information, const _GUID& field) {
  int set = 0;
  return !comFailed(information->isFieldValueSet(field, &set)) && set;
}

int realOf(IAssetInformation* information, const _GUID& field, double* out) {
  return isSet(information, field) && !comFailed(information->getFieldRealValue(field, out));
}

// Inches at a resolution, in whole pixels; sizes no pack item can hold
// are refused rather than converted.
int pixelsOf(double inches, double resolution, int* out) {
  const double pixels = inches * resolution + 0.5;
  if (!std::isfinite(pixels) || pixels < 0 || pixels >= double(INT_MAX)) return 0;
  *out = int(pixels);
  return 1;
}

// 8 bits for gray, 32 for inks, 24 for any other colour model or none.
int depthOf(IAssetInformation* information) {
  int model = 0;
  if (!isSet(information, g_fidColorModel) || comFailed(information->getFieldEnumValue(g_fidColorModel, &model)))
    return 24;
  return model == 0 ? 8 : model == 3 ? 32 : 24;
}

int putColorMode(IAssetInformation* information, IPack* pack) {
  int mode = 0;
  if (!isSet(information, g_fidColorMode) || comFailed(information->getFieldEnumValue(g_fidColorMode, &mode)) ||
      (mode != kGray && mode != kColor))
    return 1;
  return putLongs(pack, {{kuthKeyColor, mode}});
}

int writeImageFacts(IAssetInformation* information, IPack* pack) {
  double width = 0, height = 0, horizontal = 0, vertical = 0;
  int pixelWidth = 0, pixelHeight = 0;
  return realOf(information, g_fidWidth, &width) && realOf(information, g_fidHeight, &height) &&
         realOf(information, g_fidHorizontalResolution, &horizontal) &&
         realOf(information, g_fidVerticalResolution, &vertical) && pixelsOf(width, horizontal, &pixelWidth) &&
         pixelsOf(height, vertical, &pixelHeight) &&
         putLongs(pack,
                  {{kuthKeyWidth, pixelWidth}, {kuthKeyHeight, pixelHeight}, {kuthKeyDepth, depthOf(information)}}) &&
         !comFailed(pack->putDouble(kKeyHorizontalResolution, horizontal)) &&
         !comFailed(pack->putDouble(kKeyVerticalResolution, vertical)) && putColorMode(information, pack);
}

jobject JNICALL JNI_Pixmap_getAssetInfo1(JNIEnv* env, jclass, jobject jasset) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CAsset* asset = nullptr;
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<CAppEnv> appEnv;
    CInterfacePtr<IAssetInformation> information;
    CInterfacePtr<IPack> pack;
    return getCAssetFromAsset(env, jasset, &asset) && asset && asset->checkConsistency(&session, &access) &&
                   session->getAppEnv(CXString(), CXString(), 0, 0, nullptr, &appEnv) && appEnv->filterMgr &&
                   newImageInformation(&information) && readWithEveryFilter(appEnv->filterMgr, access, information) &&
                   newPack(&pack) && writeImageFacts(information, pack) && to_JPack(env, pack, out)
               ? 1
               : 0;
  });
}

// The preview drawn into a memory pixmap at the fitted size and turned;
// a fitted 1-bit preview becomes 8-bit gray.
int redrawPreview(CInterfacePtr<IPixmap>& preview, unsigned bits, unsigned width, unsigned height, bool fit, u32 size,
                  int turns) {
  if (fit) {
    jcFitSize(size, &width, &height);
    if (bits == 1) bits = 8;
  }
  CInterfacePtr<IPixmap> drawn;
  CInterfacePtr<IPixmapOperations> operations;
  if (comFailed(createMemoryPixmapInstance(&drawn)) ||
      comFailed(drawn->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) ||
      comFailed(operations->setInfo(bits, width, height)) ||
      comFailed(operations->setPixmapInRect(preview, 0, 0, width, height)) ||
      (turns && comFailed(operations->rotate(turns))))
    return 0;
  preview = drawn;
  return 1;
}

// The pixels as raw rows, bytes of 8 bits or fewer inverted as the
// thumbnail decoder reads them.
int rawPixelsOf(IPixmap* preview, unsigned bits, unsigned width, unsigned height, std::vector<unsigned char>* out) {
  const u64 size = pixmapRowBytes(width, bits) * height;
  if (size > UINT32_MAX) return 0;
  out->resize(size);
  if (comFailed(preview->getPixelsInRect(0, 0, width, height, unsigned(size), out->data()))) return 0;
  if (bits <= 8)
    for (unsigned char& byte : *out) byte = u8(255 - byte);
  return 1;
}

int writeRawPack(IPixmap* preview, IPack* pack) {
  unsigned bits = 0, width = 0, height = 0;
  std::vector<unsigned char> pixels;
  return !comFailed(preview->getInfo(&bits, &width, &height)) && rawPixelsOf(preview, bits, width, height, &pixels) &&
         putBytes(pack, pixels.data(), u32(pixels.size())) &&
         putLongs(pack, {{kuthKeyColor, bits <= 8 ? kGray : kColor},
                         {kuthKeyCompression, kuthCompressionNone},
                         {kuthKeyWidth, int(width)},
                         {kuthKeyHeight, int(height)},
                         {kuthKeyDepth, int(bits)},
                         {kuthKeyQuality, 1}});
}

int previewOf(CAsset* asset, const CXString& set, u32 size, int rotation, CInterfacePtr<IPixmap>& out) {
  unsigned bits = 0, width = 0, height = 0;
  if (!asset->getPreview(set, IID_IPixmap, size, size, reinterpret_cast<void**>(&out)) || !out ||
      comFailed(out->getInfo(&bits, &width, &height)))
    return 0;
  const bool fit = size && width && height && (width > size || height > size);
  const int turns = rotation & 3;
  return fit || turns ? redrawPreview(out, bits, width, height, fit, size, turns) : 1;
}

jobject JNICALL JNI_Pixmap_createFromAsset1(JNIEnv* env, jclass, jobject jasset, jstring jset, jint size,
                                            jint rotation) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CAsset* asset = nullptr;
    CXString set;
    CInterfacePtr<IPixmap> preview;
    CInterfacePtr<IPack> pack;
    return getCAssetFromAsset(env, jasset, &asset) && asset && (!jset || to_CXString(env, jset, &set)) &&
                   previewOf(asset, set, u32(size), rotation, preview) && newPack(&pack) &&
                   writeRawPack(preview, pack) && to_JPack(env, pack, out)
               ? 1
               : 0;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getAsJPEG1", "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/utils/JPack;III)[B",
             JNI_Pixmap_getAsJPEG1),
    jcNative("getAsPNG1", "(Lcom/orvan/velmora/utils/JPack;II)[B", JNI_Pixmap_getAsPNG1),
    jcNative("rotateJPEG1", "(Lcom/orvan/velmora/InputDataStream;Lcom/orvan/velmora/OutputDataStream;II)V",
             JNI_Pixmap_rotateJPEG1),
    jcNative("optimizeJPEG1", "([BI)[B", JNI_Pixmap_optimizeJPEG1),
    jcNative("createPixmapPackFromJPEG1", "([B)Lcom/orvan/velmora/utils/JPack;", JNI_Pixmap_createPixmapPackFromJPEG1),
    jcNative("createPixmapPackFromPNG1", "([B)Lcom/orvan/velmora/utils/JPack;", JNI_Pixmap_createPixmapPackFromPNG1),
    jcNative("readJPEGInfoFromAsset1", "(Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/utils/JPack;",
             JNI_Pixmap_readJPEGInfoFromAsset1),
    jcNative("getAssetInfo1", "(Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/utils/JPack;", JNI_Pixmap_getAssetInfo1),
    jcNative("createFromAsset1", "(Lcom/orvan/velmora/Asset;Ljava/lang/String;II)Lcom/orvan/velmora/utils/JPack;",
             JNI_Pixmap_createFromAsset1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Pixmap", nullptr, nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

}  // namespace
