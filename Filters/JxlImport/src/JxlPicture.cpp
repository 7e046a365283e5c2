// A JPEG XL file read by libjxl (JxlPicture.h).

#include "JxlPicture.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "IDataStream.h"
#include "PictureReduction.h"

namespace {

// A box's contents grow in steps of this many bytes, up to the file's size.
constexpr size_t kBoxStep = 64 * 1024;

}  // namespace

// A null, unreadable or shorter than two-byte stream, or one without a JPEG XL signature, leaves
// the state kNone and no size. The signature is tested before the size limit, so a huge file of
// another format is kNone and not kTooLarge.
CJxlPicture::CJxlPicture(IDataStream* stream) {
  u64 size = 0;
  u8 head[12];
  if (!stream || stream->getSize(&size) != kcomSuccess || size < 2 || stream->setPos(0) != kcomSuccess ||
      stream->read(head, std::min<u64>(size, sizeof head)) != kcomSuccess) {
    return;
  }
  const JxlSignature signature = JxlSignatureCheck(head, std::min<u64>(size, sizeof head));
  if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) return;
  // Tested before the resize, so the buffer never grows past 268,435,456 bytes.
  if (size > kMaxFileBytes) {
    m_state = tState::kTooLarge;
    return;
  }
  m_bytes.resize(size);
  if (stream->setPos(0) != kcomSuccess || stream->read(m_bytes.data(), size) != kcomSuccess) {
    m_state = tState::kDamaged;
    return;
  }
  readHeaderAndBoxes();
}

// Runs libjxl over m_bytes and stores each part as its event arrives. A file that ends after its
// basic info therefore still has a size, and described() is true although the state is kCutShort
// or kDamaged.
void CJxlPicture::readHeaderAndBoxes() {
  const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  if (!decoder ||
      JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_BOX) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), m_bytes.data(), m_bytes.size()) != JXL_DEC_SUCCESS) {
    m_state = tState::kDamaged;
    return;
  }
  // With box events subscribed, libjxl needs this call to know that no more input will follow the
  // bytes it has.
  JxlDecoderCloseInput(decoder.get());
  std::string box;
  std::vector<std::string>* boxList = nullptr;
  // Takes the box being filled, when it is one kept, as far as it is.
  const auto endBox = [&] {
    if (!boxList) return;
    // The release returns how many bytes at the end of the buffer were left unwritten. A box of
    // 70,000 bytes has grown the buffer to 131,072, the release gives 61,072, and 70,000 remain.
    box.resize(box.size() - JxlDecoderReleaseBoxBuffer(decoder.get()));
    boxList->push_back(box);
    boxList = nullptr;
  };
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo info;
      if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) break;
      m_width = info.xsize;
      m_height = info.ysize;
      m_bits = info.bits_per_sample;
      m_colorChannels = info.num_color_channels;
      m_alpha = info.alpha_bits > 0;
      m_animated = info.have_animation;
    } else if (status == JXL_DEC_COLOR_ENCODING) {
      size_t profileSize = 0;
      // The profile's size comes from the file, so it is bounded before memory is taken: a file of
      // 1,000 bytes may bring at most 8,096.
      if (JxlDecoderGetICCProfileSize(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &profileSize) ==
              JXL_DEC_SUCCESS &&
          profileSize > 0 && profileSize <= m_bytes.size() * 4 + 4096) {
        m_iccProfile.resize(profileSize);
        if (JxlDecoderGetColorAsICCProfile(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL,
                                           reinterpret_cast<u8*>(m_iccProfile.data()),
                                           profileSize) != JXL_DEC_SUCCESS) {
          // An empty string means no profile to the callers, so a failed copy must not leave the
          // zero-filled buffer behind.
          m_iccProfile.clear();
        }
      }
    } else if (status == JXL_DEC_BOX) {
      // The next box's event is what ends the previous one. Its buffer has to be released before
      // another can be set.
      endBox();
      JxlBoxType type;
      // JXL_TRUE asks for the type inside a Brotli-compressed box, so compressed Exif is matched
      // as "Exif" too. Boxes of other types get no buffer, and libjxl passes over them.
      if (JxlDecoderGetBoxType(decoder.get(), type, JXL_TRUE) != JXL_DEC_SUCCESS) break;
      boxList = std::memcmp(type, "Exif", 4) == 0 ? &m_exif : std::memcmp(type, "xml ", 4) == 0 ? &m_xmp : nullptr;
      if (boxList) {
        box.assign(kBoxStep, '\0');
        JxlDecoderSetBoxBuffer(decoder.get(), reinterpret_cast<u8*>(box.data()), box.size());
      }
    } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT && boxList) {
      // A decompressed box is never larger than a few times its file: past
      // that it is passed over.
      const size_t filled = box.size() - JxlDecoderReleaseBoxBuffer(decoder.get());
      // For a file of 10,000 bytes the bound is 225,536: the buffer grows to 262,144, and a box
      // that wants still more is dropped.
      if (box.size() >= m_bytes.size() * 16 + kBoxStep) {
        boxList = nullptr;
        box.clear();
        continue;
      }
      // Growing may move the string's storage, which is why the buffer was released first; writing
      // resumes after the bytes already filled.
      box.resize(box.size() + kBoxStep);
      JxlDecoderSetBoxBuffer(decoder.get(), reinterpret_cast<u8*>(box.data()) + filled, box.size() - filled);
    } else if (status == JXL_DEC_SUCCESS) {
      endBox();
      // No frame has been looked at yet, so decode() may still lower this to kCutShort.
      m_state = tState::kWhole;
      break;
    } else if (status == JXL_DEC_NEED_MORE_INPUT) {
      endBox();
      m_state = tState::kCutShort;
      break;
    } else {
      // libjxl's error does not tell a truncated container from a corrupt one, so the box sizes
      // decide.
      m_state = boxCutShort() ? tState::kCutShort : tState::kDamaged;
      break;
    }
  }
  // The Exif boxes begin with the offset of the TIFF header after it.
  for (std::string& block : m_exif) {
    // An offset of 0 drops only the 4 bytes of the field itself; an offset of 6 drops 10. A block
    // too short for the field, or whose offset reaches its end, becomes empty and is erased below.
    CByteReader reader(block.data(), block.size());
    const u32 offset = reader.readBE32();
    block = reader.ok() && offset < reader.left() ? block.substr(4 + offset) : std::string();
  }
  std::erase(m_exif, std::string());
}

