/* An MSVC-ABI caller of Qualden.dll: built by clang-cl against Qualden.lib
 * with no C run-time of its own, it calls the exports by their declarations
 * in qualden.h and catches the library's codes with __try/__except. */
#include <stdint.h>

#include "qualden.h"
#include "qualden_codes.h"

/* The MinGW-w64 Windows headers do not compile in MSVC mode: the few system
 * functions this program calls, declared as the system exports them. */
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);
/* An ANSI BSTR is addressed by its payload bytes. */
__declspec(dllimport) char* __stdcall SysAllocStringByteLen(const char* bytes, unsigned int length);
__declspec(dllimport) void __stdcall SysFreeString(char* payload);
unsigned long __cdecl _exception_code(void);

/* StdOutput is the value GetStdHandle takes for standard output, -11 made unsigned. The other two
   are filter results for __except: 1 runs the handler block, 0 leaves the exception to outer
   handlers. */
enum { StdOutput = (unsigned long)-11, ExecuteHandler = 1, ContinueSearch = 0 };

/* Raised by CheckNumber and Raised, and handed to ExitProcess at the end, so 0 means success. */
static int failures;

static void Write(const char* text) {
    unsigned long length = 0;
    while (text[length] != '\0') ++length;
    unsigned long written = 0;
    WriteFile(GetStdHandle(StdOutput), text, length, &written, 0);
}

