// The small dialogs behind the find window's format buttons: the character criteria (attributes a
// search asks for or a replacement applies, each one set, cleared or left alone), the paragraph
// criteria, the style and the language, and the character picker of the special-symbol menu.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <QString>

#include <string>

class QWidget;

namespace vel {

class TDoc;

// True when the user confirmed a change.
bool EditFindFont(QWidget* parent, TCharFormat& format, bool replaceSide);
bool EditFindParagraph(QWidget* parent, TParFormat& format);
bool EditFindStyle(QWidget* parent, TDoc* doc, std::u16string& style);
bool EditFindLanguage(QWidget* parent, int32_t& language);
// A character chosen from a grid starting at `start`; empty when cancelled.
QString PickSymbolText(QWidget* parent, char16_t start);

std::string DescribeFindFont(const TCharFormat& format);
std::string DescribeFindParagraph(const TParFormat& format);
std::string LanguageNameOf(int32_t language);

} // namespace vel
