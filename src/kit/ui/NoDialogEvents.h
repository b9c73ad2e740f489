#pragma once
// Events of a window made straight from a template, with no dialog behind it (a list window
// that a benchmark or a test fills): every one is ignored, and the back end does its own part.
#include <cstdint>

#include "kit/ui/Backend.h"

class CNoDialogEvents final : public CDialogEvents {
public:
    void OnCommand(int, int) override {}
    bool OnKeyDown(const CKeyPress&) override { return false; }
    void OnSysCommand(unsigned, std::intptr_t) override {}
    void OnColumnClick(int, int) override {}
    bool OnPaint() override { return false; }
    const CIcon* OnQueryDragIcon() override { return nullptr; }
    void OnItemDoubleClick(int, int) override {}
    bool OnListKeyDown(int, const CKeyPress&) override { return false; }
    void OnContextMenu(int, CPoint, bool) override {}
};
