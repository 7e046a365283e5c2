// A HEIF file read through libheif (HeifPicture.h).

#include "HeifPicture.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "CByteReader.h"
#include "IDataStream.h"
#include "PictureReduction.h"

// libheif's reader over the asset's data stream.
struct tHeifStreamReader {
  // In each callback `self` is the CHeifPicture that the constructor passes to libheif along with
  // kReader.
  static int64_t position(void* self) { return int64_t(static_cast<CHeifPicture*>(self)->m_position); }
  // Returns 0 for success and 1 for failure, as libheif expects. The position is capped at the
  // size before the subtraction, so that the unsigned difference cannot wrap: with 1000 bytes and
  // position 990, a read of 20 exceeds the 10 left and fails. The stream is positioned before each
  // read, since m_position alone is what counts, and m_position moves only once the bytes have
  // arrived.
  static int read(void* data, size_t size, void* self) {
    auto* picture = static_cast<CHeifPicture*>(self);
    if (size > picture->m_size - std::min(picture->m_position, picture->m_size) ||
        picture->m_stream->setPos(picture->m_position) != kcomSuccess ||
        picture->m_stream->read(data, size) != kcomSuccess) {
      return 1;
    }
    picture->m_position += size;
    return 0;
  }
  // Only notes the position; the stream itself moves at the next read. The end of the file is a
  // valid target, anything past it is not.
  static int seek(int64_t position, void* self) {
    auto* picture = static_cast<CHeifPicture*>(self);
    if (position < 0 || u64(position) > picture->m_size) return 1;
    picture->m_position = u64(position);
    return 0;
  }
  // The whole file is there from the start, so the answer is final: a size is either reached or
  // beyond the end, never still to come.
  static heif_reader_grow_status waitForFileSize(int64_t size, void* self) {
    return size >= 0 && u64(size) <= static_cast<CHeifPicture*>(self)->m_size ? heif_reader_grow_status_size_reached
                                                                              : heif_reader_grow_status_size_beyond_eof;
  }
  // The first member is the version of libheif's reader interface; the functions follow in the
  // order of its struct.
  static constexpr heif_reader kReader = {1, position, read, seek, waitForFileSize};
};

