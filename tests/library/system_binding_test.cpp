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

#include "ansi_text.h"
#include "child_process.h"
#include "gtest_support.h"
#include "message_box.h"
#include "program_paths.h"

using namespace qualden_test;

namespace {

std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Runs the caller beside the marked stand-ins, dismissing its two boxes.
CapturedRun RunCaller() {
    const std::wstring folder = OwnFolder() + L"system_binding";
    return RunCapturing(L"\"" + folder + L"\\system_binding_caller.exe\"", folder, 60'000,
                        [](const ChildProcess& child) {
                            for (int box = 0; box < 2; ++box) {
                                if (!DismissNextBox(child.pid(), 20'000))
                                    std::printf("  box %d did not show\n", box + 1);
                            }
                        });
}

}  // namespace

TEST(SystemBinding, SystemFunctionsAreBoundFromTheSystemFolderOnly) {
    const CapturedRun run = RunCaller();
    const std::string& output = run.output;
    std::printf("%s", output.c_str());
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    std::istringstream lines(output);
    std::wstring system;
    std::vector<std::string> modules;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // the C runtime's text mode
        if (line.rfind("system ", 0) == 0) system = Lower(qualden::AnsiToWide(line.substr(7))) + L"\\";
        if (line.rfind("module ", 0) == 0) modules.push_back(line.substr(7));
    }
    EXPECT_TRUE(!system.empty());
    // The entries ran: an unknown class, and registration both ways.
    EXPECT_TRUE(output.find("class object 0x80040111") != std::string::npos);
    EXPECT_TRUE(output.find("register 0x00000000") != std::string::npos);
    EXPECT_TRUE(output.find("unregister 0x00000000") != std::string::npos);
    for (const wchar_t* name : {L"user32.dll", L"oleaut32.dll", L"advapi32.dll"}) {
        qualden_test::Context context(Show(std::wstring(name)));
        int found = 0;
        for (const auto& module : modules) {
            const std::wstring path = Lower(qualden::AnsiToWide(module.substr(0, module.rfind(" marked:"))));
            if (path.substr(path.find_last_of(L'\\') + 1) != name) continue;
            qualden_test::Context where(module);
            ++found;
            EXPECT_EQ(FolderOf(path), system);
            EXPECT_TRUE(module.find(" marked:0") != std::string::npos);
        }
        EXPECT_EQ(found, 1);
    }
}
