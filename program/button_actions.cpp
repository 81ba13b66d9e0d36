#include "button_actions.h"

#include <new>
#include <string>
#include <vector>

#include "ansi_bstr.h"
#include "error_text.h"
#include "library_bindings.h"
#include "program_error.h"
#include "prompts.h"
#include "owners.h"

namespace varnick {
namespace {

void ShowProgramBox(HWND form, const std::wstring& prompt) { MessageBoxW(form, prompt.c_str(), kProgramTitle, MB_OK); }

void ShowErrorBox(HWND form, const wchar_t* text) noexcept { MessageBoxW(form, text, kProgramTitle, MB_ICONERROR); }

// Command1: the library shows the text in its own box.
void MessageBoxTestVB(HWND) {
    qualden::unique_variant result;
    library::TestMsgboxVB(result.get(), kTextPassedIn);
}

// Command2: the library shows a fixed box through the system API.
void MessageBoxTestApi(HWND) {
    qualden::unique_variant result;
    library::TestMsgbox(result.get());
}

// Command3: the library's sum of two fixed numbers, in the program's box.
void AddTwoNumbersTest(HWND form) { ShowProgramBox(form, qualden::DecimalText(library::TestAddNum(1234, 8766))); }

// Command4: 20 letters into a 22-byte zeroed buffer; the whole buffer is
// shown, its two trailing zero bytes as zero characters.
void RandomStringLpstrTest(HWND form) {
    std::vector<char> buffer(22, '\0');
    const std::int32_t length = library::TestReturnByte(20, &buffer.at(0));
    const std::wstring content = AnsiBytesToText(buffer.data(), buffer.size());
    ShowProgramBox(form, ReturnedStringPrompt(length, kLpstrContentLabel, content));
}

// Command5: 40 letters into a 40-character string passed by reference.
void RandomStringBstrTest(HWND form) {
    std::wstring text(40, L'\0');
    const std::int32_t length = library::TestReturnStr(40, text);
    ShowProgramBox(form, ReturnedStringPrompt(length, kBstrContentLabel, text));
}

void Run(ButtonAction action, HWND form) {
    switch (action) {
        case ButtonAction::MessageBoxTestVB:
            return MessageBoxTestVB(form);
        case ButtonAction::MessageBoxTestApi:
            return MessageBoxTestApi(form);
        case ButtonAction::AddTwoNumbersTest:
            return AddTwoNumbersTest(form);
        case ButtonAction::RandomStringLpstrTest:
            return RandomStringLpstrTest(form);
        case ButtonAction::RandomStringBstrTest:
            return RandomStringBstrTest(form);
    }
}

}  // namespace

void RunButtonAction(ButtonAction action, HWND form) noexcept {
    try {
        Run(action, form);
    } catch (const ProgramError& error) {
        ShowErrorBox(form, error.text().c_str());
    } catch (const std::bad_alloc&) {
        ShowErrorBox(form, kOutOfMemoryText);
    } catch (...) {
        ShowErrorBox(form, kUnexpectedErrorText);
    }
}

}  // namespace varnick
