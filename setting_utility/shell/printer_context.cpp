// CPrinterContext.
#include "setting_utility/shell/printer_context.h"

CPrinterContext::~CPrinterContext()
{
    // The buffer is wiped in place before the text goes.
    LPWSTR text = panelPassword.GetBuffer(panelPassword.GetLength());
    for (int i = 0; i < panelPassword.GetLength(); ++i)
        reinterpret_cast<volatile WCHAR*>(text)[i] = 0;
    panelPassword.ReleaseBuffer(0);
}

void CPrinterContext::ResetCachedReplies()
{
    optionsReply.Empty();
}
