#include <cstdio>

// Process start of the update client. The background check ("/C") and the
// interactive windows are wired in here as they are built.
int main(int argc, char** argv) {
  std::fprintf(stderr, "qvnus: nothing to run yet\n");
  return 1;
}
