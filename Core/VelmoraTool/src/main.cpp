// The entry of VelmoraTool.

#include "VelmoraToolMain.h"

int main(int argc, char** argv) { return toolMain(argc, argv); }
