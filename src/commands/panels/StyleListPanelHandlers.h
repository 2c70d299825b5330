// The commands of the control board's Styles and Lists panels: new, modify, import and delete styles,
// update the highlighted style from the selection, select its paragraphs; select, extend, restart,
// edit and remove the highlighted list, or start a new one for the selection. The panels say what is
// highlighted and run the style and list dialogs; the commands change the document, each as one
// step.
#pragma once

#include "document/model/CharFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TAutoList;
class TCommandManager;
class TDoc;
class TFormatStyleListInfo;
class TStyleList;

// One row of the Styles panel: a style of the sheet as the panel lists it (and as the tree places it
// under the style it is based on), with the look its preview takes.
struct TStylePanelRow {
    int32_t Style = -1; // the index in the sheet
    std::u16string Name; // the display name
    std::string HotKey; // the style's hot key as text; empty without one
    std::string Hint; // the style's description, when hints are shown
    int32_t Parent = -1; // the style it is based on, -1 at the top of the tree
    TCharFormat Effective; // the style's own character formatting, for its preview
};

// The panel's rows in order: by name as `before` orders names (the panel's is the user's language),
// equal names in the sheet's order.
std::vector<TStylePanelRow> StylePanelRows(const TStyleList& styles, bool hints,
    const std::function<bool(const std::u16string&, const std::u16string&)>& before);
// The main text's paragraphs of a style, in order.
std::vector<int32_t> StyleParagraphs(const TDoc& doc, int32_t style);
// The style the Styles panel highlights: the one named `chosen` when the sheet has it; otherwise
// (nothing highlighted, or that style is gone) the style of the caret's paragraph; -1 when neither.
int32_t PanelChosenStyle(const TDoc& doc, std::u16string_view chosen);
// Whether every paragraph the selection touches (the caret's without a selection) is in the list.
bool SelectionAllInList(const TDoc& doc, const TAutoList& list);

class IStylePanel {
public:
    virtual ~IStylePanel() = default;
    virtual bool Exists() const = 0;
    // The highlighted style of the active document (-1 none), and highlighting one.
    virtual int32_t ChosenStyle() const = 0;
    virtual void ChooseStyle(int32_t index) = 0;
    // The number of paragraphs of the highlighted style; with `select` they become the selection.
    virtual int SelectStyleParagraphs(bool select) = 0;
    // The style editor on `index` of the snapshot (a new style with `isNew`), and Import Styles into
    // it (`first`: the first style brought in); true on OK.
    virtual bool EditStyle(TFormatStyleListInfo& info, int32_t index, TDoc& doc, bool isNew) = 0;
    virtual bool ImportStyles(TFormatStyleListInfo& info, TDoc& doc, int32_t& first) = 0;
};

class IListPanel {
public:
    virtual ~IListPanel() = default;
    virtual bool Exists() const = 0;
    // The highlighted list, or null, and highlighting one (null: the first).
    virtual TAutoList* ChosenList() const = 0;
    virtual void ChooseList(const TAutoList* list) = 0;
    // 0 bulleted, 1 numbered, 2 outline, 3 all kinds.
    virtual int Mode() const = 0;
    // The list format dialog with its gallery on `list`, under `caption`, showing only the list's kind
    // with `oneKind`; the chosen definition, or null on Cancel.
    virtual std::unique_ptr<TAutoList> AskListFormat(
        const TAutoList& list, TDoc& doc, const std::u16string& caption, bool oneKind)
        = 0;
};

// Makes the paragraphs the selection, each as a whole-paragraph range; the caret goes to the first.
void SelectWholeParagraphs(TDoc& doc, const std::vector<int32_t>& pars);

// The panels must outlive the manager's handlers.
void RegisterStyleListPanelHandlers(TCommandManager& commands, IStylePanel& styles, IListPanel& lists);

} // namespace vel
