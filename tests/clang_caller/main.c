/* Calls every plain export of Qualden.dll through its import library, from a
 * program built by another compiler than the library, and checks what comes
 * back, including an export's raised error. */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <oleauto.h>

#include "box_dismisser.h"
#include "box_texts.h"
#include "check.h"
#include "qualden.h"
#include "qualden_catch.h"

enum { BoxTimeoutMs = 30000 };

static const WCHAR Caption[] = BOX_LIBRARY_CAPTION;

static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static int CountLetters(const char* bytes, int count) {
    int letters = 0;
    for (int i = 0; i < count; ++i) letters += IsLetter(bytes[i]);
    return letters;
}

/* The guarded calls: arguments in, result out, nothing to clean up. */
typedef struct AddCall {
    int32_t a, b, sum;
} AddCall;

static void CallAdd(void* context) {
    AddCall* call = context;
    call->sum = TestAddNum(call->a, call->b);
}

typedef struct ByteCall {
    int32_t count;
    char* buffer;
    int32_t result;
} ByteCall;

static void CallReturnByte(void* context) {
    ByteCall* call = context;
    call->result = TestReturnByte(call->count, call->buffer);
}

static void AddNum(void) {
    static const struct {
        int32_t a, b, sum;
        DWORD raised;
    } rows[] = {
        {1234, 8766, 10000, 0},
        {-5, 3, -2, 0},
        {INT32_MIN, INT32_MAX, -1, 0},
        {INT32_MAX, 1, 0, QUALDEN_E_OVERFLOW},
        {INT32_MIN, -1, 0, QUALDEN_E_OVERFLOW},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        char what[96];
        snprintf(what, sizeof what, "TestAddNum row %u (%ld, %ld)", (unsigned)i, (long)rows[i].a, (long)rows[i].b);
        AddCall call = {rows[i].a, rows[i].b, 777};
        const DWORD raised = QualdenCallCatching(CallAdd, &call);
        CHECK_CODE(what, raised, rows[i].raised);
        /* A raise returns nothing: the result variable keeps its old value. */
        CHECK_INT(what, call.sum, rows[i].raised == 0 ? rows[i].sum : 777);
    }
}

static void ReturnByte(void) {
    char buffer[22];
    memset(buffer, 0, sizeof buffer);
    ByteCall call = {20, buffer, 0};
    CHECK_CODE("TestReturnByte(20, 22 zero bytes)", QualdenCallCatching(CallReturnByte, &call), 0);
    CHECK_INT("TestReturnByte(20, 22 zero bytes) result", call.result, 20);
    CHECK_INT("TestReturnByte(20, 22 zero bytes) letters", CountLetters(buffer, 20), 20);
    CHECK_INT("TestReturnByte(20, 22 zero bytes) byte 20", buffer[20], 0);
    CHECK_INT("TestReturnByte(20, 22 zero bytes) byte 21", buffer[21], 0);

    /* The result measures the buffer up to its first zero, not the letters. */
    char longer[10] = {'.', '.', '.', '.', '.', 'x', 'x', 'x', 'x', 0};
    call = (ByteCall){5, longer, 0};
    CHECK_CODE("TestReturnByte(5, zero at 9)", QualdenCallCatching(CallReturnByte, &call), 0);
    CHECK_INT("TestReturnByte(5, zero at 9) result", call.result, 9);
    CHECK_INT("TestReturnByte(5, zero at 9) letters", CountLetters(longer, 5), 5);
    Check(memcmp(longer + 5, "xxxx", 5) == 0, "TestReturnByte(5, zero at 9) tail", "bytes 5 to 9 changed");

    char untouched[4] = {'-', '-', '-', 0};
    call = (ByteCall){0, untouched, 123};
    CHECK_CODE("TestReturnByte(0, buffer)", QualdenCallCatching(CallReturnByte, &call), QUALDEN_E_INDEX);
    CHECK_INT("TestReturnByte(0, buffer) result", call.result, 123);
    Check(memcmp(untouched, "---", 4) == 0, "TestReturnByte(0, buffer) buffer", "got \"%s\", wanted \"---\"",
          untouched);
}

