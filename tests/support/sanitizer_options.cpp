// Linked into every executable of the sanitizer build, the program's included, so that these
// hold however it is started. The interposer is preloaded ahead of the sanitizer's runtime,
// which the runtime tolerates only when told; leaks inside foreign libraries are listed in
// tests/lsan.supp.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0"; }
extern "C" const char* __lsan_default_options() {
  return "suppressions=" OVALITH_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
