// Linked into the thread-test programs only. OpenAL Soft and the PulseAudio client library are
// not built with ThreadSanitizer: their mixer and event threads hand data over through their own
// lock-free queues, which the sanitizer cannot see, so it reports races that lie wholly inside
// them. Reports with our own frames on both sides are kept.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libopenal.so\n"
         "race:libpulse.so\n"
         "race:libpulsecommon\n";
}
