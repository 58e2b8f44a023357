// The fax mode, the send list, the cover sheet and the destination loop of a fax model's
// document.
#include "render/compose/fax_send.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/code_page.h"
#include "platform/win32/file_io.h"
#include "platform/win32/heap.h"
#include "platform/win32/resource.h"
#include "render/base/module_helpers.h"
#include "render/compose/fax_cover.h"
#include "render/compose/fax_cover_layout.h"
#include "render/compose/imposition.h"
#include "render/compose/job_channel.h"
#include "render/compose/job_sequence.h"
#include "render/compose/job_sequence_steps.h"
#include "render/compose/page_start.h"
#include "render/compose/paper_decisions.h"
#include "render/compose/recorded_replay.h"
#include "render/device/device_channel.h"
#include "render/device/engine_binding.h"
#include "render/pdev.h"
#include "settings_items/fax_block.h"

namespace {

constexpr WORD FUNC_FAX_PROPERTY_FILE = 374;   // the document-property file of the fax
constexpr WORD FUNC_FAX_ONE_TIME_FILE = 375;
constexpr WORD FUNC_FAX_COVER_SHEET = 376;     // 1: a cover sheet goes first
constexpr WORD FUNC_FAX_COVER_FORM = 377;      // non-zero: the cover is a form registered in the device
constexpr WORD FUNC_FAX_ONE_COVER = 379;       // 1: one cover sheet for all destinations
constexpr WORD FUNC_FAX_DESTINATIONS = 380;
constexpr WORD FUNC_FAX_COVER_ONLY = 381;      // 1: the cover sheet alone, the pages dropped
constexpr WORD FUNC_FAX_DELAYED = 1800;        // 1: the fax goes at a later time
constexpr WORD FUNC_FAX_LAYOUT_VARIANT = 1804;
constexpr WORD FUNC_FAX_SHORT_TEXT = 1805;
constexpr WORD FUNC_FAX_COMMON_RECIPIENT = 1806;
constexpr WORD FUNC_FAX_TITLE = 1807;
constexpr WORD FUNC_FAX_ORGANISATION_LABEL = 1808;
constexpr WORD FUNC_FAX_DIAL_PREFIX = 1809;
constexpr WORD FUNC_FAX_SENDER_NAME = 1820;
constexpr WORD FUNC_FAX_SENDER_ADDRESS = 1821;
constexpr WORD FUNC_FAX_SENDER_PHONE = 1822;
constexpr WORD FUNC_FAX_SENDER_FAX = 1823;
constexpr WORD FUNC_FAX_COVER_FORM_PATH = 1830;
constexpr WORD FUNC_FAX_PREFIX_KIND2 = 5141;
constexpr WORD FUNC_FAX_PREFIX_KIND1 = 5143;
constexpr WORD kCopiedNumbers[] = {FUNC_FAX_COVER_SHEET, FUNC_FAX_COVER_FORM, FUNC_FAX_ONE_COVER,
                                   FUNC_FAX_DESTINATIONS, FUNC_FAX_COVER_ONLY};
constexpr WORD kCopiedTexts[] = {FUNC_FAX_PROPERTY_FILE, FUNC_FAX_ONE_TIME_FILE};

constexpr WORD kInfoCoverFonts = 27;           // 16-bit font ids: the first for font id 1, the second for 2
constexpr WORD kInfoCoverFile = 28;            // the fixed cover file, in the driver's folder
constexpr WORD kPaperRecordKind = 10, kFontRecordKind = 11;
constexpr WORD kCoverPaperCode = 9;
constexpr WORD kFontCodeBit = 0x4;
constexpr DWORD kCoverBlockBytes = 16384;
constexpr DWORD kCoverReadBytes = 512;
constexpr BYTE kCoverColourClass = 1;
constexpr WORD kCoverResolution = 600;
constexpr BYTE kCustomPaperKind = 255;

// Fields of a destination entry and of the list's header.
constexpr std::size_t kEntryType = 0, kEntryNumber = 2, kEntryPrefixKind = 260, kEntryName = 262,
                      kEntryOrganisation = 344, kEntryEnd = 510;

LONG number(PDEV* pdev, WORD id)
{
    return dm_NumberOf(id, pdev->settings_image, pdev->settings_block);
}

std::u16string text(PDEV* pdev, WORD id)
{
    return dm_TextOf(id, pdev->settings_image, pdev->settings_block);
}

// A wide text of a record field, up to its first zero or the field's end.
std::u16string field_text(const BYTE* record, std::size_t from, std::size_t to)
{
    return to > from ? load_wide_text(record + from, to - from) : std::u16string();
}

SHORT field_short(const BYTE* record, std::size_t at)
{
    return static_cast<SHORT>(load16(record + at));
}

// Writes cover bytes and flushes them, so they reach the spool job before the engine's page.
int write_flushed(PDEV* pdev, DWORD length, const void* bytes)
{
    if (job_WriteChannel(pdev, length, bytes) != 0)
        return -1;
    return chan_Flush(pdev->channel) == 0 ? 0 : -1;
}

// The name of the form: the file name of setting 1830 without folder and extension, in ANSI
// bytes. Empty when there is none.
std::string form_name(PDEV* pdev)
{
    std::u16string path = text(pdev, FUNC_FAX_COVER_FORM_PATH);
    const std::size_t slash = path.find_last_of(u"\\/:");
    if (slash != std::u16string::npos)
        path.erase(0, slash + 1);
    const std::size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos)
        path.erase(dot);
    if (path.size() > kFaxNameBytes)
        path.resize(kFaxNameBytes);
    if (path.empty())
        return {};
    char bytes[2 * kFaxNameBytes + 2] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), bytes,
                                      static_cast<int>(sizeof bytes), nullptr, nullptr);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

