// A favourite's margins: the printer's effective margins of every paper that differ from the default.
#include <cstdio>
#include <cstdlib>

#include "driver_core/model/ddd_context.h"
#include "driver_core/user_store/usr_store.h"

// Walks the papers of the printer model, works out the effective margin of each and stores those
// that differ from the default under the favourite's number. The defaults and the margins are
// taken for the same orientation, or the comparison would mean nothing.
int fav_SaveMargins(HANDLE printer, DddContext* context, int per_user, int number, int orientation)
{
    if (!context)
        return 0;
    LONG defaults[4];
    WCHAR* seed_base = nullptr;
    if (mrg_GetDefaultMargins(defaults, orientation) != 1 ||
        ddd_GetRegistryKeyName(&context->primary, 0, &seed_base) != DDD_OK || !seed_base) {
        std::free(seed_base);
        return 0;
    }
    MarginArray* array = mrg_LoadMarginArray(printer);
    if (!array) {
        std::free(seed_base);
        return 0;
    }
    // Old values go first; otherwise a paper that has returned to the default would keep its
    // earlier margin.
    fav_DeleteMarginKey(printer, context, number);
    int ok = 1;
    DWORD count = 0;
    const WORD papers = ddd_GetRecordCount(&context->primary, 10);
    for (WORD i = 1; ok && i <= papers; ++i) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_FULL, &context->primary, &context->base, 10, i, &record) != DDD_OK || !record) {
            ok = 0;
            break;
        }
        // The id is copied out because the record is freed on the next line.
        const WORD paper = record->id;
        ddd_FreeRecordByKind(&record, 10);
        LONG margin[4];
        mrg_GetMarginForPaper(printer, context, paper, margin, seed_base, array, per_user, orientation);
        if (margin[0] == defaults[0] && margin[1] == defaults[1] && margin[2] == defaults[2] &&
            margin[3] == defaults[3])
            continue;
        // A WORD has at most five digits, 65535, so eight characters hold it with the terminator.
        char text[8];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(paper));
        WCHAR name[8];
        int n = 0;
        for (; text[n]; ++n)
            name[n] = static_cast<WCHAR>(text[n]);
        name[n] = 0;
        ok = fav_WriteMargin(printer, context, number, orientation, name, margin);
        ++count;
    }
    // The count goes in last, so a run that fails partway writes none.
    if (ok)
        ok = fav_WriteMarginCount(printer, context, number, count);
    mrg_FreeMarginArray(array);
    std::free(seed_base);
    return ok;
}
