#include "kit/sys/SecretFileRead.h"

bool ReadWholeSecretFile(CSecret& text, std::size_t nSize, const SecretFileReadSome& readSome)
{
    text.Clear();
    // One byte more than the file holds: the read that finds its end needs no larger block.
    text.Reserve(nSize + 1);
    for (;;) {
        if (text.Size() == text.Capacity())
            text.Reserve(2 * text.Capacity()); // the file grew meanwhile
        const std::size_t nHave = text.Size();
        text.Resize(text.Capacity());
        const long long nGot = readSome(text.Data() + nHave, text.Size() - nHave);
        text.Resize(nHave + static_cast<std::size_t>(nGot > 0 ? nGot : 0));
        if (nGot <= 0) {
            if (nGot < 0)
                text.Clear();
            return nGot == 0;
        }
    }
}