int write_form_record(PDEV* pdev)
{
    const std::string name = form_name(pdev);
    if (name.empty())
        return 0;
    std::vector<BYTE> record;
    if (fax_FormRecord(name, &record) < 0)
        return -1;
    return write_flushed(pdev, static_cast<DWORD>(record.size()), record.data());
}

// Copies the fixed cover file into the channel block by block. A file that cannot be opened,
// or a block that cannot be written, fails the cover sheet.
int copy_cover_file(PDEV* pdev)
{
    WCHAR folder[MAX_PATH] = {};
    WCHAR* file_name = nullptr;
    if (GetModuleDirectory(folder, sizeof folder) != 1 ||
        ddd_GetInfoString(pdev->model_primary, kInfoCoverFile, 0, &file_name) != DDD_OK || !file_name)
        return -1;
    const std::u16string path = std::u16string(folder) + file_name;
    std::free(file_name);
    // Shared for reading: two documents making their covers at once both read the one file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    std::vector<BYTE> block(kCoverBlockBytes);
    int result = 0;
    for (bool more = true; more && result == 0;) {
        DWORD filled = 0;
        while (filled < kCoverBlockBytes) {
            DWORD got = 0;
            if (!ReadFile(file, block.data() + filled, kCoverReadBytes, &got, nullptr) || got == 0) {
                more = false;
                break;
            }
            filled += got;
        }
        if (filled > 0 && write_flushed(pdev, filled, block.data()) != 0)
            result = -1;
    }
    CloseHandle(file);
    return result;
}

// ---- Cover paper

// The model's paper record of the cover sheets (code 9) as document paper and output paper:
// its first size pair the paper, its third the printable area, centred, its margin pairs the
// imposition margins; with its paper kind.
struct CoverPaper {
    DocumentPaperRecord document;
    OutputPaperRecord output;
    BYTE kind;
    float custom[2];
};

