#include "platform/ThreadName.h"

#include <windows.h>

#include <string>

namespace zelkor {

// Shown by debuggers; on systems without SetThreadDescription the name is
// left out.
void NameCurrentThread(const char* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set) return;
    std::wstring wide;
    for (const char* c = name; *c; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    (void)set(GetCurrentThread(), wide.c_str());
}

} // namespace zelkor
