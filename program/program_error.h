#pragma once
// The one failure a button action reports: what the error box will say.

#include <string>
#include <utility>

namespace varnick {

class ProgramError {
public:
    explicit ProgramError(std::wstring text) : text_(std::move(text)) {}
    const std::wstring& text() const noexcept { return text_; }

private:
    std::wstring text_;
};

}  // namespace varnick
