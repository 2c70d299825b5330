/*
 * Carries the choices of the PDF options dialog from the remembered flags to the options record a
 * PDF document is made from. A model starts from a document and the flags, SetPdfA and SetEncrypt
 * keep PDF/A and encryption from being on together, CheckOk reports the first failed password
 * check, and Accepted builds the record. Accepted checks nothing itself, so it relies on CheckOk
 * having returned nothing.
 */
#include "formats/export/pdf/PdfOptions.h"

#include "document/doc/Doc.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <algorithm>

namespace vel {

int32_t RememberedPdfFlags()
{
    return GetConfigMan().LoadSave().pdf;
}

void RememberPdfFlags(int32_t flags)
{
    // Only the low eight bits are kept, so 0x105 is remembered as 5.
    GetConfigMan().LoadSave().pdf = flags & 0xFF;
}

TPdfOptionsModel::TPdfOptionsModel(const TDoc* doc, int32_t rememberedFlags)
    : hasDocument_(doc != nullptr)
{
    if (doc) {
        Title = doc->Properties.Title;
        Subject = doc->Properties.Subject;
        Author = doc->Properties.Author;
        Keywords = doc->Properties.Keywords;
    }
    pdfA_ = rememberedFlags & pdfoPdfA;
    Outlines = rememberedFlags & pdfoOutlines;
    OpenAfterExport = rememberedFlags & pdfoOpenAfterExport;
}

void TPdfOptionsModel::SetPdfA(bool on)
{
    pdfA_ = on;
    if (on)
        encrypt_ = false;
}

void TPdfOptionsModel::SetEncrypt(bool on)
{
    // A request made while PDF/A is on stores false; it does not wait for PDF/A to end.
    encrypt_ = on && !pdfA_;
}

std::optional<TPdfOptionsModel::TRefusal> TPdfOptionsModel::CheckOk() const
{
    if (!encrypt_)
        return std::nullopt;
    if (Password.empty())
        return TRefusal { UiText(kTextBlankValue), TMessageKind::Warning, TField::Password, false, true };
    // Accepted stores one byte per character, so a character above U+00FF would lose its high byte
    // and give a different password.
    if (std::any_of(Password.begin(), Password.end(), [](char16_t c) { return c > 0xFF; }))
        return TRefusal { UiText(kTextLatin1Password), TMessageKind::Information, TField::Password, false,
            false };
    if (int32_t(Password.size()) < kMinPdfPasswordLength)
        return TRefusal { FormatTextInt(UiText(kTextPasswordTooShort), kMinPdfPasswordLength),
            TMessageKind::Information, TField::Password, true, true };
    if (Retyped.empty())
        return TRefusal { UiText(kTextReenterPassword), TMessageKind::Information, TField::Retyped, false,
            false };
    if (Retyped != Password)
        return TRefusal { UiText(kTextPasswordsDiffer), TMessageKind::Warning, TField::Retyped, true, true };
    return std::nullopt;
}

TPDFDoc_Options TPdfOptionsModel::Accepted() const
{
    TPDFDoc_Options options;
    options.Title = Title;
    options.Subject = Subject;
    options.Author = Author;
    options.Keywords = Keywords;
    options.Flags = pdfoDialogBits | (pdfA_ ? pdfoPdfA : 0) | (Outlines ? pdfoOutlines : 0)
        | (OpenAfterExport ? pdfoOpenAfterExport : 0);
    // The password stays empty when encryption is off, even if text was typed. Otherwise
    // characters after the 32nd are dropped, in step with the 32 bytes PadPdfPassword uses.
    if (encrypt_)
        for (char16_t c : Password.substr(0, size_t(kMaxPdfPasswordLength)))
            options.Password += char(c & 0xFF);
    return options;
}

TPDFDoc_Options CancelledPdfOptions(int32_t rememberedFlags)
{
    TPDFDoc_Options options;
    options.Flags = rememberedFlags;
    return options;
}

} // namespace vel
