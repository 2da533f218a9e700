#include "program/program.h"

namespace hh {
int runProgram(int, char**) { return 0; }
}
