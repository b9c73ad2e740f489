/*
 * Adds entries to a dialog's window menu through its back-end window; with MF_SEPARATOR the ID and
 * text are ignored.
 */
#include "kit/ui/Menu.h"

#include "kit/ui/Backend.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const std::string& strNewItem)
{
    if (m_pWindow == nullptr)
        return FALSE;
    if (nFlags & MF_SEPARATOR)
        m_pWindow->AppendSystemMenuSeparator();
    else
        m_pWindow->AppendSystemMenuItem(nIDNewItem, strNewItem);
    return TRUE;
}