int model_cover_paper(PDEV* pdev, CoverPaper* out)
{
    DddRecord* record = nullptr;
    if (ddd_GetRecordById(DDD_FULL, pdev->model_primary, pdev->model_base, kPaperRecordKind, kCoverPaperCode, 0,
                          &record) != DDD_OK ||
        !record)
        return -1;
    const auto* paper = reinterpret_cast<const DddPaperRecord*>(record);
    CoverPaper c{};
    DocumentPaperRecord& d = c.document;
    d.paper_code = static_cast<SHORT>(kCoverPaperCode);
    d.width = paper->pair_a.width;
    d.height = paper->pair_a.height;
    d.printable_width = paper->pair_c.width > 0 && paper->pair_c.width <= d.width ? paper->pair_c.width : d.width;
    d.printable_height =
        paper->pair_c.height > 0 && paper->pair_c.height <= d.height ? paper->pair_c.height : d.height;
    d.left_margin = static_cast<SHORT>((d.width - d.printable_width) / 2);
    d.top_margin = static_cast<SHORT>((d.height - d.printable_height) / 2);
    d.imposition_left = paper->margin_lb.width;
    d.imposition_bottom = paper->margin_lb.height;
    d.imposition_right = paper->margin_rt.width;
    d.imposition_top = paper->margin_rt.height;
    d.one = 1;
    d.landscape = 0;
    OutputPaperRecord& o = c.output;
    o.paper_code = d.paper_code;
    o.width = d.width;
    o.height = d.height;
    o.printable_width = d.printable_width;
    o.printable_height = d.printable_height;
    o.left_margin = o.left = o.right = d.left_margin;
    o.top_margin = o.top = o.bottom = d.top_margin;
    // A paper of a size range goes by its size, one of a single size by its code.
    const bool range = paper->pair_a.width != paper->pair_b.width || paper->pair_a.height != paper->pair_b.height;
    c.kind = range ? kCustomPaperKind : static_cast<BYTE>(kCoverPaperCode);
    c.custom[0] = range ? d.width / 10.0f : 0;
    c.custom[1] = range ? d.height / 10.0f : 0;
    ddd_FreeRecordByKind(&record, kPaperRecordKind);
    *out = c;
    return 0;
}

// The paper the cover comes out on: the model's cover paper in cover-only mode and for a
// registered form, the kept paper in a job per destination, else the document's output paper.
int cover_output_paper(PDEV* pdev, const CoverPaper& model, OutputPaperRecord* paper, BYTE* kind, float custom[2])
{
    const FaxFields& fax = pdev->job.fax;
    if (fax.cover_only || fax.cover_type == 2) {
        *paper = model.output;
        *kind = model.kind;
        custom[0] = model.custom[0];
        custom[1] = model.custom[1];
        return 0;
    }
    if (fax.job_per_destination) {
        *paper = fax.cover_paper;
        *kind = fax.cover_paper_kind;
        custom[0] = fax.cover_custom_size[0];
        custom[1] = fax.cover_custom_size[1];
        return 0;
    }
    if (job_ComputeOutputPaper(pdev, pdev->settings_image, paper) != 0)
        return -1;
    return job_PaperKind(pdev, paper, kind, custom);
}

// The placement of a cover: its paper, one upright page on one side at 600 dpi, nothing turned,
// scaled or shifted.
SheetPlacement cover_placement(const SheetPlacement& document, const CoverPaper& model, const OutputPaperRecord& paper)
{
    SheetPlacement p = document;
    p.document_paper = model.document;
    p.output_paper = paper;
    p.duplex_kind = 0;
    p.class_b = 0;
    p.class_b_values[0] = p.class_b_values[1] = 0;
    p.scaling = 0;
    p.scale = 100;
    p.class_c = 0;
    p.pages_per_sheet = 1;
    p.grid_not_square = 0;
    p.grid_columns = p.grid_rows = 1;
    p.nup_landscape = 0;
    p.rotate_slots = 0;
    p.x_resolution = p.y_resolution = kCoverResolution;
    p.class_d = 0;
    p.class_e = 0;
    p.class_e_values[0] = p.class_e_values[1] = 0;
    return p;
}

int set_cover_axis(PDEV* pdev)
{
    Transform axis{};
    if (lay_PageTransform(&axis, &pdev->job.placement, 0, 0, pdev) != 0)
        return -1;
    return job_SetAxis(pdev, &axis);
}

// ---- Cover texts

std::u16string label_of(WORD id, void*)
{
    WCHAR buffer[kFaxLabelChars + 1] = {};
    const int n = LoadStringW(GetResourceModule(), id, buffer, static_cast<int>(kFaxLabelChars + 1));
    return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n)) : std::u16string();
}

