// The call of the records' assets (WebCall.h): the asset's bytes for a
// user who may read them, whole or the one range asked for (RFC 9110
// Range, "bytes=first-last", "bytes=first-", "bytes=-suffix"), as an
// attachment named after the asset. The bytes go in chunks, each written
// before the next is read, at the pace the client takes them.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CItem.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IHTTPService.h"
#include "IRecord.h"
#include "api/ApiSupport.h"
#include "api/WebCall.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

namespace {

constexpr u64 kChunk = 256 * 1024;
// How long the client may take for one chunk.
constexpr unsigned kChunkMs = 60000;

struct tRange {
  u64 first = 0;
  u64 count = 0;
  bool partial = false;
};

bool readNumber(std::string_view text, u64* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The range of an asset of `size` bytes that `header` asks for: 1, the
// whole asset without a header, or one of several ranges or of another
// unit (which a server may answer whole); 0 for a range outside it.
int rangeOf(const std::string& header, u64 size, tRange* range) {
  *range = {0, size, false};
  constexpr std::string_view kUnit = "bytes=";
  if (header.compare(0, kUnit.size(), kUnit) != 0 || header.find(',') != std::string::npos) return 1;
  const std::string_view asked = std::string_view(header).substr(kUnit.size());
  const size_t dash = asked.find('-');
  if (dash == std::string_view::npos) return 1;
  u64 first = 0, last = size ? size - 1 : 0;
  const std::string_view from = asked.substr(0, dash), to = asked.substr(dash + 1);
  if (from.empty()) {
    u64 suffix = 0;
    if (!readNumber(to, &suffix) || suffix == 0 || size == 0) return 0;
    first = size - std::min(suffix, size);
  } else if (!readNumber(from, &first) || (!to.empty() && !readNumber(to, &last)) || first >= size || last < first) {
    return 0;
  }
  *range = {first, std::min(last, size - 1) - first + 1, true};
  return 1;
}

// A file name that a header can carry in quotes: printable ASCII, without
// quotes, backslashes or path separators; and the name whole in RFC 8187's
// form.
std::string dispositionOf(const std::string& name) {
  std::string plain, encoded;
  static const char kDigits[] = "0123456789ABCDEF";
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    plain += u >= 0x20 && u < 0x7F && c != '"' && c != '\\' && c != '/' ? c : '_';
    if (std::isalnum(u) || std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kDigits[u >> 4];
      encoded += kDigits[u & 15];
    }
  }
  if (plain.empty()) plain = "asset";
  return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

struct tOpened {
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IDataStream> stream;
  std::string name;
  u64 size = 0;
};

int openAsset(CRecordItemCollection* records, int id, tOpened* opened) {
  CInterfacePtr<CItem> item;
  CInterfacePtr<IAssetAccess> access;
  CXString name;
  if (!readableAssetOf(records, id, &item, &opened->asset) || !opened->asset->checkConsistency(nullptr, &access) ||
      comFailed(access->getDataStream(0, &opened->stream)) || !opened->stream ||
      comFailed(opened->stream->getSize(&opened->size))) {
    return 0;
  }
  {
    CuerSilentScope unnamedIsNoError;
    item->getStringValue(g_fidAssetName, &name);
  }
  opened->name = name.getUTF8String();
  return 1;
}

// The bytes of `range`, chunk by chunk, after `head`; the connection
// closes when a read fails, as the answer is cut short then.
void sendBytes(IHTTPExchange* exchange, const std::string& head, IDataStream* stream, const tRange& range,
               bool keepAlive, bool headOnly) {
  const auto send = [&](const void* bytes, u64 length, bool last, bool close) {
    return !comFailed(exchange->send(static_cast<const unsigned char*>(bytes), unsigned(length), last, close));
  };
  if (headOnly || range.count == 0) {
    send(head.data(), head.size(), true, !keepAlive);
    return;
  }
  if (!send(head.data(), head.size(), false, false) || comFailed(stream->setPos(range.first))) {
    send(nullptr, 0, true, true);
    return;
  }
  std::vector<char> chunk(size_t(std::min(kChunk, range.count)));
  for (u64 left = range.count; left > 0;) {
    const u64 count = std::min<u64>(chunk.size(), left);
    if (comFailed(stream->read(chunk.data(), count))) {
      send(nullptr, 0, true, true);
      return;
    }
    left -= count;
    if (!send(chunk.data(), count, left == 0, left == 0 && !keepAlive) ||
        (left > 0 && comFailed(exchange->flush(kChunkMs)))) {
      return;
    }
  }
}

}  // namespace

tWebOutcome apiAsset(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  tOpened opened;
  if (!catalogOfCall(call, &catalog, &fields)) return failedCall(500);
  const int id = recordIDOfCall(call);
  CStdSet<_GUID> read;
  read.add(g_fidAssetName);
  if (!call.session->withRecord(catalog, id, read, [&](CRecordItemCollection* records, IRecord*) {
        return openAsset(records, id, &opened);
      })) {
    return failedCall(500);
  }
  std::string rangeHeader;
  tRange range;
  call.request.header("range", &rangeHeader);
  if (!rangeOf(rangeHeader, opened.size, &range)) {
    tWebOutcome refused = tWebOutcome::of(CWebAnswer::error(416, kwebErrBadRange));
    refused.answer.header("Content-Range", "bytes */" + std::to_string(opened.size));
    return refused;
  }
  CWebAnswer answer(range.partial ? 206 : 200);
  answer.header("Content-Type", "application/octet-stream");
  answer.header("Content-Disposition", dispositionOf(opened.name));
  answer.header("Accept-Ranges", "bytes");
  // The user's right may end: every download asks the server again.
  answer.header("Cache-Control", "private, no-store");
  if (range.partial) {
    answer.header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                       std::to_string(range.first + range.count - 1) + "/" +
                                       std::to_string(opened.size));
  }
  const bool keepAlive = call.request.keepsAlive();
  sendBytes(call.exchange, answer.head(range.count, keepAlive), opened.stream, range, keepAlive, call.head);
  tWebOutcome sent;
  sent.sent = true;
  return sent;
}
