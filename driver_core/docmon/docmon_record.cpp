// The job description for the document-monitor client, taken from the job's settings.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_core/docmon/docmon.h"
#include "driver_core/docmon/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/code_page.h"
#include "platform/win32/resource.h"
#include "settings_items/fax_block.h"

namespace {

// Resource texts of the recipient lines, by their user-interface module numbers.
constexpr UINT kTextMoreShort = 5139;   // takes the number of further destinations
constexpr UINT kTextMoreLong = 5140;    // the same for names shorter than 25 bytes
constexpr UINT kTextNumberCut = 5141;
constexpr UINT kTextNumberMore = 5142;
constexpr UINT kTextGroup = 5143;
constexpr UINT kTextBoxNumber = 5144;

// The rendering module numbers the same texts 7 to 12.
UINT text_id(UINT id)
{
    // The shift keeps the order of the ids, so 5141 becomes 9. A new text has to continue both
    // number ranges without a gap.
    return rt_GetModuleKind() == RT_MODULE_RENDERING ? id - 5139 + 7 : id;
}

std::u16string resource_text(HMODULE module, UINT id)
{
    WCHAR text[128];
    // LoadStringW cuts a longer text to 127 characters and returns 0 for a missing one, which
    // becomes an empty string here.
    const int n = LoadStringW(module, text_id(id), text, 128);
    return n > 0 ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}

// ANSI bytes of a wide text, cut to `limit` bytes without splitting a double-byte character.
std::string ansi_cut(std::u16string_view text, std::size_t limit)
{
    std::string out;
    // Characters are converted one at a time so that the cut falls between them: with a limit of
    // 3, two double-byte characters give 2 bytes. The first one that does not fit ends the text,
    // even if a later one would.
    for (char16_t c : text) {
        if (c == 0)
            break;
        char bytes[4];
        const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, 4, nullptr, nullptr);
        if (n <= 0 || out.size() + static_cast<std::size_t>(n) > limit)
            break;
        out.append(bytes, static_cast<std::size_t>(n));
    }
    return out;
}