FaxCoverSettings cover_settings(PDEV* pdev)
{
    FaxCoverSettings s{};
    s.variant = static_cast<SHORT>(number(pdev, FUNC_FAX_LAYOUT_VARIANT));
    s.short_text = text(pdev, FUNC_FAX_SHORT_TEXT);
    s.recipient_mode = pdev->job.fax.destinations >= 2 ? static_cast<SHORT>(number(pdev, FUNC_FAX_ONE_COVER)) : 0;
    s.common_recipient = text(pdev, FUNC_FAX_COMMON_RECIPIENT);
    s.title_selector = static_cast<SHORT>(number(pdev, FUNC_FAX_TITLE));
    s.label_selector = static_cast<SHORT>(number(pdev, FUNC_FAX_ORGANISATION_LABEL));
    s.dial_prefix_on = static_cast<SHORT>(number(pdev, FUNC_FAX_DIAL_PREFIX));
    s.sender_name = text(pdev, FUNC_FAX_SENDER_NAME);
    s.sender_address = text(pdev, FUNC_FAX_SENDER_ADDRESS);
    s.sender_phone = text(pdev, FUNC_FAX_SENDER_PHONE);
    s.sender_fax = text(pdev, FUNC_FAX_SENDER_FAX);
    s.prefix_kind1 = text(pdev, FUNC_FAX_PREFIX_KIND1);
    s.prefix_kind2 = text(pdev, FUNC_FAX_PREFIX_KIND2);
    return s;
}

// The cover font of the model: the font record its info item names, with the document's
// measure over a copy of the record's font data.
struct CoverFont {
    WORD code = 0;
    std::vector<BYTE> data;
    const FaxFontMeasure* calls = nullptr;
    void* measure = nullptr;

    CoverFont() = default;
    CoverFont(const CoverFont&) = delete;
    CoverFont& operator=(const CoverFont&) = delete;
    ~CoverFont()
    {
        if (measure)
            calls->close(measure);
    }
};

int open_cover_font(PDEV* pdev, CoverFont* font)
{
    const WORD id = static_cast<WORD>(ddd_GetInfoValue(pdev->model_primary, kInfoCoverFonts, 2, 0));
    if (id == 0)
        return -1;
    DddRecord* record = nullptr;
    if (ddd_GetRecordById(DDD_FULL, pdev->model_primary, pdev->model_base, kFontRecordKind, id, 0, &record) !=
            DDD_OK ||
        !record)
        return -1;
    const auto* model_font = reinterpret_cast<const DddFontRecord*>(record);
    if (model_font->payload && model_font->payload_size > 0)
        font->data.assign(model_font->payload, model_font->payload + model_font->payload_size);
    ddd_FreeRecordByKind(&record, kFontRecordKind);
    font->code = static_cast<WORD>(id | kFontCodeBit);
    font->calls = pdev->job.fax.cover_measure;
    if (font->data.empty() || !font->calls)
        return -1;
    font->measure = font->calls->open(font->data.data(), static_cast<DWORD>(font->data.size()));
    return font->measure ? 0 : -1;
}

int cover_width(const void* font, WORD code)
{
    const auto* cover = static_cast<const CoverFont*>(font);
    const LONG w = cover->calls->width(cover->measure, code);
    return w < 0 ? -1 : static_cast<int>(w);
}

int write_cover_texts(PDEV* pdev, const FaxDestination& destination)
{
    const std::vector<FaxTextItem> items = fax_LayOutCoverTexts(cover_settings(pdev), destination, label_of, nullptr);
    CoverFont font{};
    if (!items.empty() && open_cover_font(pdev, &font) != 0)
        return -1;
    std::vector<BYTE> bytes;
    const SheetPlacement& p = pdev->job.placement;
    if (fax_EncodeCoverTexts(items, font.code, cover_width, &font, p.x_resolution, p.y_resolution, &bytes) < 0)
        return -1;
    return write_flushed(pdev, static_cast<DWORD>(bytes.size()), bytes.data());
}

