// A stand-in for a runtime DLL a clean Windows lacks (a Visual C++
// redistributable's): only imported, never shipped in the test's archive.
extern "C" __declspec(dllexport) int absent_runtime_answer() { return 42; }
