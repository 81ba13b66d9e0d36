/*
 * Builds the box text by appending to one string; content is added by its stored size, so zeros
 * inside it survive.
 */
#include "prompts.h"

namespace varnick {

std::wstring ReturnedStringPrompt(std::int32_t length, const wchar_t* contentLabel, const std::wstring& content) {
    std::wstring prompt = kLengthLabel;
    prompt += qualden::DecimalText(length);
    prompt += L"\r\n\r\n";
    prompt += contentLabel;
    prompt += content;
    return prompt;
}

}  // namespace varnick
