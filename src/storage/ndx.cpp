// Placeholder until the index engine lands: every call fails.
#include "storage/ndx.h"

int InitIndexes() { return 0; }
int OpenNDX(int& handle, const std::string&, int) { handle = -1; return -1; }
int CloseNDX(int) { return -1; }
int AddKey(int, const Text&, int32_t, int32_t) { return -1; }
int DeleteKey(int, const Text&, int32_t) { return -1; }
int GetKey(int, const Text&, int32_t& entry) { entry = 0; return kNdxNoKey; }
int GetFirst(int, int32_t& entry) { entry = 0; return -1; }
int GetNext(int, int32_t& entry) { entry = 0; return kNdxNoKey; }
int GetPrev(int, int32_t& entry) { entry = 0; return kNdxNoKey; }
