#pragma once

// Work done in a test's own process takes about three times its CPU time in
// the sanitizer build (the same factor its CTest time-outs get); programs the
// station starts apart, such as the head checker, are built without them.
#ifdef __SANITIZE_ADDRESS__
constexpr int SanitizerFactor = 3;
#else
constexpr int SanitizerFactor = 1;
#endif
