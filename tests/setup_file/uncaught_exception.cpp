// Linked as the shipped programs are (shipped_program, code without exception
// tables): an exception the C++ runtime throws through such code must still
// end the program through the runtime's terminate handler and abort(), with
// the demangler left out of the link.
#include <string>

int main(int argc, char**) {
  std::string empty;
  return empty.at(static_cast<size_t>(argc) + 4);  // throws std::out_of_range
}
