#include "platform/guard.h"

#include <cstdio>
#include <exception>
#include <new>

namespace plat {
namespace {

int say(const char* program, const char* why) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: erro inesperado: %s\n", program, why);
  return kUnexpectedErrorExit;
}

}  // namespace

int run_guarded(const char* program, int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
    return say(program, "mem\xC3\xB3ria esgotada");
  } catch (const std::exception& e) {
    return say(program, e.what());
  } catch (...) {
    return say(program, "causa desconhecida");
  }
}

}  // namespace plat
