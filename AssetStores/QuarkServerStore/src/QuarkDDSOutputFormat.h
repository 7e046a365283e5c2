// The output formats a QuarkXPress document server renders a project or
// page into; each names the request path the server answers it under.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_OUTPUT_FORMAT_H
#define QUARK_SERVER_STORE_QUARK_DDS_OUTPUT_FORMAT_H

enum tQuarkDDSOutputFormat : unsigned {
  kQuarkDDSProject = 0,
  kQuarkDDSJPEG = 1,
  kQuarkDDSPNG = 2,
  kQuarkDDSEPS = 3,
  kQuarkDDSPostScript = 4,
  kQuarkDDSPDF = 5,
  kQuarkDDSRaw = 6,
  kQuarkDDSQXPR = 7,
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_OUTPUT_FORMAT_H
