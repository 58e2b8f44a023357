// Reading and writing dialog templates.
#include "platform/ui/dialog_template.h"

#include <cstring>

#include "platform/win32/byte_order.h"

namespace ui {
namespace {

// Converts dialog templates between their packed bytes and a DialogTemplate. Parsing takes its
// data through a Reader that counts the bytes left, so a damaged block is refused with a reason.
// Measuring walks the same layout without a size to check against, and building writes it. The
// three must keep to one order: header, caption, font, a class name only under the second magic,
// then a header and two texts per control.
constexpr char kMagic[4] = {'D', 'L', 'G', '1'};
constexpr char kMagicWithClass[4] = {'D', 'L', 'G', '2'};
constexpr std::size_t kMaxText = 0xFFFF;

// A read position that never passes the end of the block.
struct Reader {
    const BYTE* at;
    std::size_t left;

    // Copies by memcpy because a record may start at an address not aligned for its type. When too
    // few bytes are left, the position stays where it was.
    template <typename Record>
    bool record(Record& out)
    {
        if (left < sizeof(Record))
            return false;
        std::memcpy(&out, at, sizeof(Record));
        at += sizeof(Record);
        left -= sizeof(Record);
        return true;
    }
    bool text(std::u16string& out)
    {
        WORD count = 0;
        // Halving what is left avoids doubling an unchecked count: with 7 bytes left, 3 characters
        // pass and 4 are refused. A refusal here has already consumed the count, so the caller
        // must give up.
        if (!record(count) || left / 2 < count)
            return false;
        out.resize(count);
        for (WORD i = 0; i < count; ++i)
            out[i] = static_cast<char16_t>(load16(at + 2 * i));
        at += 2u * count;
        left -= 2u * count;
        return true;
    }
};

void put_bytes(std::vector<BYTE>& out, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const BYTE*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void put_text(std::vector<BYTE>& out, const std::u16string& text)
{
    // Without the limit the cast would wrap: a text of 70000 characters would get the count 4464
    // instead of 65535.
    const WORD count = static_cast<WORD>(text.size() > kMaxText ? kMaxText : text.size());
    put_bytes(out, &count, sizeof count);
    for (WORD i = 0; i < count; ++i) {
        out.push_back(static_cast<BYTE>(text[i] & 0xFF));
        out.push_back(static_cast<BYTE>(text[i] >> 8));
    }
}

bool fail(std::string* error, const char* what)
{
    if (error != nullptr)
        *error = what;
    return false;
}

}  // namespace

bool dialog_template_parse(const BYTE* bytes, std::size_t size, DialogTemplate& out, std::string* error)
{
    // Clears what an earlier parse left. After a failure `out` may still hold the fields read so
    // far, so only a true result makes it usable.
    out = DialogTemplate{};
    // A null block counts as empty and fails at the header, whatever size was passed.
    Reader r{bytes, bytes == nullptr ? 0 : size};
    DialogTemplateHeader header{};
    if (!r.record(header))
        return fail(error, "shorter than a template header");
    const bool with_class = std::memcmp(header.magic, kMagicWithClass, sizeof kMagicWithClass) == 0;
    if (!with_class && std::memcmp(header.magic, kMagic, sizeof kMagic) != 0)
        return fail(error, "not a dialog template");
    // Every control takes at least its header and two counts: a count the block cannot hold
    // is refused before anything is reserved for it.
    if (header.control_count > r.left / (sizeof(DialogControlHeader) + 4))
        return fail(error, "more controls than the template holds");
    out.style = header.style;
    out.ex_style = header.ex_style;
    out.x = header.x;
    out.y = header.y;
    out.cx = header.cx;
    out.cy = header.cy;
    out.point_size = header.point_size;
    if (!r.text(out.caption) || !r.text(out.font))
        return fail(error, "caption or font runs past the end");
    // An empty class under the second magic is refused; building never writes one, since it takes
    // the first magic then.
    if (with_class && (!r.text(out.class_name) || out.class_name.empty()))
        return fail(error, "dialog class missing or running past the end");
    out.controls.reserve(header.control_count);
    for (WORD i = 0; i < header.control_count; ++i) {
        DialogControlHeader c{};
        DialogControlTemplate control;
        // The count check above assumed empty texts, 24 bytes a control. Longer texts can use up
        // the room of later controls, so each read is still checked.
        if (!r.record(c))
            return fail(error, "control header runs past the end");
        if (!r.text(control.class_name) || !r.text(control.text))
            return fail(error, "control class or text runs past the end");
        if (control.class_name.empty())
            return fail(error, "control without a class");
        control.style = c.style;
        control.ex_style = c.ex_style;
        control.x = c.x;
        control.y = c.y;
        control.cx = c.cx;
        control.cy = c.cy;
        control.id = c.id;
        out.controls.push_back(std::move(control));
    }
    if (r.left != 0)
        return fail(error, "bytes after the last control");
    return true;
}

std::size_t dialog_template_measure(const BYTE* bytes)
{
    if (bytes == nullptr)
        return 0;
    // The magic comes first and is all that may be read of something that is not a template.
    const bool with_class = std::memcmp(bytes, kMagicWithClass, sizeof kMagicWithClass) == 0;
    if (!with_class && std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return 0;
    DialogTemplateHeader header{};
    std::memcpy(&header, bytes, sizeof header);
    std::size_t at = sizeof header;
    // Steps over one text: a count of 5 moves `at` by 2 + 10 bytes.
    auto skip_text = [&] {
        WORD count = 0;
        std::memcpy(&count, bytes + at, sizeof count);
        at += sizeof count + 2u * count;
    };
    skip_text();
    skip_text();
    if (with_class)
        skip_text();
    for (WORD i = 0; i < header.control_count; ++i) {
        at += sizeof(DialogControlHeader);
        skip_text();
        skip_text();
    }
    // With no class, no controls and two empty texts this is 24 + 2 + 2 = 28.
    return at;
}

std::vector<BYTE> dialog_template_build(const DialogTemplate& dialog)
{
    std::vector<BYTE> out;
    DialogTemplateHeader header{};
    // The magic tells a reader whether a third text follows the font, so this test must match the
    // one that writes the class name below.
    std::memcpy(header.magic, dialog.class_name.empty() ? kMagic : kMagicWithClass, sizeof kMagic);
    header.style = dialog.style;
    header.ex_style = dialog.ex_style;
    header.x = dialog.x;
    header.y = dialog.y;
    header.cx = dialog.cx;
    header.cy = dialog.cy;
    header.point_size = dialog.point_size;
    // Controls past 65535 are dropped. The loop below runs to this same count, so the header
    // agrees with what follows it.
    header.control_count = static_cast<WORD>(dialog.controls.size() > kMaxText ? kMaxText : dialog.controls.size());
    put_bytes(out, &header, sizeof header);
    put_text(out, dialog.caption);
    put_text(out, dialog.font);
    if (!dialog.class_name.empty())
        put_text(out, dialog.class_name);
    for (WORD i = 0; i < header.control_count; ++i) {
        const DialogControlTemplate& control = dialog.controls[i];
        DialogControlHeader c{control.style, control.ex_style, control.x,  control.y,
                              control.cx,    control.cy,       control.id};
        put_bytes(out, &c, sizeof c);
        put_text(out, control.class_name);
        put_text(out, control.text);
    }
    return out;
}

}  // namespace ui
