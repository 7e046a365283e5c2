// The reader of the exchange files (CImporter7.h): binding the target, the
// banner, the header with its column resolution, and the tokens.

#include "CImporter7.h"

#include <cstring>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CLocaleDescriptor.h"
#include "CVelmoraSession.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/ExchangeProgress.h"
#include "ommMemory.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The titles of the progress dialog of a keyword and of a record import.
constexpr unsigned kKeywordImportTitle = 32826;
constexpr unsigned kRecordImportTitle = 32835;

constexpr u32 kFirstTokenSize = 1000;
constexpr u32 kTokenGrowth = 1000;
constexpr unsigned kExclusiveLocation = 3;

struct tBanner {
  const char* text;
  int keyword;
  int version;
};

const tBanner kBanners[] = {
    {exchange::kRecordBannerV3, 0, 3},  {exchange::kRecordBannerV1, 0, 1},  {exchange::kKeywordBannerV3, 1, 3},
    {exchange::kKeywordBannerV2, 1, 2}, {exchange::kKeywordBannerV1, 1, 1},
};

char unescaped(char byte) {
  switch (byte) {
    case exchange::kEscapedCR:
      return '\r';
    case exchange::kEscapedLF:
      return '\n';
    case exchange::kEscapedTab:
      return '\t';
    default:
      return byte;
  }
}

}  // namespace

CImporter7::CImporter7() = default;

CImporter7::~CImporter7() {
  for (unsigned i = 0; i < m_columns.size(); ++i) {
    tField* column = nullptr;
    if (m_columns.get(i, &column)) delete column;
  }
  if (m_token) ommDisposeHdl(m_token);
}

int CImporter7::initialize(IDataStream* stream, CItemCollection* target, int progress) {
  m_target = target;
  m_stream = stream;
  m_keywordMode = dynamic_cast<CCategoryItemCollection*>(target) ? 1 : 0;
  if (!succeeded(stream->setPos(0)) || !succeeded(stream->getSize(&m_streamSize)) || !bindCatalog()) return 0;
  if (!ommNewHdl(kFirstTokenSize, 0, &m_token) || !m_token) return uerNoError(kOutOfMemory);
  return (!progress || makeProgress()) && checkHeaderVersion() && importHeader();
}

int CImporter7::bindCatalog() {
  unsigned mode = 0;
  CXString resolvedSet;
  if (!m_target->getVelmoraSession(&m_session) || !m_target->getCatalog(&m_catalog) ||
      !m_catalog->getCentralAssetLocation(CXString(), &mode, nullptr)) {
    return 0;
  }
  if (mode == kExclusiveLocation) {
    CInterfacePtr<CAssetReference> location;
    if (!m_catalog->getCentralAssetLocation(CXString(), &mode, &location) || !location ||
        !location->getAsset(0, 1, &m_centralAssetLocation)) {
      return 0;
    }
  }
  return m_catalog->getLayout(CXString(m_keywordMode ? "Categories" : "AssetRecords"), &m_layout) &&
         m_session->getAppEnv(CXString(), m_catalog, 0, 0, &resolvedSet, &m_appEnv);
}

int CImporter7::makeProgress() {
  return exchange::newProgressDialog(m_keywordMode ? kKeywordImportTitle : kRecordImportTitle, &m_progress) &&
         succeeded(m_progress->setMaxValue(m_streamSize));
}

int CImporter7::usePermissionTemplate(const CXString& name) {
  m_permissionTemplate = name;
  return 1;
}

int CImporter7::checkHeaderVersion() {
  char* token = nullptr;
  int last = 0;
  const int read = readToken(&token, &last);
  ommSetHdlLock(m_token, 0);
  if (!read) return 0;
  if (!last) return uerNoError(exchange::kMalformedFile);
  for (const tBanner& banner : kBanners) {
    if (banner.keyword == m_keywordMode && std::strcmp(token, banner.text) == 0) {
      m_version = banner.version;
      return 1;
    }
  }
  return uerNoError(exchange::kWrongBanner);
}

int CImporter7::importHeader() {
  for (bool data = false; !data;) {
    char* token = nullptr;
    int last = 0;
    if (!readToken(&token, &last) || !last) {
      ommSetHdlLock(m_token, 0);
      return uerNoError(exchange::kMalformedFile);
    }
    const std::string directive(token);
    int read = 1;
    if (directive == exchange::kFieldNamesDirective) {
      read = readColumnLine(0);
    } else if (directive == exchange::kFieldUIDsDirective) {
      read = readColumnLine(1);
    } else if (directive == exchange::kDataDirective) {
      data = true;
    } else if (directive == exchange::kUTF8Directive) {
      m_utf8 = 1;
    } else {
      read = uerNoError(exchange::kMalformedFile);
    }
    ommSetHdlLock(m_token, 0);
    if (!read) return 0;
  }
  return resolveColumns();
}

