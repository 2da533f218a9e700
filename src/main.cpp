// heavyhaul: the program's entry point. Everything it does is in src/program.
#include "program/program.h"

int main(int argc, char** argv) { return hh::runProgram(argc, argv); }
