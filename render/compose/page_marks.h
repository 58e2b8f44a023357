// The page-mark state of a PDEV as the job composition sets it up, and the overrides of the
// page-mark escapes put into the document's settings from its job start to its end.
#pragma once

struct PDEV;
struct PageMarkState;

// Sets the page-mark state up at DrvEnablePDEV: off, the page-mark protocol version, the
// duplex support of the settings block, the colour support of the model (its info item 5 is
// 2), every override -1. 0; -1 without a PDEV or when the model's item 5 reads 255 (nothing
// is then set up).
int esc_InitPageMarkState(PDEV* pdev);

// At the job start: saves settings 16, 295, 264, 294, 321, 296 and 270 of the settings image
// and writes each override that is not -1 into its setting (duplex 16, pages per sheet 295,
// layout 264, the two layout values 294 and 321, the third 296), and 0 into 270 while the
// colour override is on. A saved set that already exists is written back first, so a second
// start saves the document's own values again.
void esc_OverrideSettings(void* devmode, void* settings_block, PageMarkState* state);
// At the document's end: writes the saved values back and forgets them; nothing without a set.
void esc_RestoreSettings(void* devmode, void* settings_block, PageMarkState* state);