int CImporter7::readColumnLine(int uids) {
  for (unsigned index = 0, last = 0; !last; ++index) {
    char* token = nullptr;
    int lastInLine = 0;
    tField* column = nullptr;
    if (!readToken(&token, &lastInLine)) return uerNoError(exchange::kMalformedFile);
    last = unsigned(lastInLine);
    if (!columnAt(index, &column)) return 0;
    if (!uids) {
      if (!tokenToString(token, &column->name)) return 0;
      continue;
    }
    _GUID uid{};
    if (CGUIDUtils::convertStringToGUID(CXString(token), &uid)) column->fileUID = uid;
  }
  return 1;
}

int CImporter7::columnAt(unsigned index, tField** column) {
  if (index < m_columns.size()) return m_columns.get(index, column);
  tField* made = new (std::nothrow) tField;
  if (!made) return uerNoError(kOutOfMemory);
  if (!m_columns.add(made)) {
    delete made;
    return 0;
  }
  *column = made;
  return 1;
}

int CImporter7::resolveColumns() {
  CStdSet<unsigned> languages;
  if (!CLocaleDescriptor::getInstalledLanguageIDs(&languages)) return 0;
  for (unsigned i = 0; i < m_columns.size(); ++i) {
    tField* column = nullptr;
    if (!m_columns.get(i, &column) || !resolveColumn(column, languages)) return 0;
  }
  return 1;
}

int CImporter7::resolveColumn(tField* column, const CStdSet<unsigned>& languages) {
  CStdSet<_GUID> fields;
  if (!m_layout->getFieldUIDs(0, &fields)) return 0;
  if (fields.contains(column->fileUID)) {
    column->fieldUID = column->fileUID;
    column->resolved = 1;
    return 1;
  }
  // The default language first, then each installed one in ascending ID.
  const auto matchIn = [&](const unsigned* language, int* matched) {
    *matched = 0;
    CStdSet<_GUID>::CIterator it;
    if (!fields.iterator(&it)) return 0;
    _GUID field{};
    while (it.next(&field)) {
      CInterfacePtr<CFieldDefinition> definition;
      CXString name;
      int found = 1;
      if (!m_layout->getFieldDefinition(field, &definition)) return 0;
      if (!(language ? definition->getName(*language, &name, &found) : definition->getName(&name))) return 0;
      if (found && name.equals(column->name, kStringCompareExact)) {
        column->fieldUID = field;
        column->resolved = 1;
        *matched = 1;
        return 1;
      }
    }
    return 1;
  };
  int matched = 0;
  if (!matchIn(nullptr, &matched)) return 0;
  CStdSet<unsigned>::CIterator it;
  if (!languages.iterator(&it)) return 0;
  unsigned language = 0;
  while (!matched && it.next(&language)) {
    if (!matchIn(&language, &matched)) return 0;
  }
  return 1;
}

int CImporter7::readToken(char** token, int* lastInLine) {
  u64 position = 0;
  if (!succeeded(m_stream->getPos(&position))) return 0;
  *lastInLine = 1;
  u32 size = 0;
  char* buffer = getTokenAndLock(&size);
  u32 length = 0;
  for (;;) {
    // The end of the file is no fault of the stream's: the caller says
    // what the file lacks, while a stream that fails keeps its own error.
    if (position >= m_streamSize) return 0;
    char byte = 0;
    if (!succeeded(m_stream->read(&byte, 1))) return 0;
    ++position;
    if (byte == exchange::kLineEnd) break;
    if (byte == exchange::kTokenEnd) {
      *lastInLine = 0;
      break;
    }
    if (byte == '\n') continue;
    if (size < length + 2) {
      ommSetHdlLock(m_token, 0);
      if (!ommResizeHdl(m_token, length + kTokenGrowth)) return 0;
      buffer = getTokenAndLock(&size);
    }
    buffer[length++] = unescaped(byte);
  }
  buffer[length] = '\0';
  *token = buffer;
  return 1;
}

int CImporter7::tokenToString(const char* token, CXString* text) {
  if (m_utf8) return text->setFromUTF8(token);
  text->setChars(token);
  return 1;
}

char* CImporter7::getTokenAndLock(u32* size) {
  ommSetHdlLock(m_token, 1);
  if (size) *size = ommGetHdlSize(m_token);
  return reinterpret_cast<char*>(*m_token);
}

int CImporter7::isEndOfStream(int* end) {
  u64 position = 0;
  if (!succeeded(m_stream->getPos(&position))) return 0;
  *end = position + 1 >= m_streamSize ? 1 : 0;
  return 1;
}
