// The page and section commands: Page settings, Columns, Page numbering format, Document properties
// and the section break kinds. The dialogs come through ISectionDialogs, which the program's windows
// install; what they choose goes through ApplySectionFormat or the editing engine as one undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;
struct TDocProperties;
struct TPageNumbers;
struct TPageParams;
struct TSectionFormat;

// The "Apply to" box: the choices the place of the caret or selection allows, and the chosen one.
struct TApplyToChoices {
    std::vector<std::pair<std::string, int>> Items;
    int Chosen = 0;
};

class ISectionDialogs {
public:
    virtual ~ISectionDialogs() = default;
    // `hasHeaders`: some section of the document has a header or a footer. `asDefault`: the setup
    // the user confirmed, with "&Default...", to become that of the default template (kept whether
    // the dialog then ends with OK or Cancel); the command writes the template.
    virtual bool PageSettings(
        TPageParams& setup, TApplyToChoices& applyTo, bool hasHeaders, std::optional<TPageParams>& asDefault)
        = 0;
    // The columns of a section on its page (the page gives the text width and the preview).
    virtual bool Columns(TSectionFormat& format, const TPageParams& page, TApplyToChoices& applyTo) = 0;
    virtual bool PageNumberFormat(TPageNumbers& numbers) = 0;
    virtual bool DocProperties(TDocProperties& props) = 0;
};

// While set, the page, column and line-number dialogs apply to the caret's section alone: their
// "Apply to" box offers only "This section" (the sections panel sets it around its calls).
void SetThisSectionOnly(bool on);
bool ThisSectionOnly();
// The part of Page settings the dialog opens at (the sections panel's links name one): paper, margins
// or line numbers; unless set, the part shown when the dialog was last confirmed.
enum TPageSettingsPart : int { pspLast = -1, pspPaper = 0, pspMargins = 1, pspLineNumbers = 2 };
void SetPageSettingsPart(int part);
int PageSettingsPart();

// Change page orientation: the pages of the part the selection suits (the whole document, the
// caret's section or the selected sections) turn from portrait to landscape or back, one step.
bool ChangePageOrientation(TDoc& doc);

// Change page orientation and the section break kinds (Continuous, Next Page, Even Page, Odd Page of the
// break at the caret).
void RegisterSectionHandlers(TCommandManager& commands);
// Page settings, Columns, Page numbering format and Document properties. The dialogs must outlive
// the manager's handlers.
void RegisterSectionDialogHandlers(TCommandManager& commands, ISectionDialogs& dialogs);

} // namespace vel
