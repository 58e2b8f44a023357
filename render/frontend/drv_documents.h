// What the PDEV's other entries ask of the document entries.
#pragma once

struct PDEV;

// Tears the engine of an open or aborted document down and closes the document: DrvDisableSurface
// and DrvDisablePDEV, so a device context deleted in a document leaves nothing loaded.
void drv_CloseDocumentOf(PDEV* pdev);
