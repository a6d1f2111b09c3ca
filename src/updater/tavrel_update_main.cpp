// The updater program. It links nothing of the browser.
#include <cstdio>

int main() {
  std::fputs("tavrel-update: this build does not update yet.\n", stderr);
  return 1;
}
