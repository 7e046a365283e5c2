// The encryption dictionary's content and its filters (see EncryptInfo.h).

#include "EncryptInfo.h"

namespace {

const CPDFText kIdentity("Identity");

}  // namespace

void CEncryptInfo::reset() {
  for (CPDFText* text : {&m_filter, &m_subFilter, &m_eff, &m_o, &m_u, &m_oe, &m_ue, &m_perms}) text->setLength(0);
  m_stmF = kIdentity;
  m_strF = kIdentity;
  m_p = 0;
  m_r = 2;
  m_v = 1;
  m_encryptMetadata = false;
  removeAllCryptFilters();
}

int CEncryptInfo::findCryptFilter(const CPDFText& name, CCryptFilter* out) const {
  return m_cryptFilters.findCryptFilter(name, out);
}

void CEncryptInfo::removeAllCryptFilters() { m_cryptFilters.removeAll(); }

int CEncryptInfo::appendCryptFilter(const CCryptFilter* filter) { return m_cryptFilters.append(*filter); }

int CEncryptInfo::checkPassword(const CXRefTrailer& trailer) {
  static const unsigned char kEmptyPassword[1] = {0};
  return m_cryptFilters.checkPassword(kEmptyPassword, *this, trailer);
}

int CEncryptInfo::findAcceptedFilter(const CPDFText& name, CCryptFilter* out) const {
  CCryptFilter filter;
  if (!findCryptFilter(name, &filter) || !filter.m_passwordAccepted) return 0;
  if (out) *out = filter;
  return 1;
}

int CEncryptInfo::findStringFilter(CCryptFilter* out) const { return findAcceptedFilter(m_strF, out); }

bool CEncryptInfo::isStreamEncrypted(const CPDFText& type) const {
  return !type.equals("XRef") && !(type.equals("Metadata") && !m_encryptMetadata);
}

int CEncryptInfo::findStreamFilter(const CPDFText& type, CCryptFilter* out) const {
  if (!isStreamEncrypted(type)) return 0;
  // Documents before crypt filters (V below 4) have no EFF: their embedded
  // files are encrypted like every other stream.
  const bool embedded = type.equals("EmbeddedFile") && !m_eff.isEmpty();
  return findAcceptedFilter(embedded ? m_eff : m_stmF, out);
}

void pdfSetCryptKeyLength(int32 value, u32* bits) {
  const int64 scaled = value < 40 ? int64(value) * 8 : int64(value);
  if (scaled >= 40 && scaled <= 256 && scaled % 8 == 0) *bits = u32(scaled);
}

int pdfFinishEncryptionDict(tReadEncryptionRefCon* refcon, const CXRefTrailer& trailer) {
  CEncryptInfo* info = refcon->info;
  if (info->m_eff.isEmpty() && (info->m_v == 4 || info->m_v == 5)) info->m_eff = info->m_stmF;
  if (!info->appendCryptFilter(&refcon->defaultFilter)) return 0;
  return info->checkPassword(trailer);
}
