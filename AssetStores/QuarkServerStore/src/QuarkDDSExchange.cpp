// The document server's request sequence over the URL stack's HTTP
// session, and the server information request.

#include "QuarkDDSExchange.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "CFileInfo.h"
#include "CHTTPHeader.h"
#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDOMNode.h"
#include "IDataStream.h"
#include "QuarkDDSQuery.h"
#include "QuarkDDSSession.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

constexpr int kOutOfMemory = 1000;

// A reference-counted object of the URL stack, or error 1000.
template <class T, class... Args>
int allocate(PtrReference<T>* out, Args&&... args) {
  T* made = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!made) return uerNoError(kOutOfMemory);
  *out = PtrReference<T>(made);
  return 1;
}

// Sends the request line, the header and an upload's body; `sent` turns
// true once the header has gone out, from when on the server may hold what
// was sent.
int sendRequest(CQuarkDDSSession* session, const PtrReference<CURL>& serverURL, const char* requestFormat,
                const std::string& target, IDataStream* body, bool* sent) {
  const std::string host = serverURL->getHostname().getUTF8String();
  if (!body) {
    *sent = session->sendHeader(requestFormat, target.c_str(), "Connection", "close", "User-Agent", "Velmora", "Host",
                                host.c_str());
    return *sent ? 1 : 0;
  }
  u64 size = 0;
  if (body->getSize(&size) != kcomSuccess) return 0;
  *sent = session->sendHeader(requestFormat, target.c_str(), "Connection", "close", "User-Agent", "Velmora", "Host",
                              host.c_str(), "Content-Length", size);
  PtrReference<CFileInfo> info;
  return *sent && allocate(&info, serverURL) && session->writeFile(body, info);
}

int exchangeOnSession(CQuarkDDSSession* session, const PtrReference<CURL>& serverURL, const char* requestFormat,
                      const std::string& target, IDataStream* body, IDataStream* answer, bool* sent) {
  PtrReference<CHTTPHeader> header;
  if (!sendRequest(session, serverURL, requestFormat, target, body, sent) || !session->readHTTPHeader() ||
      !allocate(&header, serverURL) || !session->parseHTTPHeaderReply(header) || !setErrorFromHTTPHeader(header)) {
    return 0;
  }
  if (!answer) return 1;
  PtrReference<CFileInfo> info;
  return allocate(&info, serverURL) && info->setSize(header->getContentLength()) &&
         session->readFile(info, answer, header);
}

}  // namespace

int runQuarkDDSExchange(const PtrReference<CURL>& serverURL, const char* requestFormat, const CXString& target,
                        IDataStream* body, IDataStream* answer, bool* sent) {
  bool headerSent = false;
  if (!sent) sent = &headerSent;
  *sent = false;
  if (!serverURL) return 0;
  PtrReference<CURL> url = serverURL;
  PtrReference<CQuarkDDSSession> session;
  if (!allocate(&session, url) || !session->open()) return 0;
  const int result = exchangeOnSession(session, serverURL, requestFormat, target.getUTF8String(), body, answer, sent);
  session->close();
  return result;
}

int requestQuarkDDSXML(const PtrReference<CURL>& serverURL, const CXString& target, IDOMDocument** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> answer;
  if (createMemoryStreamInstance(&answer) != kcomSuccess) return uerNoError(kOutOfMemory);
  return runQuarkDDSExchange(serverURL, kQuarkDDSGet, target, nullptr, answer) && answer->setPos(0) == kcomSuccess &&
         xmlStreamToDocument(answer, out);
}

int getChildNodeText(IDOMNode* node, CXString* text) {
  *text = CXString();
  CInterfacePtr<IDOMNode> child;
  CXString value;
  if (!node || node->getFirstChild(&child) != kcomSuccess || !child || child->getNodeValue(&value) != kcomSuccess)
    return 0;
  *text = value;
  for (;;) {
    CInterfacePtr<IDOMNode> next;
    if (child->getNextSibling(&next) != kcomSuccess || !next || next->getNodeValue(&value) != kcomSuccess) break;
    *text = *text + value;
    child = next;
  }
  return 1;
}

u32 parseQuarkDDSVersion(const CXString& text) {
  std::string bytes = text.getUTF8String();
  bytes.resize(std::min<std::size_t>(bytes.size(), 255));
  const auto component = [](const std::string& from) { return u32(std::clamp(std::atoi(from.c_str()), 0, 255)); };
  u32 version = u32(std::atoi(bytes.c_str())) << 16;
  const std::size_t first = bytes.find('.');
  if (first == std::string::npos) return version;
  version |= component(bytes.substr(first + 1)) << 8;
  const std::size_t second = bytes.find('.', first + 1);
  if (second != std::string::npos) version |= component(bytes.substr(second + 1));
  return version;
}

int readQuarkDDSServerVersion(const PtrReference<CURL>& serverURL, u32* version) {
  CInterfacePtr<IDOMDocument> answer;
  return requestQuarkDDSXML(serverURL, CXString("/getserverinfo"), &answer) && getVersionFromServerInfo(answer, version);
}

int getVersionFromServerInfo(IDOMDocument* answer, u32* version) {
  CInterfacePtr<IDOMElement> root, info, text;
  CXString value;
  if (!answer || !xmlGetElementByName(answer, CXString("SERVERINFO"), &root) ||
      !xmlGetElementByName(root, CXString("VERSIONINFO"), &info) ||
      !xmlGetElementByName(info, CXString("VERSIONSTR"), &text) || !getChildNodeText(text, &value))
    return 0;
  *version = parseQuarkDDSVersion(value);
  return 1;
}
