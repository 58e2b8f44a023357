// CDualString: a text kept in narrow and wide form, converted on first request.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/types.h"

class CDualString {
public:
    virtual ~CDualString() = default;
    // Setting one form discards both copies and keeps the new one.
    void SetNarrow(LPCSTR text);
    void SetWide(LPCWSTR text);
    // Null when there is no text or the conversion fails.
    LPCSTR GetNarrow();
    LPCWSTR GetWide();
    UINT GetCodePage() const { return code_page_; }
    void SetCodePage(UINT code_page) { code_page_ = code_page; }

private:
    std::optional<std::string> narrow_;
    std::optional<std::u16string> wide_;
    UINT code_page_ = 0;  // the system ANSI code page
};
