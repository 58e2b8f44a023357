// Until the stamp editor is linked in, an applied favourite's stamp is taken as it is: the
// editor's own SyncStampWithStore replaces this weak one wherever both are linked.
#include "driver_ui/pages/favorites/favorite_parts.h"

__attribute__((weak)) int SyncStampWithStore(HWND)
{
    return 1;
}
