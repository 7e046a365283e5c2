// The bytes of one packed entry (EntrySink.h).

#include "EntrySink.h"

#include "COrvanCOM.h"
#include "ICodec.h"
#include "ZipCrypt.h"
#include "comsComponentsFactory.h"

namespace {

bool failed(int32 result) { return comFailed(result); }

}  // namespace

CEntrySink::~CEntrySink() {
  if (m_codec) m_codec->Release();
}

int CEntrySink::open(int level) {
  if (!m_out->create()) return 0;
  if (level < 1) return 1;
  COrvanCOM* const framework = comGetFramework();
  const int raw = 1;
  const int rate = level;
  m_room.resize(kzipBlockSize + 1024);
  return framework &&
         !failed(framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&m_codec))) &&
         m_codec && !failed(m_codec->setOption(kcodecOptionRaw, &raw, sizeof raw)) &&
         !failed(m_codec->setOption(kcodecOptionLevel, &rate, sizeof rate));
}

int CEntrySink::put(const u8* bytes, unsigned length) {
  if (!length) return 1;
  m_crc = zipCrc32(m_crc, bytes, length);
  m_size += length;
  return m_codec ? deflate(bytes, length, 0) : !failed(m_out->stream()->write(bytes, length));
}

int CEntrySink::finish() {
  return (!m_codec || deflate(nullptr, 0, 1)) && !failed(m_out->stream()->flush());
}

// Feeds the codec and writes all it gives; with `final` the stream is
// finished, asking for fresh room until the codec has nothing left.
int CEntrySink::deflate(const u8* bytes, unsigned length, int final) {
  static const u8 kNothing = 0;
  const u8* input = bytes ? bytes : &kNothing;
  unsigned taken = 0;
  while (true) {
    unsigned consumed = length - taken;
    unsigned produced = static_cast<unsigned>(m_room.size());
    if (failed(m_codec->encodePart(input + taken, &consumed, m_room.data(), &produced, final))) return 0;
    if (produced && failed(m_out->stream()->write(m_room.data(), produced))) return 0;
    taken += consumed;
    if (taken == length && produced < m_room.size()) return 1;
    if (!consumed && !produced) return 0;
  }
}
