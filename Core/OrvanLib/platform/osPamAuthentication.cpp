// PAM as the check of operating-system accounts (osPamAuthentication.h).
// PAM is loaded on the first check rather than linked (libraryOnFirstUse.h),
// by the file name that Debian 12 ships, libpam.so.0: most processes check
// no account and need not load it nor the audit libraries it pulls in.

#include "osPamAuthentication.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

#include "platform/libraryOnFirstUse.h"
#include "uerErrors.h"

namespace {

#define PAM_CALLS(CALL)         \
  CALL(pam, pam_start)          \
  CALL(pam, pam_start_confdir)  \
  CALL(pam, pam_authenticate)   \
  CALL(pam, pam_acct_mgmt)      \
  CALL(pam, pam_end)

struct tPamCalls {
  PAM_CALLS(LIBRARY_CALL_POINTER)
};

const tPamCalls* pamCalls(CXString* message) {
  static CLibraryCalls<tPamCalls> calls(LIBRARY_LOAD_ONE(tPamCalls, PAM_CALLS, pam, "PAM", "libpam.so.0"),
                                        "The PAM library could not be loaded");
  return calls.get(message);
}

struct tCredentials {
  const char* user;
  const char* password;
};

void freeResponses(pam_response* responses, int count) {
  for (int i = 0; i < count; ++i) {
    if (!responses[i].resp) continue;
    explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
    std::free(responses[i].resp);
  }
  std::free(responses);
}

// PAM's conversation: the password for hidden prompts, the user name for
// visible ones, nothing for messages. PAM frees the answers.
int converse(int count, const pam_message** messages, pam_response** out, void* data) {
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  const auto* const credentials = static_cast<const tCredentials*>(data);
  auto* const responses = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
  if (!responses) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const char* answer = nullptr;
    switch (messages[i]->msg_style) {
      case PAM_PROMPT_ECHO_OFF:
        answer = credentials->password;
        break;
      case PAM_PROMPT_ECHO_ON:
        answer = credentials->user;
        break;
      case PAM_ERROR_MSG:
      case PAM_TEXT_INFO:
        continue;
      default:
        freeResponses(responses, i);
        return PAM_CONV_ERR;
    }
    responses[i].resp = strdup(answer);
    if (!responses[i].resp) {
      freeResponses(responses, i);
      return PAM_BUF_ERR;
    }
  }
  *out = responses;
  return PAM_SUCCESS;
}

}  // namespace

int osPamAuthenticate(const char* service, const char* configFolder, const char* user, const char* password) {
  CXString message;
  const tPamCalls* const pam = pamCalls(&message);
  if (!pam) return uerNoErrorParam(2000, &message);
  tCredentials credentials{user, password};
  const pam_conv conversation{converse, &credentials};
  pam_handle_t* handle = nullptr;
  int result = configFolder && *configFolder
                   ? pam->pam_start_confdir(service, user, &conversation, configFolder, &handle)
                   : pam->pam_start(service, user, &conversation, &handle);
  if (result != PAM_SUCCESS) return 0;
  result = pam->pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  if (result == PAM_SUCCESS) result = pam->pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  pam->pam_end(handle, result);
  return result == PAM_SUCCESS;
}
