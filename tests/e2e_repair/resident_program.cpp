// Stays running until it is ended from outside, like a database server the
// shop left open. The tests end it with TerminateProcess.
#include <windows.h>

int main() {
  Sleep(INFINITE);
  return 0;
}
