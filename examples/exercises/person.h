// The exercises include "person.h" as the lesson's programs do. This one is src/person.h, so
// that an exercise builds with no include path given, as one file: g++ FILE.cpp, or steptrace.
#include "../../src/person.h"