/* 32-bit only: 64-bit division would need the C run-time's helpers. */
static void WriteNumber(int32_t value) {
    /* Room for the longest value: "-2147483648" is 11 characters, and the terminator makes 12. The
       digits are filled in from the end backwards. */
    char digits[12];
    int at = (int)sizeof digits - 1;
    digits[at] = '\0';
    const int negative = value < 0;
    /* Negated as unsigned, because -INT32_MIN does not fit an int32_t: INT32_MIN gives 2147483648
       here, and -5 gives 5. */
    uint32_t magnitude = negative ? 0u - (uint32_t)value : (uint32_t)value;
    /* The body runs before the test, so that 0 still prints one digit. */
    do {
        digits[--at] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[--at] = '-';
    Write(digits + at);
}

static void WriteHex(uint32_t value) {
    char digits[11] = "0x";
    /* Takes the highest four bits first: the shift goes 28, 24, down to 0, so 0x1F prints as
       0x0000001F with its leading zeros. */
    for (int i = 0; i < 8; ++i) digits[2 + i] = "0123456789ABCDEF"[(value >> (28 - 4 * i)) & 0xF];
    digits[10] = '\0';
    Write(digits);
}

/* Silent on a match. A mismatch is counted and printed but does not stop the run, so one run
   reports each failed check. */
static void CheckNumber(const char* what, int32_t got, int32_t wanted) {
    if (got == wanted) return;
    ++failures;
    Write("FAIL ");
    Write(what);
    Write(": got ");
    WriteNumber(got);
    Write(", wanted ");
    WriteNumber(wanted);
    Write("\n");
}

static int IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static int CountLetters(const char* bytes, int count) {
    int letters = 0;
    for (int i = 0; i < count; ++i) letters += IsLetter(bytes[i]);
    return letters;
}

static int CountEqual(const char* bytes, int count, char wanted) {
    int equal = 0;
    for (int i = 0; i < count; ++i) equal += bytes[i] == wanted;
    return equal;
}

static void AddNum(void) {
    /* The last row joins both extremes without overflowing; the sum that does overflow is tried in
       RaisedBy. */
    static const struct {
        int32_t a, b, sum;
    } rows[] = {
        {1234, 8766, 10000},
        {-5, 3, -2},
        {INT32_MIN, INT32_MAX, -1},
    };
    for (int i = 0; i < (int)(sizeof rows / sizeof rows[0]); ++i) {
        CheckNumber("TestAddNum row", TestAddNum(rows[i].a, rows[i].b), rows[i].sum);
    }
}

static void ReturnByte(void) {
    /* Two bytes more than the 20 asked for: they start as zero and must still read zero after the
       call. */
    char buffer[22] = {0};
    CheckNumber("TestReturnByte(20, 22 zero bytes)", TestReturnByte(20, buffer), 20);
    CheckNumber("letters at the start of the buffer", CountLetters(buffer, 20), 20);
    CheckNumber("zero bytes after them", CountEqual(buffer + 20, 2, '\0'), 2);
}

static void ReturnStr(void) {
    /* With a null source the payload is allocated but left uninitialised, hence the fill. A dot is
       no letter, so written and untouched bytes can be told apart. */
    char* payload = SysAllocStringByteLen(0, 48);
    for (int i = 0; i < 48; ++i) payload[i] = '.';
    /* The payload pointer goes by address, so the checks and the free below use whatever pointer
       the call leaves in it. */
    CheckNumber("TestReturnStr(40, 48-byte payload)", TestReturnStr(40, &payload), 40);
    CheckNumber("letters at the start of the payload", CountLetters(payload, 40), 40);
    CheckNumber("untouched bytes after them", CountEqual(payload + 40, 8, '.'), 8);
    SysFreeString(payload);
}

/* The filter takes the library's codes and lets anything else go on. */
static int CatchLibraryCode(unsigned long code, uint32_t* caught) {
    /* Leaves `caught` alone for a foreign exception, which then passes RaisedBy by instead of
       being taken for a library code. */
    if (!QUALDEN_IS_ERROR(code)) return ContinueSearch;
    *caught = (uint32_t)code;
    return ExecuteHandler;
}

enum Raising { AddOverflow, ByteCountZero, ByteBufferNull };

/* Makes one call that should fail and returns the code it raised, or 0 when it came back normally. */
static uint32_t RaisedBy(enum Raising call) {
    uint32_t caught = 0;
    char buffer[4] = {0};
    /* _exception_code() is valid only while the filter expression or handler block runs, so the
       filter stores the code in `caught`, which outlives it. */
    __try {
        switch (call) {
            case AddOverflow:
                TestAddNum(INT32_MAX, 1);
                break;
            case ByteCountZero:
                /* The buffer is good, so only the count can be at fault; the null-buffer case
                   below has a good count for the same reason. */
                TestReturnByte(0, buffer);
                break;
            case ByteBufferNull:
                TestReturnByte(3, 0);
                break;
        }
    } __except (CatchLibraryCode(_exception_code(), &caught)) {
        return caught;
    }
    return 0;
}

static void Raised(void) {
    static const struct {
        const char* what;
        enum Raising call;
        uint32_t code;
    } rows[] = {
        {"TestAddNum(INT32_MAX, 1)", AddOverflow, QUALDEN_E_OVERFLOW},
        {"TestReturnByte(0, buffer)", ByteCountZero, QUALDEN_E_INDEX},
        {"TestReturnByte(3, NULL)", ByteBufferNull, QUALDEN_E_INVALID_POINTER},
    };
    for (int i = 0; i < (int)(sizeof rows / sizeof rows[0]); ++i) {
        const uint32_t code = RaisedBy(rows[i].call);
        /* A call that raised nothing arrives here as 0 and is reported as 0x00000000. */
        if (code == rows[i].code) continue;
        ++failures;
        Write("FAIL ");
        Write(rows[i].what);
        Write(" raised ");
        WriteHex(code);
        Write(", wanted ");
        WriteHex(rows[i].code);
        Write("\n");
    }
}

/* There is no C run-time to return to, so this ends the process itself, with the number of
   failures as the exit code. */
void __cdecl Start(void) {
    AddNum();
    ReturnByte();
    ReturnStr();
    Raised();
    Write(failures == 0 ? "msvc_caller: every check passed\n" : "msvc_caller: checks failed\n");
    ExitProcess((unsigned int)failures);
}
