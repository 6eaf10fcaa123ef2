// The floor unpacker as a program of its own:
//   unzip_floor.exe ARCHIVE DESTINATION_FOLDER
// Creates the destination (one level), unpacks, prints "entries <n>".
#include <windows.h>

#include <cstdio>
#include <string>

#include "floor_unpack.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: unzip_floor ARCHIVE DESTINATION_FOLDER\n");
    return 2;
  }
  std::string destination = argv[2];
  if (destination.back() != '\\') destination += '\\';
  CreateDirectoryA(destination.c_str(), nullptr);
  const int entries = bench::floor_unpack(argv[1], destination);
  std::printf("entries %d\n", entries);
  return entries < 0 ? 1 : 0;
}
