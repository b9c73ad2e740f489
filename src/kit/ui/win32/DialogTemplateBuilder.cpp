#include <windows.h>
#include <commctrl.h>

#include "kit/ui/win32/DialogTemplateBuilder.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "kit/ui/win32/Text.h"

namespace {

// Appends the template's fields in order, each at its own alignment.
class CTemplateWriter {
public:
    void Word(std::uint16_t w) { Put(&w, sizeof w); }
    void DWord(std::uint32_t dw) { Put(&dw, sizeof dw); }
    void Short(std::int16_t n) { Put(&n, sizeof n); }
    void Byte(std::uint8_t by) { Put(&by, sizeof by); }
    void Text(std::string_view strText) // zero-terminated UTF-16
    {
        const std::wstring strWide = WideFromCp1252(strText);
        Put(strWide.c_str(), (strWide.size() + 1) * sizeof(wchar_t));
    }
    void Ordinal(std::uint16_t nOrdinal)
    {
        Word(0xFFFF);
        Word(nOrdinal);
    }
    void AlignDWord()
    {
        while (m_bytes.size() % 4 != 0)
            m_bytes.push_back(0);
    }
    std::vector<unsigned long> Finish()
    {
        AlignDWord();
        std::vector<unsigned long> storage(m_bytes.size() / sizeof(unsigned long) + 1);
        std::memcpy(storage.data(), m_bytes.data(), m_bytes.size());
        return storage;
    }

private:
    void Put(const void* pData, std::size_t nSize)
    {
        const auto* pBytes = static_cast<const std::uint8_t*>(pData);
        m_bytes.insert(m_bytes.end(), pBytes, pBytes + nSize);
    }
    std::vector<std::uint8_t> m_bytes;
};

// The predefined classes have ordinals in a template; the list view is named.
void WriteClass(CTemplateWriter& writer, EControlClass eClass)
{
    switch (eClass) {
    case EControlClass::Button: writer.Ordinal(0x0080); return;
    case EControlClass::Edit: writer.Ordinal(0x0081); return;
    case EControlClass::Static: writer.Ordinal(0x0082); return;
    case EControlClass::ListView: writer.Text(ControlClassName(eClass)); return;
    }
}

} // namespace

std::vector<unsigned long> BuildDialogTemplate(const CDialogTemplate& dialogTemplate)
{
    static_assert(sizeof(unsigned long) == 4, "the template is DWORD-aligned");
    CTemplateWriter writer;
    writer.Word(1);      // dlgVer
    writer.Word(0xFFFF); // signature: extended template
    writer.DWord(0);     // helpID
    writer.DWord(dialogTemplate.m_dwExStyle);
    writer.DWord(dialogTemplate.m_dwStyle & ~static_cast<std::uint32_t>(WS_VISIBLE));
    writer.Word(static_cast<std::uint16_t>(dialogTemplate.m_controls.size()));
    writer.Short(static_cast<std::int16_t>(dialogTemplate.m_x));
    writer.Short(static_cast<std::int16_t>(dialogTemplate.m_y));
    writer.Short(static_cast<std::int16_t>(dialogTemplate.m_cx));
    writer.Short(static_cast<std::int16_t>(dialogTemplate.m_cy));
    writer.Word(0); // no menu
    writer.Word(0); // the platform's dialog class
    writer.Text(dialogTemplate.m_strCaption);
    if (dialogTemplate.m_dwStyle & DS_SETFONT) {
        writer.Word(static_cast<std::uint16_t>(dialogTemplate.m_nPointSize));
        writer.Word(static_cast<std::uint16_t>(dialogTemplate.m_nWeight));
        writer.Byte(dialogTemplate.m_bItalic ? 1 : 0);
        writer.Byte(static_cast<std::uint8_t>(dialogTemplate.m_nCharSet));
        writer.Text(dialogTemplate.m_strFont);
    }
    for (const CControlTemplate& control : dialogTemplate.m_controls) {
        writer.AlignDWord();
        writer.DWord(0); // helpID
        writer.DWord(0); // exStyle
        // The back end keeps a list's rows itself (see CWin32Dialog::CRow).
        writer.DWord(control.m_dwStyle | (control.m_eClass == EControlClass::ListView ? LVS_OWNERDATA : 0));
        writer.Short(static_cast<std::int16_t>(control.m_x));
        writer.Short(static_cast<std::int16_t>(control.m_y));
        writer.Short(static_cast<std::int16_t>(control.m_cx));
        writer.Short(static_cast<std::int16_t>(control.m_cy));
        writer.DWord(static_cast<std::uint32_t>(control.m_nID));
        WriteClass(writer, control.m_eClass);
        // An icon static names its icon resource by number; the back end also sets the icon
        // itself, so a program without an icon resource still shows it.
        if (IsStaticIcon(control))
            writer.Ordinal(static_cast<std::uint16_t>(control.m_nIcon));
        else
            writer.Text(control.m_strText);
        writer.Word(0); // no creation data
    }
    return writer.Finish();
}
