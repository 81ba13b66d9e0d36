/* Binds Qualden.dll at run time, as any C caller would, and prints what each
 * export without a message box gives back. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <oleauto.h>

/* Each type must match its export down to WINAPI: on 32-bit x86 the callee pops the arguments, so
   a mismatch would unbalance the stack. */
typedef int32_t(WINAPI* AddNumFn)(int32_t, int32_t);
typedef int32_t(WINAPI* ReturnByteFn)(int32_t, char*);
typedef int32_t(WINAPI* ReturnStrFn)(int32_t, char**);

/* Ends the process if the name is not found, so the result needs no null check. */
static FARPROC Bind(HMODULE library, const char* name) {
    FARPROC address = GetProcAddress(library, name);
    if (address == NULL) {
        fprintf(stderr, "Qualden.dll has no export %s\n", name);
        ExitProcess(1);
    }
    return address;
}

int main(void) {
    HMODULE library = LoadLibraryA("Qualden.dll");
    if (library == NULL) {
        fprintf(stderr, "cannot load Qualden.dll (error %lu)\n", GetLastError());
        return 1;
    }
    AddNumFn add = (AddNumFn)(void*)Bind(library, "TestAddNum");
    ReturnByteFn returnByte = (ReturnByteFn)(void*)Bind(library, "TestReturnByte");
    ReturnStrFn returnStr = (ReturnStrFn)(void*)Bind(library, "TestReturnStr");

    printf("TestAddNum(1234, 8766) = %d\n", add(1234, 8766));

    char buffer[22] = {0};
    int32_t length = returnByte(20, buffer);
    printf("TestReturnByte(20, buffer) = %d, buffer = \"%s\"\n", length, buffer);

    /* An ANSI BSTR: 40 payload bytes, all zero. */
    char* payload = (char*)SysAllocStringByteLen(NULL, 40);
    /* Given a null source, SysAllocStringByteLen leaves the payload uninitialized. */
    memset(payload, 0, 40);
    /* The call receives the address of the pointer, so the print and the free below use whatever
       payload holds afterwards. The precision of 40 bounds the print even without a terminator. */
    int32_t count = returnStr(40, &payload);
    printf("TestReturnStr(40, &text) = %d, text = \"%.40s\"\n", count, payload);
    SysFreeString((BSTR)payload);

    FreeLibrary(library);
    return 0;
}
