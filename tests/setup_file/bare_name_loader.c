/* Loads the DLL named on its command line by its bare name, the way a
 * program open to planting does; exit code 0 when it loaded. */
#include <windows.h>

int main(int argc, char** argv) { return argc > 1 && LoadLibraryA(argv[1]) ? 0 : 1; }
