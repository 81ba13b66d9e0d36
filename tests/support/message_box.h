#pragma once
// Finds the message boxes a process shows, reads them and dismisses them,
// the way a person at the screen would: through the dialog's own controls.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "box_search.h"
#include "owners.h"

namespace qualden_test {

struct SeenBox {
    std::wstring caption;
    std::wstring text;                  // the prompt static (id 0xFFFF)
    bool hasIcon = false;               // the icon static (id 0x440) holds an icon
    HWND owner = nullptr;               // GW_OWNER of the box
    std::vector<std::wstring> buttons;  // captions of its visible push buttons, in order
    std::vector<int> buttonIds;         // their control ids (IDOK, ...), in the same order
};

SeenBox ReadBox(HWND box);

// Waits up to `timeoutMs` for a box of `pid` (FindBoxOf), reads it, hands it
// to `whileShown` (to probe or picture it), presses OK and waits for it to go,
// so that the next search cannot find it again.
std::optional<SeenBox> DismissNextBox(DWORD pid, DWORD timeoutMs, const std::function<void(HWND)>& whileShown = {});

// Watches this process's boxes on a thread of its own while the test thread is
// blocked in a call that shows them: each box is read and dismissed.
class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // Every box seen so far (after the call under test has returned).
    std::vector<SeenBox> Seen();

private:
    static DWORD WINAPI Run(void* self);

    qualden::unique_handle stop_;
    qualden::unique_handle thread_;
    CRITICAL_SECTION lock_;
    std::vector<SeenBox> seen_;
};

}  // namespace qualden_test
