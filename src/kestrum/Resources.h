#pragma once
#include "kit/ui/DialogTemplate.h"

// The program's resources: the dialog templates 100, 102, 129 and 130, the string table and the
// icon 128 (a 32 x 32 and a 16 x 16 image). Every back end builds its windows from this one
// table.
const CResourceTable& KestrumResources();
