// Checking an operating-system account's password through PAM, which
// stands in here for the platform's directory and authorization services.

#ifndef OS_PAM_AUTHENTICATION_H
#define OS_PAM_AUTHENTICATION_H

// 1 when PAM's service `service` authenticates `user` with `password` and
// its account management accepts the account; 0 otherwise. PAM reads the
// service's file from `configFolder` when it is neither null nor empty,
// else from the system's configuration. The conversation answers PAM's
// hidden prompts with the password and its visible ones with the user
// name; nothing is shown or logged. When PAM's library cannot be loaded:
// 0, with error 2000 naming it recorded.
int osPamAuthenticate(const char* service, const char* configFolder, const char* user, const char* password);

#endif  // OS_PAM_AUTHENTICATION_H
