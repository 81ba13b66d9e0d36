/* Imports kernel32 and the C runtime only, so that nothing but the library
 * maps user32, oleaut32 or advapi32 here. It loads Qualden.dll from its own
 * folder, where marked stand-ins of those three lie, calls the box exports
 * and the component entries, and prints the path of every module of those
 * names in the process, and whether it is marked. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <windows.h>
#include <oaidl.h>
#include <psapi.h>

#include "qualden.h"

typedef VARIANT*(WINAPI* MsgboxFunction)(VARIANT*);
typedef VARIANT*(WINAPI* MsgboxVBFunction)(VARIANT*, const char*);
typedef INT32(WINAPI* ReturnByteFunction)(INT32, char*);
typedef HRESULT(WINAPI* GetClassObjectFunction)(REFCLSID, REFIID, void**);
typedef HRESULT(WINAPI* EntryFunction)(void);

static void* Bound(HMODULE module, const char* name) {
    void* address = (void*)GetProcAddress(module, name);
    if (address == NULL) {
        printf("no export %s\n", name);
        ExitProcess(2);
    }
    return address;
}

static int IsWatched(const wchar_t* name) {
    static const wchar_t* const watched[] = {L"user32.dll", L"oleaut32.dll", L"advapi32.dll"};
    for (size_t i = 0; i < sizeof watched / sizeof watched[0]; ++i) {
        if (_wcsicmp(name, watched[i]) == 0) return 1;
    }
    return 0;
}

int main(void) {
    HMODULE library = LoadLibraryW(L"Qualden.dll");
    if (library == NULL) {
        printf("cannot load Qualden.dll (error %lu)\n", GetLastError());
        return 2;
    }
    VARIANT record;
    /* An ANSI BSTR by hand: oleaut32 must not be loaded by this program. */
    struct {
        INT32 prefix;
        char payload[8];
    } text = {2, "ok"};
    char buffer[6] = {0};
    void* factory = NULL;
    const GUID none = {0};

    ((MsgboxFunction)Bound(library, "TestMsgbox"))(&record);
    ((MsgboxVBFunction)Bound(library, "TestMsgboxVB"))(&record, text.payload);
    ((ReturnByteFunction)Bound(library, "TestReturnByte"))(5, buffer);
    printf("class object 0x%08lX\n",
           (unsigned long)((GetClassObjectFunction)Bound(library, "DllGetClassObject"))(&none, &none, &factory));
    printf("register 0x%08lX\n", (unsigned long)((EntryFunction)Bound(library, "DllRegisterServer"))());
    printf("unregister 0x%08lX\n", (unsigned long)((EntryFunction)Bound(library, "DllUnregisterServer"))());

    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    printf("system %ls\n", system);
    /* The module list of the process itself, read through the handles it
     * holds: the ARM64 Wine refuses toolhelp's snapshots. */
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) {
        printf("no module list (error %lu)\n", GetLastError());
        return 2;
    }
    const DWORD count = bytes / sizeof modules[0] < 1024 ? bytes / sizeof modules[0] : 1024;
    for (DWORD i = 0; i < count; ++i) {
        wchar_t path[MAX_PATH];
        if (GetModuleFileNameW(modules[i], path, MAX_PATH) == 0) continue;
        const wchar_t* slash = wcsrchr(path, L'\\');
        if (!IsWatched(slash != NULL ? slash + 1 : path)) continue;
        const int marked = GetProcAddress(modules[i], "QualdenTestMarked") != NULL;
        printf("module %ls marked:%d\n", path, marked);
    }
    fflush(stdout);
    return 0;
}
