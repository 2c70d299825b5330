// What the model needs of the formatting, insertion and printing dialogs.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

class TDoc;
class TAutoList;
struct TSectionFormat;
struct TPageParams;

// The Page Numbers dialog's choices.
struct TPageNumberChoice {
    bool AtTop = false;
    int32_t Alignment = 2; // 0 left, 1 centred, 2 right, 3 inside, 4 outside
    bool NumberOnFirstPage = true;
};

class IDialogService {
public:
    virtual ~IDialogService() = default;
    // The Bullets & Numbering dialog for the list format of the document's style `style`: the lists of
    // the other styles are offered beside the gallery. True on OK with the chosen list (null for none;
    // another style's list when the style is to share it) and level.
    virtual bool ShowListForm(
        TAutoList*& list, int32_t& level, TDoc& doc, const std::string& caption, int32_t style)
        = 0;
    // With two or more columns, writes each column's width and space after as for equal columns.
    virtual void FillColumnWidths(TSectionFormat& format, const TPageParams& page) = 0;
    virtual TPageNumberChoice PageNumberChoice() = 0;
};

} // namespace vel
