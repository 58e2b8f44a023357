// The texts of a fax cover sheet laid out by the cover's table: four groups (the short text at
// the top, the recipient, the sender, subject and message), each row a label or a text of the
// destination or of the cover settings at its place, size and line rules, in one of two
// variants of the table. The result is the text items the cover encoding writes.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"
#include "render/compose/fax_cover.h"

// A destination as its cover names it: its entry of the send list and the list's header.
struct FaxDestination {
    SHORT entry_type;          // 1: an entry without a fax number line
    std::u16string number;
    SHORT prefix_kind;         // 1 or 2: which dial prefix goes before the number
    std::u16string name;
    std::u16string organisation;
    std::u16string subject;
    std::u16string message;
};

// The cover's settings: the layout variant, the texts of the sender and the dial prefixes.
struct FaxCoverSettings {
    SHORT variant;             // 0, or another value for the table's second variant
    std::u16string short_text;
    SHORT recipient_mode;      // 1: one cover for all destinations, named by the common text
    std::u16string common_recipient;
    SHORT title_selector;      // the label after the name: 1 or 2, else none
    SHORT label_selector;      // the label after the organisation: 1 or 2, else none
    SHORT dial_prefix_on;
    std::u16string sender_name;
    std::u16string sender_address;
    std::u16string sender_phone;
    std::u16string sender_fax;
    std::u16string prefix_kind1;
    std::u16string prefix_kind2;
};

// The labels of the table are strings of the resource module.
constexpr WORD kFaxFirstLabel = 1770, kFaxLastLabel = 1789;
constexpr DWORD kFaxLabelChars = 49;
constexpr std::size_t kFaxMostItems = 40;

// The text of label string `id`, at most 49 characters; empty when there is none.
using FaxLabelText = std::u16string (*)(WORD id, void* context);

// The cover's text items in table order, ANSI texts of the system code page, places in tenths
// of a millimetre and sizes in tenths of a point, at most 40 of them. An empty text yields none.
std::vector<FaxTextItem> fax_LayOutCoverTexts(const FaxCoverSettings& settings, const FaxDestination& destination,
                                              FaxLabelText label, void* context);
// A wide text as ANSI bytes of the system code page, never a best-fit character.
std::string fax_AnsiText(const std::u16string& text);
