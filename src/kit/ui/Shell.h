#pragma once
#include <string>

#include "kit/ui/Backend.h"

// The desktop's services for the program: the clipboard, the programs that open URLs, the
// file dialog (CBackend's own section of them). Each does nothing and reports failure
// outside the application's run.

// Puts strUtf8 on the clipboard as text (UTF-8, LF line ends). False when it could not.
bool AfxSetClipboardText(const std::string& strUtf8);

// Opens strUrl with the desktop's program for its scheme (see CBackend::OpenUrl).
EOpenUrlResult AfxOpenUrl(const std::string& strUrl);

// The platform's file dialog over the dialog in front (see CBackend::ChooseFile).
bool AfxChooseFile(bool bSave, const std::string& strTitle, const std::string& strFilter, std::string& strPath);
