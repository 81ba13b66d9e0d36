// The library binds its system functions from the system folder only: a
// caller that imports nothing but kernel32 and the C runtime, with marked
// user32.dll, oleaut32.dll and advapi32.dll beside it, has each of those
// three mapped from the system folder once the box exports and the component
// entries have run, and none of the marked ones.
#include <cstdio>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "child_process.h"
#include "message_box.h"
#include "owners.h"
#include "wine_test.h"

using namespace qualden_test;

namespace {

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring Widen(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    wide.resize(units > 0 ? static_cast<std::size_t>(units) : 0);
    return wide;
}

// Runs the caller beside the marked stand-ins, dismissing its two boxes;
// what it printed.
std::string RunCaller() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring folder = Folder(self) + L"\\system_binding";
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) return "(no pipe)";
    const qualden::unique_handle reader(readEnd);
    qualden::unique_handle writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const ChildProcess child(L"\"" + folder + L"\\system_binding_caller.exe\"", folder, writeEnd);
    writer.reset();
    if (!child.started()) return "(not started)";
    for (int box = 0; box < 2; ++box) {
        if (!DismissNextBox(child.pid(), 20'000)) std::printf("  box %d did not show\n", box + 1);
    }
    const DWORD code = child.WaitForExit(60'000);
    std::string output;
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) output.append(chunk, got);
    if (code != 0) output += "(exit code " + std::to_string(code) + ")\n";
    return output;
}

}  // namespace

TEST_CASE(SystemFunctionsAreBoundFromTheSystemFolderOnly) {
    const std::string output = RunCaller();
    std::printf("%s", output.c_str());
    std::istringstream lines(output);
    std::wstring system;
    std::vector<std::string> modules;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // the C runtime's text mode
        if (line.rfind("system ", 0) == 0) system = Lower(Widen(line.substr(7)));
        if (line.rfind("module ", 0) == 0) modules.push_back(line.substr(7));
    }
    CHECK(!system.empty());
    CHECK(output.find("(exit code") == std::string::npos);
    // The entries ran: an unknown class, and registration both ways.
    CHECK(output.find("class object 0x80040111") != std::string::npos);
    CHECK(output.find("register 0x00000000") != std::string::npos);
    CHECK(output.find("unregister 0x00000000") != std::string::npos);
    for (const wchar_t* name : {L"user32.dll", L"oleaut32.dll", L"advapi32.dll"}) {
        qualden_test::Context context(Show(std::wstring(name)));
        int found = 0;
        for (const auto& module : modules) {
            const std::wstring path = Lower(Widen(module.substr(0, module.rfind(" marked:"))));
            if (path.substr(path.find_last_of(L'\\') + 1) != name) continue;
            qualden_test::Context where(module);
            ++found;
            CHECK_EQ(Folder(path), system);
            CHECK(module.find(" marked:0") != std::string::npos);
        }
        CHECK_EQ(found, 1);
    }
}

WINE_TEST_MAIN
