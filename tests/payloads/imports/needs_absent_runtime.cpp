// A payload program that imports absent_runtime.dll (and the system's DLLs).
extern "C" __declspec(dllimport) int absent_runtime_answer();
int main() { return absent_runtime_answer() == 42 ? 0 : 1; }
