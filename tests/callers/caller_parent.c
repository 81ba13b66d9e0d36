/* Starts a caller of Qualden.dll written in a language that cannot catch the
 * library's exception, presses OK on each message box it shows, and checks
 * its exit code: the code of the exception it raised last, which ends it.
 *   caller_parent.exe BOX_TEXT OUTPUT_FILE PROGRAM [ARGS...]
 * The first box must be TestMsgbox's fixed one, the second show BOX_TEXT.
 * The caller's standard output and error go to OUTPUT_FILE (some callers
 * cannot write to a pipe under Wine), which is shown afterwards. */
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <windows.h>
#include <shellapi.h>

#include "box_search.h"
#include "box_texts.h"
#include "qualden_codes.h"

enum { WantedBoxes = 2, TimeoutMs = 120000 };

/* As UTF-8: msvcrt's printf("%ls") stops at the first character outside
 * the C locale. */
static void PrintWide(const WCHAR* text) {
    char utf8[1024];
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, (int)sizeof utf8, NULL, NULL);
    if (length > 0) fputs(utf8, stdout);
}

/* The rest of this program's command line after its first `skip` arguments,
 * each quoted again. */
static bool ChildCommandLine(int argc, WCHAR** argv, int skip, WCHAR* line, size_t capacity) {
    line[0] = L'\0';
    size_t used = 0;
    for (int i = skip; i < argc; ++i) {
        int written = _snwprintf(line + used, capacity - used, L"%ls\"%ls\"", i > skip ? L" " : L"", argv[i]);
        if (written < 0 || (size_t)written >= capacity - used) return false;
        used += (size_t)written;
    }
    return true;
}

static void ShowOutput(const WCHAR* path) {
    FILE* file = _wfopen(path, L"rb");
    if (file == NULL) return;
    char chunk[4096];
    size_t read;
    while ((read = fread(chunk, 1, sizeof chunk, file)) > 0) fwrite(chunk, 1, read, stdout);
    fclose(file);
}

/* Lets the caller go on after one of its debug events. First chances of its
 * exceptions go back to its own handlers; a second chance is one none of them
 * took, and passing it on ends the caller with its code. Returns true once
 * the caller has ended. */
static bool ServeDebugEvent(const DEBUG_EVENT* event, DWORD* unhandled, DWORD* exitCode) {
    DWORD status = DBG_CONTINUE;
    bool exited = false;
    switch (event->dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event->u.CreateProcessInfo.hFile != NULL) CloseHandle(event->u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event->u.LoadDll.hFile != NULL) CloseHandle(event->u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const DWORD code = event->u.Exception.ExceptionRecord.ExceptionCode;
            const bool firstChance = event->u.Exception.dwFirstChance != 0;
            if (!firstChance) *unhandled = code;
            /* The loader's breakpoint that announces a debugger. */
            if (!firstChance || code != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            *exitCode = event->u.ExitProcess.dwExitCode;
            exited = true;
            break;
        default:
            break;
    }
    ContinueDebugEvent(event->dwProcessId, event->dwThreadId, status);
    return exited;
}

int main(void) {
    int argc = 0;
    WCHAR** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc < 4) {
        fprintf(stderr, "usage: caller_parent.exe BOX_TEXT OUTPUT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    /* TestMsgbox's text: a command line under Wine carries ASCII only
     * without a glibc locale, so it is not passed in. */
    const WCHAR* wantedTexts[WantedBoxes] = {BOX_API_TEXT, argv[1]};
    const WCHAR* outputPath = argv[2];
    static WCHAR line[32768];
    if (!ChildCommandLine(argc, argv, 3, line, sizeof line / sizeof line[0])) {
        fprintf(stderr, "command line too long\n");
        return 2;
    }

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE output = CreateFileW(outputPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL);
    if (output == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "cannot open the caller's output file (error %lu)\n", GetLastError());
        return 2;
    }
    STARTUPINFOW startup = {.cb = sizeof startup,
                            .dwFlags = STARTF_USESTDHANDLES,
                            .hStdInput = input,
                            .hStdOutput = output,
                            .hStdError = output};
    PROCESS_INFORMATION child = {0};
    printf("starting ");
    PrintWide(line);
    printf("\n");
    fflush(stdout);
    /* Started as its debugger: an exception no handler of the caller takes
     * comes here as a second chance and then ends it with its code, and Wine
     * never starts a debugger of its own (which it does even with AeDebug
     * removed, and which a caller running code on a stack of its own sees
     * already for exceptions the library catches itself). */
    if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, DEBUG_ONLY_THIS_PROCESS, NULL, NULL, &startup, &child)) {
        fprintf(stderr, "cannot start the caller (error %lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(output);
    CloseHandle(input);
    CloseHandle(child.hThread);

    int boxes = 0;
    bool textsSeen = true;
    bool timedOut = false;
    bool exited = false;
    DWORD unhandled = 0;
    DWORD exitCode = 0;
    HWND pressed = NULL;
    const DWORD start = GetTickCount();
    while (!exited) {
        DEBUG_EVENT event;
        if (WaitForDebugEvent(&event, 10)) {
            exited = ServeDebugEvent(&event, &unhandled, &exitCode);
            continue;
        }
        if (!timedOut && GetTickCount() - start >= TimeoutMs) {
            timedOut = true;
            TerminateProcess(child.hProcess, 1);
        }
        /* The pressed box gone before the next one is looked for, so none is
         * counted twice. */
        if (pressed != NULL && IsWindow(pressed)) continue;
        pressed = FindBoxOf(child.dwProcessId);
        if (pressed == NULL) continue;
        WCHAR text[256] = {0};
        GetDlgItemTextW(pressed, BOX_TEXT_ID, text, (int)(sizeof text / sizeof text[0]));
        if (boxes < WantedBoxes && wcscmp(text, wantedTexts[boxes]) != 0) textsSeen = false;
        ++boxes;
        printf("box %d: \"", boxes);
        PrintWide(text);
        printf("\"\n");
        fflush(stdout);
        PressBoxOk(pressed);
    }
    CloseHandle(child.hProcess);

    printf("--- the caller's output\n");
    ShowOutput(outputPath);
    /* Some runtimes end the process from a filter of their own, before any
     * second chance. */
    if (unhandled != 0) printf("--- not handled: 0x%08lX\n", unhandled);
    printf("--- exit code 0x%08lX\n", exitCode);

    bool good = true;
    if (timedOut) {
        printf("FAIL the caller did not end within %d s\n", TimeoutMs / 1000);
        good = false;
    }
    if (boxes != WantedBoxes) {
        printf("FAIL %d boxes shown, wanted %d\n", boxes, WantedBoxes);
        good = false;
    }
    if (!textsSeen) {
        printf("FAIL the boxes showed other texts than \"");
        PrintWide(wantedTexts[0]);
        printf("\" and \"");
        PrintWide(wantedTexts[1]);
        printf("\"\n");
        good = false;
    }
    if (exitCode != QUALDEN_E_OVERFLOW) {
        printf("FAIL exit code 0x%08lX, wanted the raised overflow 0x%08lX\n", exitCode,
               (unsigned long)QUALDEN_E_OVERFLOW);
        good = false;
    }
    LocalFree(argv);
    return good ? 0 : 1;
}
