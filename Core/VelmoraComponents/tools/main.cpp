// The catalog server's host program (ServerHost.h).

#include "ServerHost.h"

int main(int argc, char** argv) { return serverHostMain(argc, argv); }
