#pragma once
#include "kit/ui/DialogTemplate.h"

// The program's resources: the dialog templates 100, 102, 129 and 130, the string table and the
// icon 128. Every back end builds its windows from this one table.
const CResourceTable& KestrumResources();