// Steps from box header to box header by the stated sizes, without reading contents. A bare
// codestream has no boxes and gives false.
bool CJxlPicture::boxCutShort() const {
  CByteReader file(m_bytes.data(), m_bytes.size());
  if (!file.startsWith("\0\0\0\x0CJXL ", 8)) return false;
  while (file.left() >= 8) {
    const u64 at = file.offset();
    u64 size = file.readBE32();
    file.skip(4);
    // A size of 1 means that the real size follows the type as 64 bits.
    if (size == 1) size = file.readBE64();
    if (size == 0) return false;  // to the end
    // The size counts the header, so less than 8 is invalid and could stall the walk. Subtracting
    // avoids overflow in at + size: a box at 32 stating 500 bytes in a file of 400 has only 368
    // left.
    if (file.failed() || size < 8 || size > file.size() - at) return true;
    file.seek(at + size);
  }
  return false;
}

bool CJxlPicture::decode(u32 side, u32* width, u32* height, std::vector<u8>* rgb) {
  // Multiplied in 64 bits, since 65,536 by 65,536 would wrap to 0 in 32. A picture of 8,192 by
  // 4,096 is exactly at the limit and passes.
  if (!described() || u64(m_width) * m_height > kMaxDecodedPixels) return false;
  const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  // The input is not closed: a file that ends before the first frame does
  // asks for more.
  if (!decoder ||
      JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), m_bytes.data(), m_bytes.size()) != JXL_DEC_SUCCESS) {
    return false;
  }
  // Four 8-bit channels with no row padding, which the byte count tested below and the row stride
  // given to reducePixels rely on.
  const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::vector<u8> pixels;
  u32 frameWidth = 0, frameHeight = 0;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo info;
      if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) return false;
      frameWidth = info.xsize;
      frameHeight = info.ysize;
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      size_t bytes = 0;
      if (u64(frameWidth) * frameHeight > kMaxDecodedPixels ||
          JxlDecoderImageOutBufferSize(decoder.get(), &format, &bytes) != JXL_DEC_SUCCESS ||
          bytes != size_t(frameWidth) * frameHeight * 4) {
        return false;
      }
      pixels.resize(bytes);
      if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.data(), bytes) != JXL_DEC_SUCCESS) return false;
    } else if (status == JXL_DEC_FULL_IMAGE) {
      // The first frame, composited as it is shown.
      break;
    } else {
      // Only kWhole is replaced, so a problem found while reading the boxes keeps its own state.
      if (status == JXL_DEC_NEED_MORE_INPUT && m_state == tState::kWhole) m_state = tState::kCutShort;
      return false;
    }
  }
  if (pixels.empty()) return false;
  // The output arguments are first written here; every failure above leaves them untouched.
  fitInSquare(frameWidth, frameHeight, side, width, height);
  reducePixels(pixels.data(), size_t(frameWidth) * 4, frameWidth, frameHeight, 4, *width, *height, rgb);
  return true;
}
