// PAM as the check of operating-system accounts (osPamAuthentication.h).

#include "osPamAuthentication.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace {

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
  tCredentials credentials{user, password};
  const pam_conv conversation{converse, &credentials};
  pam_handle_t* handle = nullptr;
  int result = configFolder && *configFolder
                   ? pam_start_confdir(service, user, &conversation, configFolder, &handle)
                   : pam_start(service, user, &conversation, &handle);
  if (result != PAM_SUCCESS) return 0;
  result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  if (result == PAM_SUCCESS) result = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  pam_end(handle, result);
  return result == PAM_SUCCESS;
}
