// pervedra-cli FILE...: converts each payment file as the convert button would.
#include <cstdio>

int main() {
  std::fputs("pervedra-cli: not built yet\n", stderr);
  return 1;
}
