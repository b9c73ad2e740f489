#pragma once
#include "kit/ui/Backend.h"

// What a click does to an automatic check box or radio button before the program hears of
// it, for the back ends that keep check states themselves (qt, memory; the win32 platform
// does it on its own): a check box toggles; a radio button becomes checked and the other
// radio buttons of its group unchecked. Any other control is left alone.
void ApplyAutoCheck(CBackendDialog& window, const CDialogTemplate& dialogTemplate, int nIndex);