static void ReturnStr(void) {
    static const struct {
        int32_t count;
        UINT payloadBytes;
    } rows[] = {{40, 40}, {3, 10}, {1, 1}};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        char what[64];
        snprintf(what, sizeof what, "TestReturnStr row %u (count %ld, %u bytes)", (unsigned)i, (long)rows[i].count,
                 rows[i].payloadBytes);
        char* payload = (char*)SysAllocStringByteLen(NULL, rows[i].payloadBytes);
        if (!Check(payload != NULL, what, "SysAllocStringByteLen failed")) continue;
        memset(payload, '0', rows[i].payloadBytes);
        char* variable = payload;

        const int32_t result = TestReturnStr(rows[i].count, &variable);
        Check(result == rows[i].count, what, "result %ld", (long)result);
        Check(variable == payload, what, "the variable was changed");
        Check(SysStringByteLen((BSTR)payload) == rows[i].payloadBytes, what, "prefix now %u",
              SysStringByteLen((BSTR)payload));
        const int letters = CountLetters(payload, rows[i].count);
        Check(letters == rows[i].count, what, "%d letters in the first %ld bytes", letters, (long)rows[i].count);
        Check(strspn(payload + rows[i].count, "0") == rows[i].payloadBytes - (UINT)rows[i].count, what,
              "bytes past the count changed: \"%s\"", payload + rows[i].count);
        Check(payload[rows[i].payloadBytes] == 0, what, "terminator now %d", payload[rows[i].payloadBytes]);
        SysFreeString((BSTR)payload);
    }
}

/* A guarded call inside a guarded call: the inner one catches its own raise,
 * and the outer one is still the guard for the raise after it. */
static DWORD innerRaised;

static void CallNested(void* context) {
    AddCall inner = {INT32_MAX, 1, 0};
    innerRaised = QualdenCallCatching(CallAdd, &inner);
    CallAdd(context);
}

/* Another party's exception, continued by that party's own handler, added
 * after the header's: the guard must let it pass. */
enum { ForeignCode = 0xE0001234 };
static int foreignSeen;

static LONG CALLBACK ContinueForeign(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != ForeignCode) return EXCEPTION_CONTINUE_SEARCH;
    ++foreignSeen;
    return EXCEPTION_CONTINUE_EXECUTION;
}

static void CallRaisingForeign(void* context) {
    RaiseException(ForeignCode, 0, 0, NULL);
    CallAdd(context);
}

static void Catching(void) {
    AddCall outer = {INT32_MIN, -1, 777};
    CHECK_CODE("nested guarded calls, outer", QualdenCallCatching(CallNested, &outer), QUALDEN_E_OVERFLOW);
    CHECK_CODE("nested guarded calls, inner", innerRaised, QUALDEN_E_OVERFLOW);

    PVOID handler = AddVectoredExceptionHandler(0, ContinueForeign);
    AddCall call = {2, 3, 0};
    CHECK_CODE("another party's exception", QualdenCallCatching(CallRaisingForeign, &call), 0);
    Check(foreignSeen > 0, "another party's exception", "its own handler never saw it");
    CHECK_INT("another party's exception, the call went on", call.sum, 5);
    RemoveVectoredExceptionHandler(handler);
}

/* Checks one box export: the box it showed and the empty VARIANT it gave back. */
static void CheckBox(const char* what, const SeenBox* seen, const WCHAR* text, bool hasIcon, const VARIANT* result,
                     const VARIANT* record) {
    if (!Check(seen->found, what, "no box seen within %d ms", BoxTimeoutMs)) return;
    Check(wcscmp(seen->caption, Caption) == 0, what, "caption \"%s\"", Utf8(seen->caption));
    Check(wcscmp(seen->text, text) == 0, what, "text \"%s\"", Utf8(seen->text));
    Check(seen->hasIcon == hasIcon, what, "icon %d, wanted %d", seen->hasIcon, hasIcon);
    Check(result == record, what, "returned %p, wanted the record at %p", (const void*)result, (const void*)record);
    CHECK_INT(what, record->vt, VT_EMPTY);
}

static void Msgbox(void) {
    VARIANT record;
    VariantInit(&record);
    record.vt = VT_I4;
    record.lVal = 42;
    BoxDismisser dismisser;
    if (!Check(StartDismissingNextBox(&dismisser, BoxTimeoutMs), "TestMsgbox", "no watcher thread")) return;
    VARIANT* result = TestMsgbox(&record);
    const SeenBox seen = FinishDismissing(&dismisser);
    CheckBox("TestMsgbox", &seen, BOX_API_TEXT, false, result, &record);
}

static void MsgboxVB(void) {
    static const WCHAR text[] = BOX_PASSED_IN_TEXT;
    char ansi[64];
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, NULL, NULL) - 1;
    char* payload = (char*)SysAllocStringByteLen(ansi, (UINT)bytes);
    if (!Check(payload != NULL, "TestMsgboxVB", "SysAllocStringByteLen failed")) return;

    VARIANT record;
    VariantInit(&record);
    record.vt = VT_I4;
    BoxDismisser dismisser;
    if (Check(StartDismissingNextBox(&dismisser, BoxTimeoutMs), "TestMsgboxVB", "no watcher thread")) {
        VARIANT* result = TestMsgboxVB(&record, payload);
        const SeenBox seen = FinishDismissing(&dismisser);
        CheckBox("TestMsgboxVB", &seen, text, true, result, &record);
    }
    SysFreeString((BSTR)payload);
}

int main(void) {
    AddNum();
    Catching();
    ReturnByte();
    ReturnStr();
    Msgbox();
    MsgboxVB();
    return Summary();
}