namespace {

// `brand` points at four bytes with no terminating zero, hence memcmp and not a string comparison.
bool isOneOf(const u8* brand, std::initializer_list<const char*> brands) {
  for (const char* candidate : brands) {
    if (std::memcmp(brand, candidate, 4) == 0) return true;
  }
  return false;
}

tHeifFormat formatOfBrand(const u8* brand) {
  if (isOneOf(brand, {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"})) return tHeifFormat::kHEIC;
  if (isOneOf(brand, {"avif", "avis"})) return tHeifFormat::kAVIF;
  if (isOneOf(brand, {"mif1", "msf1", "miaf"})) return tHeifFormat::kHEIF;
  return tHeifFormat::kCount;
}

// The AV1 decoder AVIF pictures are decoded with: libaom where libheif has
// it, as Debian's dav1d (1.0) keeps the data of a frame it refuses and
// writes its complaint to standard error; null for libheif's choice.
const char* av1Decoder() {
  // Searched once, at the first call, and then kept for the life of the process.
  static const char* const chosen = [] {
    const heif_decoder_descriptor* decoders[8];
    const int count = heif_get_decoder_descriptors(heif_compression_AV1, decoders, 8);
    for (int i = 0; i < count; ++i) {
      const char* id = heif_decoder_descriptor_get_id_name(decoders[i]);
      if (id && std::strcmp(id, "aom") == 0) return id;
    }
    // The cast gives both returns of the lambda the same type, without which its return type could
    // not be deduced.
    return static_cast<const char*>(nullptr);
  }();
  return chosen;
}

}  // namespace

// A file-type box is its size, "ftyp", the major brand and a minor version, 4 bytes each, then
// compatible brands up to its end. Hence the minimum of 16 for file and box. With 256 bytes read,
// at most (256 - 16) / 4 = 60 compatible brands are looked at.
tHeifFormat heifFormatOf(IDataStream* stream) {
  u8 head[256];
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size < 16 || stream->setPos(0) != kcomSuccess) {
    return tHeifFormat::kCount;
  }
  const u64 length = std::min<u64>(size, sizeof head);
  if (stream->read(head, length) != kcomSuccess) return tHeifFormat::kCount;
  CByteReader box(head, length);
  const u32 boxSize = box.readBE32();
  // The lower limit on boxSize also keeps `boxSize - 16` below from wrapping.
  if (!box.startsWith("ftyp", 4) || boxSize < 16) return tHeifFormat::kCount;
  box.skip(4);
  const u8* major = box.readBytes(4);
  box.skip(4);
  tHeifFormat format = major ? formatOfBrand(major) : tHeifFormat::kCount;
  if (format != tHeifFormat::kCount && format != tHeifFormat::kHEIF) return format;
  // A structural brand (mif1, msf1, miaf) or another one: a compatible
  // brand of a codec names it.
  CByteReader compatible = box.subReader(std::min<u64>(boxSize - 16, box.left()));
  // Major brand "mif1" with compatible "miaf" and "avif" starts as kHEIF, stays so at "miaf" and
  // returns kAVIF at "avif". An unknown major brand with only "miaf" ends as kHEIF, and one with
  // no known brand as kCount.
  while (const u8* brand = compatible.readBytes(4)) {
    const tHeifFormat named = formatOfBrand(brand);
    if (named == tHeifFormat::kHEIC || named == tHeifFormat::kAVIF) return named;
    if (named == tHeifFormat::kHEIF) format = named;
  }
  return format;
}

CHeifPicture::CHeifPicture(IDataStream* stream, u64 size, tHeifFormat format)
    : m_stream(stream), m_size(size), m_format(format) {
  m_context = heif_context_alloc();
  if (!m_context) return;
  // Has to come before the read, which is when the limit takes effect.
  heif_context_set_maximum_image_size_limit(m_context, kMaxSide);
  // Calls back into this object while it is still being constructed, so whatever the callbacks use
  // must be initialized by now.
  heif_error error = heif_context_read_from_reader(m_context, &tHeifStreamReader::kReader, this, nullptr);
  if (error.code == heif_error_Ok) error = heif_context_get_primary_image_handle(m_context, &m_primary);
  if (error.code != heif_error_Ok) {
    m_primary = nullptr;
    m_problem = error.message ? error.message : "";
  }
}

CHeifPicture::~CHeifPicture() {
  // The handle goes before the context it came from.
  if (m_primary) heif_image_handle_release(m_primary);
  if (m_context) heif_context_free(m_context);
}

// Like the other getters it hands m_primary on unchecked, so call it only when opened() is true. A
// negative size becomes 0 rather than a huge unsigned number.
u32 CHeifPicture::width() const { return u32(std::max(0, heif_image_handle_get_width(m_primary))); }

u32 CHeifPicture::height() const { return u32(std::max(0, heif_image_handle_get_height(m_primary))); }

// libheif answers -1 when the depth is undefined; the filter therefore sets its field only for
// values above 0.
int CHeifPicture::bitsPerChannel() const { return heif_image_handle_get_luma_bits_per_pixel(m_primary); }

bool CHeifPicture::hasAlpha() const { return heif_image_handle_has_alpha_channel(m_primary); }

unsigned CHeifPicture::topLevelImages() const {
  return unsigned(std::max(0, heif_context_get_number_of_top_level_images(m_context)));
}

// The ICC profile and the nclx description are read independently, and a picture may have either,
// both or none. A failed read leaves the matching part empty or 0.
tHeifColor CHeifPicture::color() const {
  tHeifColor color;
  const size_t profileSize = heif_image_handle_get_raw_color_profile_size(m_primary);
  if (profileSize > 0) {
    color.iccProfile.resize(profileSize);
    if (heif_image_handle_get_raw_color_profile(m_primary, color.iccProfile.data()).code != heif_error_Ok) {
      color.iccProfile.clear();
    }
  }
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_handle_get_nclx_color_profile(m_primary, &nclx).code == heif_error_Ok && nclx) {
    color.primaries = int(nclx->color_primaries);
    color.transfer = int(nclx->transfer_characteristics);
  }
  // libheif hands out the description also with an error (of a value it
  // does not know): it is freed either way.
  if (nclx) heif_nclx_color_profile_free(nclx);
  return color;
}

// A null `contentType` accepts every block of `type`. Blocks that cannot be read are left out
// without a message.
std::vector<std::string> CHeifPicture::metadata(const char* type, const char* contentType) const {
  std::vector<std::string> blocks;
  const int count = heif_image_handle_get_number_of_metadata_blocks(m_primary, type);
  if (count <= 0) return blocks;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  const int listed = heif_image_handle_get_list_of_metadata_block_IDs(m_primary, type, ids.data(), count);
  for (int i = 0; i < listed; ++i) {
    const char* content = heif_image_handle_get_metadata_content_type(m_primary, ids[i]);
    if (contentType && (!content || std::strcmp(content, contentType) != 0)) continue;
    // A block is never larger than the file that holds it.
    const size_t size = heif_image_handle_get_metadata_size(m_primary, ids[i]);
    // Checked before the allocation, so that a size field claiming gigabytes in a small file costs
    // no memory.
    if (size == 0 || size > m_size) continue;
    std::string block(size, '\0');
    if (heif_image_handle_get_metadata(m_primary, ids[i], block.data()).code == heif_error_Ok) {
      blocks.push_back(std::move(block));
    }
  }
  return blocks;
}

std::vector<std::string> CHeifPicture::exifBlocks() const {
  std::vector<std::string> blocks;
  for (const std::string& block : metadata("Exif", nullptr)) {
    // The block begins with the offset of the TIFF header after it.
    CByteReader reader(block.data(), block.size());
    const u32 offset = reader.readBE32();
    // left() counts from after the 4 offset bytes. In a block of 100 bytes with offset 6, 6 < 96
    // holds and the result starts at byte 10; an offset of 96 would leave nothing, and the block
    // is dropped.
    if (reader.ok() && offset < reader.left()) blocks.push_back(block.substr(4 + offset));
  }
  return blocks;
}

// "mime" items can hold other things as well; the content type picks out the XMP ones.
std::vector<std::string> CHeifPicture::xmpBlocks() const { return metadata("mime", "application/rdf+xml"); }

bool CHeifPicture::decode(u32 side, u32* width, u32* height, std::vector<u8>* rgb) {
  if (!m_primary) return false;
  heif_item_id thumbnailID = 0;
  heif_image_handle* thumbnail = nullptr;
  if (heif_image_handle_get_list_of_thumbnail_IDs(m_primary, &thumbnailID, 1) == 1 &&
      heif_image_handle_get_thumbnail(m_primary, thumbnailID, &thumbnail).code == heif_error_Ok) {
    const u32 longer = u32(std::max(heif_image_handle_get_width(thumbnail), heif_image_handle_get_height(thumbnail)));
    // The thumbnail need not be longer than the picture itself. For a picture of 4000 x 3000 with
    // a thumbnail of 320 x 240, a side of 256 uses the thumbnail and a side of 1024 does not.
    // `this->` is needed because the parameters hide width() and height().
    const bool decoded = longer >= std::min(side, std::max(this->width(), this->height())) &&
                         decodeHandle(thumbnail, side, width, height, rgb);
    heif_image_handle_release(thumbnail);
    if (decoded) return true;
  }
  // Also reached when the thumbnail failed to decode. Its message then stays in m_problem even if
  // this succeeds, so problem() says something about decode only after a false result.
  return decodeHandle(m_primary, side, width, height, rgb);
}

bool CHeifPicture::decodeHandle(heif_image_handle* handle, u32 side, u32* width, u32* height, std::vector<u8>* rgb) {
  const u32 sourceWidth = u32(std::max(0, heif_image_handle_get_width(handle)));
  const u32 sourceHeight = u32(std::max(0, heif_image_handle_get_height(handle)));
  // The limit of 2^27 pixels lets 16384 x 8192 through exactly and refuses 16384 x 16384, although
  // both sides are within kMaxSide.
  if (sourceWidth == 0 || sourceHeight == 0 || u64(sourceWidth) * sourceHeight > kMaxDecodedPixels) {
    if (m_problem.empty()) m_problem = "the picture is too large to be decoded";
    return false;
  }
  const bool alpha = heif_image_handle_has_alpha_channel(handle);
  heif_image* image = nullptr;
  heif_decoding_options* options = heif_decoding_options_alloc();
  // A null from av1Decoder() leaves the choice to libheif.
  if (options && m_format == tHeifFormat::kAVIF) options->decoder_id = av1Decoder();
  // The interleaved formats asked for have 8 bits per channel, so deeper pictures are brought down
  // to bytes here and reducePixels meets just 3 or 4 bytes a pixel.
  const heif_error error = heif_decode_image(
      handle, &image, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
  heif_decoding_options_free(options);
  if (error.code != heif_error_Ok || !image) {
    // The first failure is kept, so a thumbnail's message is not replaced by the primary image's.
    if (m_problem.empty()) m_problem = error.message ? error.message : "";
    return false;
  }
  int stride = 0;
  const u8* rows = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  const u32 decodedWidth = u32(std::max(0, heif_image_get_width(image, heif_channel_interleaved)));
  const u32 decodedHeight = u32(std::max(0, heif_image_get_height(image, heif_channel_interleaved)));
  // Rows may be padded, so the stride can be more than the pixels need but not less: 100 pixels
  // with alpha need at least 400 bytes.
  const bool usable = rows && decodedWidth && decodedHeight && stride >= int(decodedWidth * (alpha ? 4 : 3));
  if (usable) {
    // Sets *width and *height, which the next call reads as its target size.
    fitInSquare(decodedWidth, decodedHeight, side, width, height);
    reducePixels(rows, size_t(stride), decodedWidth, decodedHeight, alpha ? 4 : 3, *width, *height, rgb);
  }
  // Only now, as `rows` points into the image; both outcomes pass here.
  heif_image_release(image);
  return usable;
}
