// What the calls of the JSON API share (ApiSupport.h).

#include "api/ApiSupport.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "CAssetReference.h"
#include "CItemCollection.h"
#include "CUserContext.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "HTTPRequestHead.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

int catalogOfCall(const tWebCall& call, CCatalog** catalog, CWebFields* fields) {
  return call.session->catalog(call.path.at(1), catalog, fields);
}

int recordIDOfCall(const tWebCall& call) {
  int id = -1;
  const std::string& text = call.path.at(3);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  return error == std::errc() && end == text.data() + text.size() ? id : -1;
}

int numberParameter(const tWebCall& call, const char* name, long long low, long long high, long long fallback,
                    long long* value) {
  std::string text;
  if (!call.request.parameter(name, &text)) {
    *value = fallback;
    return 1;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || *value < low || *value > high) {
    CXString named(name);
    return uerNoErrorParam(kwebErrBadParameter, &named);
  }
  return 1;
}

int jsonBody(const tWebCall& call, nlohmann::json* body) {
  std::string type;
  call.request.header("content-type", &type);
  // A form of another site cannot send this type without the browser
  // asking first, which no answer of this server allows.
  if (type.substr(0, type.find(';')) != "application/json") return uerNoError(kwebErrNotJSON);
  *body = nlohmann::json::parse(call.request.body(), nullptr, false);
  if (!body->is_object()) {
    CXString what("a JSON object");
    return uerNoErrorParam(kwebErrBadBody, &what);
  }
  return 1;
}

int readableAssetOf(CRecordItemCollection* records, int id, CItem** item, CAsset** asset) {
  CInterfacePtr<CAssetReference> reference;
  if (!records->getItemByID(id, item)) return 0;
  if (!CUserContext::hasPermission(*item, CXString("$TransferAssets"), kHasPermissionSilent, __FILE__, __LINE__)) {
    return uerNoError(kwebErrNoAssetRight);
  }
  // Resolved as the server resolves it for its clients: through its own
  // stores, in its own process.
  return (*item)->getAssetReferenceValue(g_fidAssetReference, &reference) && reference &&
         reference->getAsset(1, 0, asset) && *asset;
}

tWebOutcome failedCall(int status) {
  return tWebOutcome::of(CWebAnswer::threadError(status));
}
