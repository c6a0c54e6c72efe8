// Linked into the thread-test programs only. OpenAL Soft and the PulseAudio client library are
// not built with ThreadSanitizer: their mixer and event threads hand data over through their own
// lock-free queues, which the sanitizer cannot see, so it reports races on memory those libraries
// copy. A report is dropped only when one of its stacks runs through one of them.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libopenal.so\n"
         "race:libpulse.so\n"
         "race:libpulsecommon\n";
}