// Terminates the field itself, unlike a bare copy, and cuts by bytes when the text is longer than
// N - 1.
template <std::size_t N>
void put(char (&field)[N], const std::string& text)
{
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

LONG number(const DocMonJobContext* c, WORD func_id)
{
    return dm_NumberOf(func_id, c->devmode_buffer, c->settings_block);
}

std::u16string read_text(const DocMonJobContext* c, WORD func_id)
{
    return dm_TextOf(func_id, c->devmode_buffer, c->settings_block);
}

// The model's display text of an item's current value.
std::u16string display_text(const DocMonJobContext* c, WORD func_id)
{
    if (c->model == nullptr)
        return {};
    LONG value = number(c, func_id);
    WCHAR* text = nullptr;
    // The text comes back in memory that this function must free, so it is copied into a string
    // first. A missing model or a failed lookup gives an empty text.
    if (ddd_GetValueText(&c->model->primary, &c->model->base, func_id, &value, &text) != 0 || text == nullptr)
        return {};
    std::u16string out(text);
    std::free(text);
    return out;
}

std::u16string decimal(LONG value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Names given in the context win; the spooler is asked just for those that are null, and only when
// there is a printer handle. Whatever cannot be found stays empty.
void printer_names(const DocMonJobContext* c, std::u16string& printer, std::u16string& port)
{
    printer = c->printer_name != nullptr ? c->printer_name : u"";
    port = c->port_name != nullptr ? c->port_name : u"";
    if ((c->printer_name != nullptr && c->port_name != nullptr) || c->printer == nullptr)
        return;
    DWORD needed = 0;
    // The first call passes no buffer and serves to learn the size; a size of 0 means that the
    // query itself failed.
    GetPrinterW(c->printer, 2, nullptr, 0, &needed);
    if (needed == 0)
        return;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(c->printer, 2, buffer.data(), needed, &needed))
        return;
    // The strings of the structure lie inside `buffer`, so they are copied out before it goes
    // away.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (c->printer_name == nullptr && info->pPrinterName != nullptr)
        printer = info->pPrinterName;
    if (c->port_name == nullptr && info->pPortName != nullptr)
        port = info->pPortName;
}

// Rules 1 and 4 take the owner name from the settings, 5 and 6 the account name, and any other
// value the user name of the context or, without one, of the job. An empty result from any of
// these becomes "UnknownUser".
std::u16string owner_of(const DocMonJobContext* c)
{
    const LONG rule = number(c, FUNC_OWNER_KIND);
    std::u16string owner;
    if (rule == 1 || rule == 4)
        owner = read_text(c, FUNC_OWNER_NAME);
    else if (rule == 5 || rule == 6)
        owner = read_text(c, FUNC_ACCOUNT_NAME);
    else if (c->user_name != nullptr)
        owner = c->user_name;
    else {
        WCHAR name[256];
        GetJobUserName(name, 256);
        owner = name;
    }
    return owner.empty() ? u"UnknownUser" : owner;
}

// The recipient's name and number for the destination this job is for.
void recipient_texts(const DocMonJobContext* c, DocMonJobRecord* r)
{
    if (c->fax_block == nullptr)
        return;
    WORD count = 0;
    // Copied bytewise because the block is a plain byte buffer with no promise of alignment.
    std::memcpy(&count, c->fax_block + kFaxCountOffset, sizeof count);
    if (c->destination_index >= count)
        return;
    // Within an entry the kind is at offset 0, the number at 2 and the name at 262.
    const BYTE* entry = c->fax_block + kFaxBlockHeaderSize + kFaxEntrySize * c->destination_index;
    const bool more = c->destination_count > 1;

    std::string name = ansi_cut(load_wide_text(entry + 262, 82), 31);
    if (more) {
        const std::u16string format =
            resource_text(c->resource_module, name.size() < 25 ? kTextMoreLong : kTextMoreShort);
        WCHAR formatted[128];
        // The text names the further destinations, so three destinations give 2.
        FormatMessageArgsV(formatted, 128, format.c_str(), c->destination_count - 1);
        // A name keeps at most 20 bytes ahead of the added text: one of 23 bytes loses its last
        // three, one of 12 stays whole.
        std::size_t at = name.size() < 20 ? name.size() : 20;
        // Byte 19 starting a double-byte character: the text goes over it too.
        if (at == 20) {
            std::size_t i = 0;
            // The walk starts at the front because a trail byte can have the same value as a lead
            // byte, so byte 19 cannot be judged alone. After 19 single-byte characters, a
            // double-byte one starting at index 19 moves the cut to 19.
            while (i < 20) {
                const bool lead = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(name[i])) != 0;
                if (lead && i == 19) {
                    at = 19;
                    break;
                }
                i += lead ? 2 : 1;
            }
        }
        name = name.substr(0, at) + ansi_cut(formatted, 32);
    }
    put(r->fax_name, name);

    WORD kind = 0;
    std::memcpy(&kind, entry, sizeof kind);
    std::u16string wide_number = load_wide_text(entry + 2, 258);
    if (kind == 1)
        wide_number = resource_text(c->resource_module, kTextGroup) + wide_number;
    std::string number_text = ansi_cut(wide_number, 31);
    if (more) {
        // A number of 28 bytes stays whole and gets the "more" text. From 29 on it is cut again
        // from the wide text to 25 bytes, which keeps double-byte characters whole, and gets the
        // other text.
        if (number_text.size() >= 29)
            number_text = ansi_cut(wide_number, 25) + ansi_cut(resource_text(c->resource_module, kTextNumberCut), 32);
        else
            number_text += ansi_cut(resource_text(c->resource_module, kTextNumberMore), 32);
    }
    put(r->fax_number, number_text);
}

}  // namespace

