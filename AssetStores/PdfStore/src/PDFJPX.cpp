// The JPX filter (see PDFJPX.h): OpenJPEG reads the data through a stream
// over the bounded reader; the header's extent and components are checked
// against the output limit before OpenJPEG decodes (and allocates) a
// sample.

#include "PDFJPX.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "PDFFilters.h"
#include "ommMemory.h"

namespace {

// Decodes one JPEG 2000 image in a fixed order: decodeJPX has a CJPXDecode read the header, check
// the sizes, decode, and then interleave the samples into the caller's buffer. Each step relies on
// the one before, since the header creates m_image and decoding fills its components. The three
// stream callbacks share the object's m_reader and move its position. A failing step ends the call
// with 0, and the destructor frees what was made so far.
constexpr u8 kJP2Signature[] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

OPJ_SIZE_T readFromReader(void* buffer, OPJ_SIZE_T count, void* data) {
  CByteReader* reader = static_cast<CByteReader*>(data);
  // OpenJPEG takes -1, not 0, as the end of the stream. With 10 bytes left, a request for 64
  // yields 10 and the next one -1.
  if (reader->atEnd()) return OPJ_SIZE_T(-1);
  const u64 taken = std::min<u64>(count, reader->left());
  reader->copyBytes(buffer, taken);
  return OPJ_SIZE_T(taken);
}

OPJ_OFF_T skipInReader(OPJ_OFF_T count, void* data) {
  CByteReader* reader = static_cast<CByteReader*>(data);
  // A skip past the end is refused whole, leaving the position unchanged.
  if (count < 0 || u64(count) > reader->left()) return -1;
  reader->skip(u64(count));
  return count;
}

OPJ_BOOL seekInReader(OPJ_OFF_T offset, void* data) {
  CByteReader* reader = static_cast<CByteReader*>(data);
  // An offset equal to the size is allowed; the next read then reports the end.
  if (offset < 0 || u64(offset) > reader->size()) return OPJ_FALSE;
  reader->seek(u64(offset));
  return OPJ_TRUE;
}

// Keeps OpenJPEG's messages silent; failures show only in the return values.
void ignoreMessage(const char*, void*) {}

// The codec, stream and image of one decode, released together.
class CJPXDecode {
 public:
  CJPXDecode(const u8* data, u32 size) : m_reader(data, size) {}
  CJPXDecode(const CJPXDecode&) = delete;
  CJPXDecode& operator=(const CJPXDecode&) = delete;
  // readHeader can stop partway, so each handle may still be null. m_reader, which the stream
  // points to, is destroyed after this body.
  ~CJPXDecode() {
    if (m_image) opj_image_destroy(m_image);
    if (m_codec) opj_destroy_codec(m_codec);
    if (m_stream) opj_stream_destroy(m_stream);
  }

  // The image's header; false when OpenJPEG cannot read it.
  bool readHeader() {
    const bool jp2 = m_reader.startsWith(kJP2Signature, sizeof kJP2Signature);
    m_codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    m_stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!m_codec || !m_stream) return false;
    opj_set_error_handler(m_codec, ignoreMessage, nullptr);
    opj_set_warning_handler(m_codec, ignoreMessage, nullptr);
    opj_set_info_handler(m_codec, ignoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(m_codec, &parameters)) return false;
    // No free function is given because the reader is a member, not the stream's to delete.
    opj_stream_set_user_data(m_stream, &m_reader, nullptr);
    opj_stream_set_user_data_length(m_stream, m_reader.size());
    opj_stream_set_read_function(m_stream, readFromReader);
    opj_stream_set_skip_function(m_stream, skipInReader);
    opj_stream_set_seek_function(m_stream, seekInReader);
    // The extent tests keep the unsigned subtractions in width() and height() from wrapping and
    // make both at least 1.
    return opj_read_header(m_stream, m_codec, &m_image) && m_image && m_image->numcomps > 0 &&
           m_image->x1 > m_image->x0 && m_image->y1 > m_image->y0;
  }

  // OpenJPEG's samples (4 bytes each) and the output, within the limit.
  bool fitsLimit() const {
    const u64 limit = pdfFilterOutputLimit();
    u64 samples = 0;
    // Components may be smaller than the image, so both totals are tested. For 100 x 100 with one
    // full component and two of 50 x 50, OpenJPEG holds 15000 samples, 60000 bytes, while the
    // output takes 30000.
    for (u32 c = 0; c < m_image->numcomps; ++c) samples += u64(m_image->comps[c].w) * m_image->comps[c].h;
    return 4 * samples <= limit && u64(width()) * height() * m_image->numcomps <= limit;
  }

  bool decode() { return opj_decode(m_codec, m_stream, m_image) && opj_end_decompress(m_codec, m_stream); }

  u32 width() const { return m_image->x1 - m_image->x0; }
  u32 height() const { return m_image->y1 - m_image->y0; }
  u32 components() const { return m_image->numcomps; }

  void interleave(u8* out) const {
    const u64 pixels = u64(width()) * height();
    const u32 count = components();
    for (u32 c = 0; c < count; ++c) {
      const opj_image_comp_t& component = m_image->comps[c];
      const u64 stored = component.data ? u64(component.w) * component.h : 0;
      // Bounds the precision so that both shifts below stay in range.
      const u32 precision = std::clamp<u32>(component.prec, 1, 31);
      const int64 offset = component.sgnd ? int64(1) << (precision - 1) : 0;
      const u32 shift = precision > 8 ? precision - 8 : 0;
      for (u64 i = 0; i < pixels; ++i) {
        u8 sample = 255;
        // The sum is made in 64 bits so the offset cannot overflow an int. Signed 12-bit samples
        // get offset 2048 and shift 4: -2048 gives 0, 0 gives 128, 2047 gives 255. Below 8 bits
        // nothing is scaled up, so an unsigned 1-bit sample stays 0 or 1.
        if (i < stored) sample = u8(std::clamp<int64>((int64(component.data[i]) + offset) >> shift, 0, 255));
        out[i * count + c] = sample;
      }
    }
  }

 private:
  CByteReader m_reader;
  opj_codec_t* m_codec = nullptr;
  opj_stream_t* m_stream = nullptr;
  opj_image_t* m_image = nullptr;
};

}  // namespace

int decodeJPX(const u8* data, u32 size, unsigned char** out, u32* width, u32* height, u32* components) {
  CJPXDecode jpx(data, size);
  if (!jpx.readHeader() || !jpx.fitsLimit() || !jpx.decode()) return 0;
  *width = jpx.width();
  *height = jpx.height();
  *components = jpx.components();
  const u64 total = u64(*width) * *height * *components;
  // The buffer is resized only after decoding succeeded, so a failed decode leaves it as it was.
  // When the resize itself fails, the three sizes are already set.
  if (!ommResizeHdl(out, u32(total))) return 0;
  jpx.interleave(*out);
  return 1;
}
