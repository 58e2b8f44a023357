// The page-mark state of a PDEV as the job composition sets it up.
#pragma once

struct PDEV;

// Sets the page-mark state up at DrvEnablePDEV: off, the page-mark protocol version, the
// duplex support of the settings block, the colour support of the model (its info item 5 is
// 2), every override -1. 0; -1 without a PDEV or when the model's item 5 reads 255 (nothing
// is then set up).
int esc_InitPageMarkState(PDEV* pdev);