// Fills the record from the settings and points the parameters at it. Returns 0 only for a null
// argument; settings that cannot be read as text leave empty fields.
int docmon_FillJobRecord(const DocMonJobContext* c, DocMonJobRecord* r, DocMonJobParams* p)
{
    if (c == nullptr || r == nullptr || p == nullptr)
        return 0;
    // Clearing both first lets the branches below set just what applies: a fax keeps an empty job
    // text, a print job keeps empty fax fields.
    std::memset(r, 0, sizeof *r);
    std::memset(p, 0, sizeof *p);
    std::u16string printer, port;
    printer_names(c, printer, port);
    put(r->printer_name, ansi_cut(printer, 256));
    put(r->port_name, ansi_cut(port, 260));
    put(r->owner, ansi_cut(owner_of(c), 64));
    put(r->document_name, ansi_cut(c->document_name != nullptr ? c->document_name : u"", 260));

    // A fax job of which only the cover sheet is sent takes the print branch and is described by
    // its job type.
    if (c->fax_job != 0 && number(c, FUNC_FAX_COVER_ONLY) != 1) {
        p->destination_kind = 1;
        p->job_type = number(c, FUNC_FAX_SEND_AT) == 1 ? DOCMON_JOB_FAX_TIMED : DOCMON_JOB_FAX;
        recipient_texts(c, r);
    } else {
        p->destination_kind = 0;
        std::u16string text;
        // A stored job goes before the job type setting, which is then not read; its staple flag
        // stays 0.
        if (number(c, FUNC_STORED_JOB) == 1) {
            p->job_type = DOCMON_JOB_STORED;
            text = read_text(c, FUNC_STORED_JOB_NAME);
        } else {
            switch (number(c, FUNC_JOB_TYPE)) {
            case 1: p->job_type = DOCMON_JOB_SECURE; break;
            case 2: p->job_type = DOCMON_JOB_PROOF; break;
            case 3: p->job_type = DOCMON_JOB_BOX; break;
            case 4:
                p->job_type = DOCMON_JOB_DELAYED;
                p->delay_hour = static_cast<BYTE>(number(c, FUNC_DELAY_HOUR));
                p->delay_minute = static_cast<BYTE>(number(c, FUNC_DELAY_MINUTE));
                break;
            default: p->job_type = DOCMON_JOB_PRINT; break;
            }
            if (p->job_type == DOCMON_JOB_BOX) {
                // The box text joins the display text of the box, the label from the resources and
                // the box number in decimal.
                text = display_text(c, FUNC_BOX_NUMBER) + resource_text(c->resource_module, kTextBoxNumber) +
                       decimal(number(c, FUNC_BOX_NUMBER));
            } else {
                text = display_text(c, FUNC_OUTPUT_TRAY);
                // Only the first line of the tray's display text is used.
                const std::size_t cr = text.find(u'\r');
                if (cr != std::u16string::npos)
                    text.resize(cr);
            }
            p->staple_flag = number(c, FUNC_STAPLE) != 0 ? 1 : 0;
        }
        // The client refuses a job text of 80 bytes, so it is cut below that.
        put(r->job_text, ansi_cut(text, 79));
    }
    // The parameters borrow the record's arrays, so the record must outlive them and must not be
    // moved or copied away in between.
    p->port_name = r->port_name;
    p->document_name = r->document_name;
    p->job_text = r->job_text;
    p->printer_name = r->printer_name;
    p->owner = r->owner;
    p->fax_name = r->fax_name;
    p->fax_number = r->fax_number;
    return 1;
}

// Returns the bound client, which the caller then runs or releases, or 0. The separate error codes
// of docmon_CreateJob are lost here. `job_id` needs the 48 bytes that function asks for.
INT_PTR docmon_BuildJobRecord(const DocMonJobContext* context, char* job_id)
{
    // Locals are enough, since the parameters are not used after docmon_CreateJob returns.
    DocMonJobRecord record;
    DocMonJobParams params;
    if (job_id == nullptr || !docmon_FillJobRecord(context, &record, &params))
        return 0;
    INT_PTR client = 0;
    return docmon_CreateJob(&client, job_id, &params) == 1 ? client : 0;
}
