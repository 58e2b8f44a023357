// Setting ids (FuncIDs) that the model-data reader, its query context and the model
// configuration test, beside those of the runtime services.
#pragma once

#include "driver_core/base/setting_ids.h"
#include "platform/win32/types.h"

// Answered from the model-data header: the model name (and dmDeviceName).
constexpr WORD FUNC_MODEL_NAME = 259;

// The brightness, saturation and contrast of the four adjustment ranges; each group of four
// shares one model-data record, that of its first id.
constexpr WORD FUNC_BRIGHTNESS_FIRST = 274;
constexpr WORD FUNC_BRIGHTNESS_LAST = 277;
constexpr WORD FUNC_SATURATION_FIRST = 278;
constexpr WORD FUNC_SATURATION_LAST = 281;
constexpr WORD FUNC_CONTRAST_FIRST = 282;
constexpr WORD FUNC_CONTRAST_LAST = 285;

// Settings whose default follows the user's region or language.
constexpr WORD FUNC_FINISHING_PAPER = 327;  // the paper of a booklet or fold, with its orientation 328
constexpr WORD FUNC_PAPER_SIZE_UNITS = 1804;
constexpr WORD FUNC_MARGIN_PAPER = 1824;  // the paper whose margins are edited
constexpr WORD FUNC_WIZARD_PAPER = 1883;
constexpr WORD FUNC_PAPER_SERIES = 4356;  // "Paper_Setting" of the model configuration
constexpr WORD FUNC_PAPER_8K16K = 4358;   // "Paper_Switch_8K16K"

constexpr WORD FUNC_JOB_TYPE = 334;
// The free size of a document (DMPAPER_USER), in tenths of a millimetre.
constexpr WORD FUNC_FREE_WIDTH = 1863;
constexpr WORD FUNC_FREE_LENGTH = 1864;
// The settings block's switch of the form database.
constexpr WORD FUNC_FORM_DATABASE = 5201;

// Pseudo settings whose value names a model-data record: a paper, a value class of the paper
// sources, one of the output trays, a named choice of the media types.
constexpr WORD FUNC_PAPER_RECORDS = 0x8001;
constexpr WORD FUNC_SOURCE_CLASSES = 0x8002;
constexpr WORD FUNC_OUTPUT_CLASSES = 0x8003;
constexpr WORD FUNC_MEDIA_CHOICES = 0x800B;