// The cover's page on its own placement, which is put back afterwards whatever happens.
int cover_side(PDEV* pdev, const FaxDestination& destination)
{
    JobComposition& job = pdev->job;
    CoverPaper model{};
    OutputPaperRecord paper{};
    BYTE kind = 0;
    float custom[2] = {};
    if (model_cover_paper(pdev, &model) != 0 || cover_output_paper(pdev, model, &paper, &kind, custom) != 0)
        return -1;
    const SheetPlacement saved = job.placement;
    job.placement = cover_placement(saved, model, paper);
    int result = job_StartPage(pdev, kCoverColourClass, 0, kind, custom);
    if (result == 0) {
        job.state.flags |= JOB_PAGE_SET_UP;
        if (job_ApplyGraphicsMode(pdev) != 0 || (job.fax.cover_type == 2 && write_form_record(pdev) != 0) ||
            set_cover_axis(pdev) != 0 || (job.fax.cover_type == 1 && copy_cover_file(pdev) != 0))
            result = -1;
        // The texts are placed at the document's resolution.
        job.placement.x_resolution = saved.x_resolution;
        job.placement.y_resolution = saved.y_resolution;
        if (result == 0 && (set_cover_axis(pdev) != 0 || write_cover_texts(pdev, destination) != 0))
            result = -1;
        job.state.flags &= ~(JOB_PAGE_SET_UP | JOB_REFRESH_GEOMETRY);
        if (result == 0 && (job_DeviceShowPage(pdev) != 0 || job_DeviceEndPage(pdev) != 0))
            result = -1;
    }
    job.placement = saved;
    return result;
}

void release_document_monitor(PDEV* pdev)
{
    if (pdev->job.record.document_monitor)
        docmon_ReleaseJob(pdev->job.record.document_monitor);
    pdev->job.record.document_monitor = 0;
}

}  // namespace

void fax_ResetModeFlags(FaxFields* fax)
{
    fax->cover_only = 0;
    fax->cover_sheet = 0;
    fax->cover_type = 0;
    fax->destinations = 0;
    fax->job_per_destination = 0;
    fax->delayed = 0;
}

int fax_ReadModeFlags(PDEV* pdev)
{
    if (!pdev || !pdev->fax_active)
        return 0;
    FaxFields& fax = pdev->job.fax;
    fax.cover_only = number(pdev, FUNC_FAX_COVER_ONLY) == 1 ? 1 : 0;
    fax.cover_sheet = number(pdev, FUNC_FAX_COVER_SHEET) == 1 ? 1 : 0;
    fax.cover_type = fax.cover_sheet ? (number(pdev, FUNC_FAX_COVER_FORM) != 0 ? 2 : 1) : 0;
    fax.destinations = static_cast<WORD>(number(pdev, FUNC_FAX_DESTINATIONS));
    fax.job_per_destination =
        number(pdev, FUNC_FAX_ONE_COVER) == 0 && fax.destinations >= 2 && fax.cover_sheet && !fax.cover_only ? 1 : 0;
    fax.delayed = number(pdev, FUNC_FAX_DELAYED) == 1 ? 1 : 0;
    return 0;
}

int fax_LoadSendListFromEscape(PDEV* pdev, DWORD length, const void* record)
{
    if (!pdev || !pdev->fax_active)
        return 1;
    FaxFields& fax = pdev->job.fax;
    if (fax.send_list)
        HeapFree(pdev->heap, 0, fax.send_list);
    fax.send_list = nullptr;
    fax.send_list_size = 0;
    const auto* block = static_cast<const BYTE*>(record);
    WORD count = 0;
    const bool whole = block && length >= kFaxBlockHeaderSize && dma_HasBlockTag(block, kFaxBlockTag) &&
                       (std::memcpy(&count, block + kFaxCountOffset, sizeof count),
                        length >= kFaxBlockHeaderSize + std::size_t{count} * kFaxEntrySize);
    BYTE* copy = whole ? static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, length)) : nullptr;
    if (!copy) {
        // Refused: the document goes out as it would without a list.
        fax_ResetModeFlags(&fax);
        return -1;
    }
    std::memcpy(copy, block, length);
    fax.send_list = copy;
    fax.send_list_size = length;
    fax_ReadModeFlags(pdev);
    if (fax.destinations > count) {
        // Destinations the list does not hold cannot be sent to.
        fax.destinations = count;
        fax.job_per_destination = fax.job_per_destination && count >= 2 ? 1 : 0;
    }
    return 0;
}

int fax_CopySettings(BYTE* new_image, const BYTE* old_image, void* settings_block)
{
    if (!new_image || !old_image)
        return -1;
    int result = 0;
    for (WORD id : kCopiedNumbers) {
        LONG value = 0;
        if (!dm_ReadNumber(id, old_image, settings_block, &value) || !dm_WriteNumber(id, new_image, settings_block, value))
            result = -1;
    }
    for (WORD id : kCopiedTexts) {
        std::u16string value;
        dm_ReadText(id, old_image, settings_block, &value);
        if (!dm_WriteText(id, new_image, settings_block, value.c_str()))
            result = -1;
    }
    return result;
}

