// The outermost frame of every program: an error that nothing else handled.
#pragma once

namespace plat {

// Runs body; an exception that escapes it is said on standard error in one Portuguese line
// ("PROGRAM: erro inesperado: ...") and the program ends with kUnexpectedErrorExit, after
// body's objects have been destroyed (a terminal console is given back).
inline constexpr int kUnexpectedErrorExit = 70;
int run_guarded(const char* program, int (*body)(int, char**), int argc, char** argv);

}  // namespace plat
