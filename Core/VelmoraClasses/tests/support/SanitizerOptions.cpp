// Defaults of the sanitizer runtime for this test program; ASAN_OPTIONS
// still sets whatever it names.
//
// The runtime of g++ 12 intercepts __tls_get_addr and takes a dynamic TLS
// block that starts 16 bytes past a page boundary for one with the header
// of glibc 2.19, reading its range from the two words before it. Debian
// 12's glibc has no such header, so a block that lands there by chance
// gives the leak check at exit a bogus range, and its tracer crashes after
// every test has passed. The interception only serves that old glibc.

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