int fax_GetDestination(const PDEV* pdev, WORD index, FaxDestination* out)
{
    const FaxFields& fax = pdev ? pdev->job.fax : FaxFields{};
    if (!pdev || !out || !fax.send_list)
        return -1;
    std::vector<BYTE> header(kFaxBlockHeaderSize), entry(kFaxEntrySize);
    WORD count = 0;
    std::memcpy(&count, fax.send_list + kFaxCountOffset, sizeof count);
    if (index >= count || fax_GetHeader(fax.send_list, header.data()) != 1 ||
        fax_GetEntry(fax.send_list, index, entry.data()) != 1)
        return -1;
    FaxDestination d{};
    d.entry_type = field_short(entry.data(), kEntryType);
    d.number = field_text(entry.data(), kEntryNumber, kEntryPrefixKind);
    d.prefix_kind = field_short(entry.data(), kEntryPrefixKind);
    d.name = field_text(entry.data(), kEntryName, kEntryOrganisation);
    d.organisation = field_text(entry.data(), kEntryOrganisation, kEntryEnd);
    d.subject = field_text(header.data(), kFaxHeaderText1Offset, kFaxHeaderText1Offset + kFaxHeaderText1Bytes);
    d.message = field_text(header.data(), kFaxHeaderText2Offset, kFaxHeaderText2Offset + kFaxHeaderText2Bytes);
    *out = d;
    return 0;
}

int fax_ComputeCoverPaper(PDEV* pdev)
{
    if (!pdev)
        return -1;
    FaxFields& fax = pdev->job.fax;
    fax.cover_paper = OutputPaperRecord{};
    if (job_ComputeOutputPaper(pdev, pdev->settings_image, &fax.cover_paper) != 0)
        return -1;
    return job_PaperKind(pdev, &fax.cover_paper, &fax.cover_paper_kind, fax.cover_custom_size);
}

int fax_EmitCoverSheet(PDEV* pdev, WORD destination)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    FaxDestination record{};
    int result = fax_GetDestination(pdev, destination, &record);
    if (result == 0) {
        state.flags |= JOB_SHEET_BEGUN;
        result = cover_side(pdev, record);
        state.flags &= ~JOB_SHEET_BEGUN;
    }
    if (result != 0) {
        job_AbortDocument(pdev);
        return -1;
    }
    return 0;
}

int job_RunFaxDestinations(PDEV* pdev)
{
    if (!pdev)
        return -1;
    const FaxFields& fax = pdev->job.fax;
    const WORD count = fax.destinations ? fax.destinations : 1;
    int sent = 0;    // every destination so far went out whole
    int result = 0;
    for (WORD d = 0; d < count; ++d) {
        if (d > 0) {
            // The engine writes to the spool job it was set up on, so it is set up again on
            // the new one, and the cache forgets what it sent to the old.
            if (job_OpenSpoolJob(pdev, pdev->job.plan.document_name) != 0 || hbl_Setup(pdev) != 0 ||
                job_ResetPageGraphics(pdev, true) != 0) {
                job_CloseChannel(pdev, 0);
                sent = result = -1;
                continue;
            }
        }
        int step = job_StartEngineJob(pdev, d);
        if (step == 0 && fax.cover_sheet)
            step = fax_EmitCoverSheet(pdev, d);
        if (pdev->job.state.flags & JOB_ABORTED)
            return -1;
        if (step == 0)
            step = job_ReplayRecordedPages(pdev);
        if (job_FinishEngineJob(pdev) != 0)
            step = -1;
        if (step != 0)
            sent = result = -1;
        // The document's own job is left to GDI; a further one is ended only when it and every
        // destination before it went out, else aborted.
        job_CloseChannel(pdev, sent == 0 ? 1 : 0);
        if (sent == 0) {
            if (job_RunDocumentMonitor(pdev) != 0)
                result = -1;
        } else {
            release_document_monitor(pdev);
        }
    }
    return result;
}
