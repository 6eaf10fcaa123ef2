// Linked as the shipped programs are, this program writes a double with the
// C runtime's snprintf: the printf check must find the machinery in it.
#include <cstdio>

int main(int argc, char**) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", argc / 3.0);
  return text[0] == '0' ? 0 : 1;
}
