#include "kit/ui/memory/MemoryDialog.h"

// The tooltip is kept with its control, for a test to read as a user would see it.
void CMemoryDialog::SetControlTooltip(int nID, const std::string& strText)
{
    if (CMemoryControl* pControl = FindControl(nID))
        pControl->m_strTooltip = strText;
}

std::string CMemoryDialog::GetControlTooltip(int nID) const
{
    const CMemoryControl* pControl = FindControl(nID);
    return pControl != nullptr ? pControl->m_strTooltip : std::string();
}
