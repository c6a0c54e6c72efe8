// The platform tests' allocation tracker, linked into the engine tests as well.
#include "platform/allocation_tracker.cpp"
