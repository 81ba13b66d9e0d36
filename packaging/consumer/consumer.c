/* Links Qualden.dll through the package's import library, as the package's
 * text tells a C caller to: the sum, letters into a buffer and into an ANSI
 * BSTR (oleaut32 makes it), and a raised code caught with qualden_catch.h. */
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <oleauto.h>

#include "qualden.h"
#include "qualden_catch.h"

static void Overflow(void* context) { *(int32_t*)context = TestAddNum(INT32_MAX, 1); }

static int Letters(const char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if (!((bytes[i] >= 'A' && bytes[i] <= 'Z') || (bytes[i] >= 'a' && bytes[i] <= 'z'))) return 0;
    }
    return 1;
}

int main(void) {
    int32_t sum = TestAddNum(1234, 8766);
    char buffer[21] = {0};
    int32_t length = TestReturnByte(20, buffer);
    printf("TestAddNum(1234, 8766) = %ld, TestReturnByte(20, buffer) = %ld, buffer = \"%s\"\n", (long)sum, (long)length,
           buffer);

    char* payload = (char*)SysAllocStringByteLen(NULL, 40);
    memset(payload, 0, 40);
    int32_t count = TestReturnStr(40, &payload);
    printf("TestReturnStr(40, &text) = %ld, text = \"%.40s\"\n", (long)count, payload);
    const int stringOk = count == 40 && Letters(payload, 40);
    SysFreeString((BSTR)payload);

    int32_t unchanged = 777;
    DWORD code = QualdenCallCatching(Overflow, &unchanged);
    printf("TestAddNum(INT32_MAX, 1) raised 0x%08lX\n", (unsigned long)code);

    return sum == 10000 && length == 20 && Letters(buffer, 20) && stringOk && code == QUALDEN_E_OVERFLOW &&
                   unchanged == 777
               ? 0
               : 1;
}
