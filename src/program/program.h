// The heavyhaul program: command line, subcommands and the choice of host (window or headless).
#pragma once

namespace hh {
int runProgram(int argc, char** argv);
}
