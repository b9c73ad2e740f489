#pragma once
#include <vector>

#include "kit/ui/DialogTemplate.h"

// The program's template as the platform's extended dialog template (DLGTEMPLATEEX with its
// DLGITEMTEMPLATEEX items) in memory, for CreateDialogIndirectParamW. Texts are converted from
// Windows-1252, as the resource compiler converts an .rc file written in that code page.
// WS_VISIBLE is left out: the kit shows the window once its initialisation has run. List
// views are owner-data lists (LVS_OWNERDATA): the back end keeps their rows.
// The result is DWORD-aligned storage holding the template's bytes.
std::vector<unsigned long> BuildDialogTemplate(const CDialogTemplate& dialogTemplate);
